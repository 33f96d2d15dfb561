/*
 * Turns strings into textured quads from bitmap fonts and runs lists of pop-up texts that age and
 * expire. A font file is parsed once into the shared cache; setting up a text copies the glyph
 * table into the text object, so later layout and drawing do not touch the cache entry. Layout
 * fills the object's vertex buffer and sets its triangle count, and drawing submits just that many
 * triangles. Pop-ups use the same set-up but borrow object and buffer from the shared pool while
 * one is free.
 */
#include "world/text.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/game_path.h"
#include "platform/gfx.h"
#include "platform/plain_text.h"
#include "world/asset_store.h"

// Whole run: filled as fonts are first used, emptied by ClearFontCache.
FontCache Fonts = {};
// Emptied as their pop-ups expire. The level's are of the level lifetime: a level start
// and end clear them.
PopupList LevelPopups = {};
PopupList MapPopups = {};
// Made at start-up, kept for the run.
PopupPool popupPool = {};

namespace {

// Six vertices of 24 bytes make 144 bytes per character, and 128 characters make 18432. LayOutText
// locks its range with the same 144, so a change of the vertex format must change both.
constexpr uint32_t kTextBufferBytes = MaxTextLength * 6 * sizeof(GfxColouredVertex);
static_assert(kTextBufferBytes == 18432);

constexpr float kGlyphOverlap = 0.2f;  // neighbouring glyphs overlap by this much
constexpr float kGapWidth = 3.2f;      // a character without a glyph, whatever the scale

// Takes an unsigned byte, so characters from 128 up are never blank and can be glyphs.
bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Whitespace-separated tokens of a text held in memory.
struct TokenCursor {
    const uint8_t* at;
    const uint8_t* end;

    // The token points into the caller's data and has no terminator: use it with its length, while
    // the data lives.
    bool Next(const uint8_t** token, size_t* length)
    {
        while (at < end && IsBlank(*at)) ++at;
        if (at == end) return false;
        *token = at;
        while (at < end && !IsBlank(*at)) ++at;
        *length = size_t(at - *token);
        return true;
    }
    bool Int(int* out)
    {
        const uint8_t* t;
        size_t n;
        if (!Next(&t, &n)) return false;
        size_t i = 0;
        bool negative = false;
        if (t[0] == '-' || t[0] == '+') {
            negative = t[0] == '-';
            i = 1;
        }
        // A sign alone is not a number.
        if (i == n) return false;
        long long v = 0;
        for (; i < n; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            v = v * 10 + (t[i] - '0');
            // Stops before v can overflow on a long digit string, yet lets 2147483648 through
            // because its negative is a valid int. The check after the sign is applied refuses the
            // positive one.
            if (v > 2147483648LL) return false;
        }
        if (negative) v = -v;
        if (v > 2147483647LL) return false;
        *out = int(v);
        return true;
    }
};

// A character listed twice in the font uses its first rectangle. The cast keeps characters above
// 127 comparable where char is signed.
int FindGlyph(const TextObject& o, uint8_t c)
{
    for (int j = 0; j < o.glyphCount; ++j)
        if (uint8_t(o.characters[j]) == c) return j;
    return -1;
}

// Writes six vertices per character (when out is given) and returns the pen's end.
float LayoutText(const TextObject& o, const char* text, size_t length, float scale,
                 uint32_t colour, GfxColouredVertex* out)
{
    // The pen starts at the text's left end. At scale 0.5 a glyph 20 pixels wide moves it by 10 -
    // 0.2 = 9.8, and a space after it by 3.2, to 13.
    float pen = 0;
    for (size_t k = 0; k < length; ++k) {
        int j = FindGlyph(o, uint8_t(text[k]));
        if (j < 0) {
            // A character without a glyph still gets six vertices, all at one point, so that
            // character k stays at vertex 6k and the count of two triangles per character holds.
            if (out)
                for (int v = 0; v < 6; ++v) out[6 * k + v] = {pen, 0, 0, colour, 0, 0};
            pen += kGapWidth;
            continue;
        }
        float W = scale * float(o.glyphW[j]), H = scale * float(o.glyphH[j]);
        // Summed as floats: a font file may give any 32-bit rectangle, and the integer sum
        // could overflow.
        float uL = float(o.glyphX[j]) / o.textureSize, uR = (float(o.glyphX[j]) + float(o.glyphW[j])) / o.textureSize;
        // Texture rows run downwards while y runs up, so the rectangle's first row goes to the
        // quad's top edge at H and its last to y = 0.
        float vT = float(o.glyphY[j]) / o.textureSize, vB = (float(o.glyphY[j]) + float(o.glyphH[j])) / o.textureSize;
        if (out) {
            GfxColouredVertex* q = out + 6 * k;
            q[0] = {pen, 0, 0, colour, uL, vB};
            q[1] = {pen + W, 0, 0, colour, uR, vB};
            q[2] = {pen, H, 0, colour, uL, vT};
            q[3] = {pen, H, 0, colour, uL, vT};
            q[4] = {pen + W, 0, 0, colour, uR, vB};
            q[5] = {pen + W, H, 0, colour, uR, vT};
        }
        pen += W - kGlyphOverlap;
    }
    return pen;
}

}  // namespace

// Expects the character set, the texture name, then x, y, w and h for each character in order. "AB
// t.tga 0 0 12 16 12 0 10 16" gives two glyphs, B starting at pixel 12 and 10 wide. Blanks end a
// token, so a space can never have a glyph. After a failure the entry may be partly filled.
bool ParseFontFile(const uint8_t* data, size_t size, FontEntry* out)
{
    *out = FontEntry{};
    TokenCursor cur{data, data + size};
    const uint8_t* token;
    size_t length;
    // At most 255 of the 256 bytes are used, so the zeroed entry keeps a terminator after the
    // characters.
    if (!cur.Next(&token, &length) || length > MaxFontGlyphs) return false;
    std::memcpy(out->characters, token, length);
    out->glyphCount = int(length);
    if (!cur.Next(&token, &length) || length >= sizeof out->textureName) return false;
    std::memcpy(out->textureName, token, length);
    for (int j = 0; j < out->glyphCount; ++j)
        if (!cur.Int(&out->x[j]) || !cur.Int(&out->y[j]) || !cur.Int(&out->w[j]) || !cur.Int(&out->h[j]))
            return false;
    return true;
}

const FontEntry* FindFont(const char* fileName)
{
    if (!fileName || std::strlen(fileName) >= sizeof(FontEntry::fileName)) return nullptr;
    for (int i = 0; i < Fonts.count; ++i)
        if (std::strcmp(Fonts.entries[i].fileName, fileName) == 0) return &Fonts.entries[i];
    // Checked after the search, so fonts already cached are still found when the cache is full.
    if (Fonts.count >= MaxFonts) return nullptr;
    char path[96];
    std::snprintf(path, sizeof path, "Fonts\\%s", fileName);
    std::vector<uint8_t> bytes;
    if (!ReadGameFile(path, &bytes, 1u << 20)) return nullptr;
    // The entry is filled in place but counts only once the parse succeeds. A failed load is not
    // remembered: the next request reads the file again.
    FontEntry* entry = &Fonts.entries[Fonts.count];
    if (!ParseFontFile(bytes.data(), bytes.size(), entry)) {
        *entry = FontEntry{};
        return nullptr;
    }
    std::strcpy(entry->fileName, fileName);
    ++Fonts.count;
    return entry;
}

void ClearFontCache()
{
    Fonts = FontCache{};
}

// The copies take the size of the object's arrays, so the arrays of FontEntry must keep the same
// element types and lengths.
void SetTextGlyphs(TextObject* object, const FontEntry& font)
{
    object->glyphCount = font.glyphCount;
    std::memcpy(object->glyphX, font.x, sizeof object->glyphX);
    std::memcpy(object->glyphY, font.y, sizeof object->glyphY);
    std::memcpy(object->glyphW, font.w, sizeof object->glyphW);
    std::memcpy(object->glyphH, font.h, sizeof object->glyphH);
    std::memcpy(object->characters, font.characters, sizeof object->characters);
}

namespace {

// InitText's work; without makeBuffer the object keeps the vertex buffer it has (a pooled
// pop-up's).
bool SetUpText(const char* text, TextObject* object, const char* name, const char* fontFile,
               uint32_t colour, float x, float y, float z, float angle, float scale, bool makeBuffer)
{
    const FontEntry* font = FindFont(fontFile);
    if (!font) return false;
    SetTextGlyphs(object, *font);
    std::memcpy(object->textureName, font->textureName, sizeof object->textureName);
    object->texture = LoadTexture(object->textureName);
    object->x = x;
    object->y = y;
    object->z = z;
    object->colour = colour;
    object->angle = angle;
    object->scale = scale;
    // Zero means not yet set, so a repeated set-up keeps the first colour.
    if (object->baseColour == 0) object->baseColour = colour;
    // With a width of zero the re-centring below treats x as the text's centre.
    object->width = 0;
    if (makeBuffer) {
        FreeText(object);
        if (!Assets.device) return false;
        object->vertexBuffer =
            GfxCreateVertexBuffer(Assets.device, kTextBufferBytes, GFX_USAGE_STATIC, GFX_FVF_COLOURED);
    }
    if (!object->vertexBuffer) return false;
    CopyText(object->name, sizeof object->name, name);
    // An empty string replaces null here, because the layout takes null to mean the stored text.
    SetTextStyle(object, text ? text : "", colour, scale, true);
    return true;
}

}  // namespace

bool InitText(const char* text, TextObject* object, const char* name, const char* fontFile,
              uint32_t colour, float x, float y, float z, float angle, float scale)
{
    return SetUpText(text, object, name, fontFile, colour, x, y, z, angle, scale, true);
}

namespace {

void LayOutText(TextObject* object, const char* text, uint32_t colour, float scale, bool recentre)
{
    if (!text) text = object->text;
    size_t length = std::strlen(text);
    // Longer text would overrun the vertex buffer, so it leaves before anything in the object
    // changes.
    if (length > size_t(MaxTextLength)) return;

    GfxColouredVertex* vertices = nullptr;
    if (object->vertexBuffer && length > 0)
        vertices = static_cast<GfxColouredVertex*>(
            GfxLockVertexBuffer(object->vertexBuffer, 0, uint32_t(length) * 144, 0));
    // Without vertices this only measures the text.
    float newWidth = LayoutText(*object, text, length, scale, colour, vertices);
    if (vertices) GfxUnlockVertexBuffer(object->vertexBuffer);
    object->triangleCount = int(2 * length);

    if (recentre) {
        // Keeps the centre: with x = 100 and width 0, a text 40 wide starts at 80; replaced by one
        // 60 wide it starts at 80 - 30 + 20 = 70, still centred on 100. Without recentre both x
        // and width stay, so the next re-centring returns to that same centre.
        object->x = object->x - newWidth / 2 + object->width / 2;
        object->width = newWidth;
    }
    object->colour = colour;
    // The stored text may be the one laid out: CopyText copies overlapping text safely.
    CopyText(object->text, sizeof object->text, text);
    object->scale = scale;
}

}  // namespace

void SetText(TextObject* object, const char* text, bool recentre)
{
    LayOutText(object, text, object->colour, object->scale, recentre);
}

void SetTextStyle(TextObject* object, const char* text, uint32_t colour, float scale, bool recentre)
{
    LayOutText(object, text, colour, scale > 0 ? scale : object->scale, recentre);
}

void DrawText(TextObject* object, float dx, float dy, float dz, bool additive, bool keepTransform)
{
    GfxDevice* device = Assets.device;
    if (!device || !object || !object->vertexBuffer || object->triangleCount <= 0) return;

    // Unlit glyphs in their vertex colour, over everything already drawn, never cut by
    // the scene's depth or culled by their winding.
    GfxDrawStates states = additive ? GfxPresetAdditive : GfxPresetAlphaBlended;
    states.zEnable = 0;
    states.cullMode = GFX_CULL_NONE;
    states.lighting = 0;
    states.diffuseSource = GFX_MCS_COLOR1;
    states.alphaTest = 1;
    states.alphaFunc = GFX_CMP_GREATEREQUAL;
    states.alphaRef = 16;  // the faintest fringe of the glyphs' soft outline is dropped
    states.mipFilter = GFX_TEXF_NONE;
    states.colorArg2 = GFX_TA_DIFFUSE;
    // The hover colour shows the glyphs as solid shapes: the vertex colour alone.
    if (object->colour == HoverColour) states.colorOp = GFX_TOP_SELECTARG2;
    GfxApplyDrawStates(device, states);

    if (!keepTransform)
        GfxSetTransform(device, GFX_WORLD,
                        MatMultiply(MatRotationX(object->angle),
                                    MatTranslation(object->x + dx, object->y + dy, object->z + dz)));
    GfxSetTexture(device, 0, object->texture);
    GfxSetVertexFormat(device, GFX_FVF_COLOURED);
    GfxSetStreamSource(device, object->vertexBuffer, sizeof(GfxColouredVertex));
    GfxDrawPrimitive(device, GFX_TRIANGLE_LIST, 0, uint32_t(object->triangleCount));
    // Puts the usual opaque states back, so that later drawing does not inherit the text's
    // blending and disabled depth test.
    GfxApplyDrawStates(device, GfxPresetOpaqueTextured);
}

// Clearing the pointer makes a second call harmless. The texture is left alone, as the texture
// cache owns it.
void FreeText(TextObject* object)
{
    if (object && object->vertexBuffer) {
        GfxReleaseVertexBuffer(object->vertexBuffer);
        object->vertexBuffer = nullptr;
    }
}

bool CreatePopupPool(GfxDevice* device)
{
    DestroyPopupPool();
    if (!device) return false;
    for (TextObject& object : popupPool.objects) {
        object.vertexBuffer =
            GfxCreateVertexBuffer(device, kTextBufferBytes, GFX_USAGE_STATIC, GFX_FVF_COLOURED);
        if (!object.vertexBuffer) {
            DestroyPopupPool();
            return false;
        }
    }
    // Set last: TakePooledText refuses a pool without a device, so a half-built pool is never
    // handed out.
    popupPool.device = device;
    return true;
}

void DestroyPopupPool()
{
    for (TextObject& object : popupPool.objects) FreeText(&object);
    for (bool& used : popupPool.inUse) used = false;
    popupPool.device = nullptr;
    popupPool.inUseCount = 0;
}

namespace {

bool IsPooled(const TextObject* object)
{
    return object >= popupPool.objects && object < popupPool.objects + MaxPooledPopups;
}

// A fresh pooled object with its buffer, or none when the pool is missing or used up.
TextObject* TakePooledText()
{
    if (!popupPool.device || popupPool.device != Assets.device) return nullptr;
    for (int i = 0; i < MaxPooledPopups; ++i) {
        if (popupPool.inUse[i]) continue;
        TextObject* object = &popupPool.objects[i];
        // The reset wipes the previous pop-up's text, colours and width; the buffer pointer must
        // be carried across it or the buffer would be lost.
        GfxVertexBuffer* buffer = object->vertexBuffer;
        *object = TextObject{};
        object->vertexBuffer = buffer;
        popupPool.inUse[i] = true;
        ++popupPool.inUseCount;
        return object;
    }
    return nullptr;
}

// A pooled object only becomes free again and keeps its buffer for the next pop-up. One made with
// new must release its buffer first, since deleting a TextObject does not.
void DeletePopup(TextObject* object)
{
    if (IsPooled(object)) {
        popupPool.inUse[object - popupPool.objects] = false;
        --popupPool.inUseCount;
        return;
    }
    FreeText(object);
    delete object;
}

}  // namespace

void AddPopupText(PopupList* list, const char* fontFile, const char* text, uint32_t colour,
                  float x, float y, float z, float angle, float scale, float lifetime)
{
    for (TextObject*& slot : list->slots) {
        if (slot) continue;
        TextObject* popup = TakePooledText();
        bool pooled = popup != nullptr;
        if (!pooled) popup = new TextObject{};
        // A pooled object brings its buffer; any other has one made here. The slot is filled only
        // after success, so a failed pop-up leaves it free.
        if (!SetUpText(text, popup, "", fontFile, colour, x, y, z, angle, scale, !pooled)) {
            DeletePopup(popup);
            return;
        }
        popup->lifetime = lifetime;
        popup->age = 0;
        slot = popup;
        return;
    }
}


void UpdatePopupTexts(PopupList* list, float dt)
{
    for (TextObject*& slot : list->slots) {
        if (!slot) continue;
        slot->age += dt;
        // The age must exceed the lifetime: with a lifetime of 1 and steps of 0.25, the pop-up
        // survives the fourth update and goes at the fifth.
        if (slot->age > slot->lifetime) {
            DeletePopup(slot);
            slot = nullptr;
        }
    }
}

void ClearPopupTexts(PopupList* list)
{
    for (TextObject*& slot : list->slots) {
        if (slot) DeletePopup(slot);
        slot = nullptr;
    }
}

// The rise is passed as an offset and the stored y never changes, so the height depends on age
// alone: 30 units after half a second, whatever the frame rate.
void DrawPopupTexts(PopupList* list)
{
    for (TextObject* popup : list->slots)
        if (popup) DrawText(popup, 0, 60 * popup->age, 0, true, false);
}
