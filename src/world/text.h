// Lines of 3D text drawn from bitmap fonts, and the lists of rising pop-up texts.
// A font (".gfd" under "Fonts\") names its characters, its texture and each glyph's
// pixel rectangle in a texture addressed as 256 x 256. Fonts are loaded on first use and
// cached for the whole run; each text keeps its own vertex buffer for 128 characters.
#pragma once

#include <cstddef>
#include <cstdint>

struct GfxDevice;
struct GfxVertexBuffer;
struct GfxTexture;

constexpr int MaxTextLength = 128;   // longer texts are ignored
constexpr int MaxFonts = 10;         // further font files are refused (InitText fails)
constexpr int MaxFontGlyphs = 255;   // characters a font may name
constexpr uint32_t HoverColour = 0xFFEC771C;  // drawn as solid shapes, without the texture

struct FontEntry {
    int glyphCount;
    int x[256], y[256], w[256], h[256];  // glyph rectangles in texture pixels
    char textureName[260];
    char characters[256];                // glyph order
    char fileName[64];                   // the key, compared exactly
};

struct FontCache {
    FontEntry entries[MaxFonts];
    int count;
};

// Filled as fonts are first used and kept for the run; emptied only by ClearFontCache.
extern FontCache Fonts;

struct TextObject {
    GfxVertexBuffer* vertexBuffer = nullptr;  // MaxTextLength * 6 coloured vertices
    GfxTexture* texture = nullptr;            // the font's; owned by the texture cache
    char name[64] = {};                       // the label's name; empty for other texts
    char textureName[260] = {};
    char characters[256] = {};
    int glyphX[256] = {}, glyphY[256] = {}, glyphW[256] = {}, glyphH[256] = {};
    float textureSize = 256.0f;               // texture coordinates are pixels / 256
    int glyphCount = 0;
    int triangleCount = 0;                    // 2 per character of the text
    float width = 0;                          // world units, of the last re-centred layout
    float angle = 0;                          // tilt about x, radians
    char text[256] = {};
    float scale = 0.5f;                       // world units per glyph pixel
    float x = 0, y = 0, z = 0;                // the text's left end
    float lifetime = 0;                       // seconds; pop-ups only
    uint32_t colour = 0;                      // ARGB
    float age = 0;                            // seconds; pop-ups only
    uint32_t baseColour = 0;                  // the colour of the first set-up
};

constexpr int MaxPopupTexts = 256;  // a pop-up added when all are alive is dropped

struct PopupList {
    TextObject* slots[MaxPopupTexts];  // owned; null when free
};

// Pop-ups of level play and of the map screen; each empties itself as its texts expire.
extern PopupList LevelPopups;
extern PopupList MapPopups;

// Parses a whole font file. False for a missing token, a character set longer than 255,
// fewer glyph lines than characters, or a value that is not a decimal integer.
bool ParseFontFile(const uint8_t* data, size_t size, FontEntry* out);
// The cached font of this file, loading "Fonts\" + fileName on first use. Null when the
// file is missing or bad, or the cache is full.
const FontEntry* FindFont(const char* fileName);

// Forgets every cached font (texts already set up keep their glyphs).
void ClearFontCache();

// Gives the text object the font's characters and glyph rectangles (not its texture).
void SetTextGlyphs(TextObject* object, const FontEntry& font);
// Sets up a text object with a font and lays out the text centred on x. False when the
// font cannot be had or the vertex buffer cannot be created; such an object draws
// nothing.
bool InitText(const char* text, TextObject* object, const char* name, const char* fontFile,
              uint32_t colour, float x, float y, float z, float angle, float scale);
// Changing a text object. Both lay out the text (null: the stored text again); with
// recentre the text keeps its centre, otherwise its left edge. Texts longer than
// MaxTextLength change nothing.
// The text only, in the object's stored colour and size.
void SetText(TextObject* object, const char* text, bool recentre);
// The text with a new colour and size; a scale of 0 or less keeps the stored size.
void SetTextStyle(TextObject* object, const char* text, uint32_t colour, float scale, bool recentre);
// Draws the text at its position plus (dx, dy, dz), tilted by its angle, unless
// keepTransform (the caller has set the world matrix).
void DrawText(TextObject* object, float dx, float dy, float dz, bool additive, bool keepTransform);
// Releases the vertex buffer.
void FreeText(TextObject* object);

void AddPopupText(PopupList* list, const char* fontFile, const char* text, uint32_t colour,
                  float x, float y, float z, float angle, float scale, float lifetime);
// Deletes every pop-up of the list at once.
void ClearPopupTexts(PopupList* list);
// Ages every pop-up and deletes those older than their lifetime.
void UpdatePopupTexts(PopupList* list, float dt);
// Draws every pop-up risen by 60 units per second of its age, additively.
void DrawPopupTexts(PopupList* list);

// Pop-ups take their text objects and vertex buffers from a pool made at start-up, so
// that a score pop-up during play allocates nothing. A pop-up that finds the pool used
// up, or made for another device than the asset store's, makes an object and buffer of
// its own, as without the pool: slower, but no text is lost. The buffers are static:
// they survive a device reset, and the reset sequence has nothing to do for them.
constexpr int MaxPooledPopups = 64;  // pop-ups alive at once in both lists together

struct PopupPool {
    GfxDevice* device;  // none: no pool
    TextObject objects[MaxPooledPopups];
    bool inUse[MaxPooledPopups];
    int inUseCount;
};

extern PopupPool popupPool;  // made at start-up, kept for the run

// Makes every pooled object's vertex buffer. False (and no pool) when one cannot be made.
bool CreatePopupPool(GfxDevice* device);
// Releases the buffers; every pop-up list must have been emptied first.
void DestroyPopupPool();
