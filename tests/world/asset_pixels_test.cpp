// A model frame and a line of text drawn through the real device, and the caches with
// real textures and buffers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/dds_writer.h"
#include "lib/gfd_writer.h"
#include "lib/mdl_writer.h"
#include "platform/gfx.h"
#include "support/gfx_fixture.h"
#include "support/test_support.h"
#include "support/world_reset.h"
#include "world/text.h"
#include "world/asset_store.h"
#include "world/model_file.h"

namespace {

constexpr int kSize = 64;
constexpr uint32_t kBackground = 0xFF203040;

// An install folder as the current directory and a device the asset store uses.
struct Scene : TempWorkingFolder {
    GfxFixture gfx;
    bool open = false;

    Scene()
    {
        for (const char* sub : {"Textures", "Fonts", "Models/Common"})
            std::filesystem::create_directories(dir.File(sub));
        open = OpenGfxFixture(&gfx, kSize, kSize);
        if (open) {
            Assets.device = gfx.device;
            GfxApplyFrameDefaults(gfx.device);
            SetTestCamera(gfx.device, kSize, kSize);
        }
    }
    ~Scene()
    {
        EmptyWorldCaches();
        CloseGfxFixture(&gfx);
    }
    void BeginFrame()
    {
        GfxClear(gfx.device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBackground, 1);
        GfxBeginScene(gfx.device);
    }
    std::vector<uint32_t> EndFrame(const char* name)
    {
        GfxEndScene(gfx.device);
        return ReadGfxPicture(gfx, name);
    }
    // The pixel showing world point (x, y) on the plane z = 0.
    uint32_t At(const std::vector<uint32_t>& picture, float x, float y)
    {
        int px = int((x + 10) / 20 * kSize), py = int((10 - y) / 20 * kSize);
        return PixelAt(gfx, picture, px, py);
    }
};

// Frame k is a square 6 units wide whose left edge lies at -8 + 10 k: frame 0 on the
// left, frame 1 on the right.
MdlFile TwoFrameSquare()
{
    MdlFile f;
    f.texture = "none.dds";
    for (int k = 0; k < 2; ++k) {
        float x0 = -8 + 10.0f * k, x1 = x0 + 6;
        // Bottom left, bottom right, top right, top left: counter-clockwise on screen.
        f.frames.push_back({{x0, -3, 0, 0, 0, -1, 0, 1},
                            {x1, -3, 0, 0, 0, -1, 1, 1},
                            {x1, 3, 0, 0, 0, -1, 1, 0},
                            {x0, 3, 0, 0, 0, -1, 0, 0}});
    }
    f.indices = {0, 1, 2, 0, 2, 3};
    return f;
}

bool IsWhite(uint32_t c) { return ColoursNear(c, 0xFFFFFFFF, 2); }
bool IsBackground(uint32_t c) { return ColoursNear(c, kBackground, 2); }

}  // namespace

TEST(DrawModel, DrawsTheClampedFrameWhereTheSlidePutsIt)
{
    Scene scene;
    ASSERT_TRUE(scene.open);
    ASSERT_TRUE(WriteMdlFile(scene.dir.File("Models/Common/Square.mdl"), TwoFrameSquare()));
    Model* square = LoadModel("Models\\Common\\Square");
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->frameCount, 2u);
    GfxDevice* d = scene.gfx.device;

    struct Case {
        const char* what;
        int frame;
        bool slide;
        float slideX;
        bool left, right;
        Mat4 world = MatIdentity();
    } cases[] = {
        {"model_frame0", 0, false, 0, true, false},
        {"model_frame7", 7, false, 0, false, true},
        {"model_frame_minus1", -1, false, 0, false, true},
        // The slide moves frame 0 onto the right; without the flag it is ignored.
        {"model_frame0_slid", 0, true, 10, false, true},
        {"model_frame0_slide_ignored", 0, false, 10, true, false},
        // Half a turn in the picture's plane puts frame 0 on the right; the slide comes
        // after the model's own matrix and carries it back to the left.
        {"model_frame0_turned", 0, false, 0, false, true, MatRotationZ(3.14159265f)},
        {"model_frame0_turned_slid", 0, true, -10, true, false, MatRotationZ(3.14159265f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slideMatrix = MatTranslation(c.slideX, 0, 0);
        scene.BeginFrame();
        GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
        GfxSetTexture(d, 0, nullptr);
        GfxSetVertexFormat(d, GFX_FVF_MESH);
        DrawModel(d, c.world, square, c.frame, c.slide);
        std::vector<uint32_t> picture = scene.EndFrame(c.what);
        EXPECT_EQ(IsWhite(scene.At(picture, -5, 0)), c.left) << ColourText(scene.At(picture, -5, 0));
        EXPECT_EQ(IsWhite(scene.At(picture, 5, 0)), c.right) << ColourText(scene.At(picture, 5, 0));
        EXPECT_TRUE(IsBackground(scene.At(picture, 0, 0)));
        EXPECT_TRUE(IsBackground(scene.At(picture, -5, 6)));
    }
    slideMatrix = MatIdentity();
}

// Fonts\test.gfd with one glyph, A: the left half of its cell white, the right half
// black, all opaque.
bool WriteOneGlyphFont(const Scene& scene)
{
    std::vector<uint32_t> pixels(256 * 256, 0x00000000);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) pixels[y * 256 + x] = x < 16 ? 0xFFFFFFFF : 0xFF000000;
    GfdFont font{"A", "glyphs.png", {{0, 0, 32, 32}}};
    return WriteDdsFile(scene.dir.File("Textures/glyphs.dds"), pixels, 256, 256, DDS_WRITE_ARGB8888, true) &&
           WriteGfdFile(scene.dir.File("Fonts/test.gfd"), font);
}

TEST(DrawText, GlyphsTakeTheTextColourAndHoverDrawsThemSolid)
{
    Scene scene;
    ASSERT_TRUE(scene.open);
    ASSERT_TRUE(WriteOneGlyphFont(scene));

    TextObject text;
    // 32 pixels at scale 0.25: 8 units square, centred on x = 0, standing on y = -4.
    ASSERT_TRUE(InitText("A", &text, "Label", "test.gfd", 0xFF00FF00, 0, -4, 0, 0, 0.25f));
    EXPECT_NE(text.texture, nullptr);
    EXPECT_STREQ(text.name, "Label");
    EXPECT_NEAR(text.x, -3.9f, 1e-4);

    // Every way of drawing leaves the frame's default states as it found them.
    const GfxStateSnapshot defaults = TakeStateSnapshot(scene.gfx.device);
    auto leftAsFound = [&] { return DescribeStateChanges(defaults, TakeStateSnapshot(scene.gfx.device)); };

    scene.BeginFrame();
    DrawText(&text, 0, 0, 0, false, false);
    std::vector<uint32_t> normal = scene.EndFrame("text_normal");
    EXPECT_EQ(leftAsFound(), "");
    EXPECT_TRUE(ColoursNear(scene.At(normal, -2, 0), 0xFF00FF00, 3)) << ColourText(scene.At(normal, -2, 0));
    EXPECT_TRUE(ColoursNear(scene.At(normal, 2.5f, 0), 0xFF000000, 3)) << ColourText(scene.At(normal, 2.5f, 0));
    EXPECT_TRUE(IsBackground(scene.At(normal, -7, 0)));
    EXPECT_TRUE(IsBackground(scene.At(normal, 0, 6)));

    SetTextStyle(&text, nullptr, HoverColour, 0, false);
    scene.BeginFrame();
    DrawText(&text, 0, 0, 0, false, false);
    std::vector<uint32_t> hover = scene.EndFrame("text_hover");
    EXPECT_EQ(leftAsFound(), "");
    EXPECT_TRUE(ColoursNear(scene.At(hover, -2, 0), HoverColour, 3)) << ColourText(scene.At(hover, -2, 0));
    EXPECT_TRUE(ColoursNear(scene.At(hover, 2.5f, 0), HoverColour, 3)) << ColourText(scene.At(hover, 2.5f, 0));

    // Drawn with an offset, the text moves with it.
    SetTextStyle(&text, nullptr, 0xFF00FF00, 0, false);
    scene.BeginFrame();
    DrawText(&text, 0, 10, 0, false, false);
    std::vector<uint32_t> raised = scene.EndFrame("text_raised");
    EXPECT_EQ(leftAsFound(), "");
    scene.BeginFrame();
    GfxSetTransform(scene.gfx.device, GFX_WORLD, MatTranslation(text.x, text.y, text.z));
    DrawText(&text, 0, 0, 0, true, true);  // added, where the caller placed it
    std::vector<uint32_t> added = scene.EndFrame(nullptr);
    EXPECT_TRUE(ColoursNear(scene.At(added, -2, 0), 0xFF20FF40, 3)) << ColourText(scene.At(added, -2, 0));
    EXPECT_EQ(leftAsFound(), "");
    EXPECT_TRUE(IsBackground(scene.At(raised, -2, 0)));
    EXPECT_TRUE(ColoursNear(scene.At(raised, -2, 8), 0xFF00FF00, 3)) << ColourText(scene.At(raised, -2, 8));

    // Set up again in another colour, it keeps the colour of its first set-up as its base.
    ASSERT_TRUE(InitText("A", &text, "Label", "test.gfd", 0xFFFF0000, 0, -4, 0, 0, 0.25f));
    EXPECT_EQ(text.colour, 0xFFFF0000u);
    EXPECT_EQ(text.baseColour, 0xFF00FF00u);
    FreeText(&text);
}

TEST(PopupTexts, PooledPopupsRiseExpireAndNeverMakeBuffersDuringPlay)
{
    Scene scene;
    ASSERT_TRUE(scene.open);
    ASSERT_TRUE(WriteOneGlyphFont(scene));
    GfxDevice* d = scene.gfx.device;
    ASSERT_TRUE(CreatePopupPool(d));
    GfxResetStats(d);
    const uint32_t added = 0xFF20FF40;  // green added onto the background

    // A long text expires and leaves its pooled object to a short one, which shows alone.
    AddPopupText(&LevelPopups, "test.gfd", "AAAA", 0xFF00FF00, 0, -4, 0, 0, 0.25f, 1.0f);
    EXPECT_EQ(popupPool.inUseCount, 1);
    UpdatePopupTexts(&LevelPopups, 1.01f);
    EXPECT_EQ(LevelPopups.slots[0], nullptr);
    EXPECT_EQ(popupPool.inUseCount, 0);
    AddPopupText(&LevelPopups, "test.gfd", "A", 0xFF00FF00, 0, -4, 0, 0, 0.25f, 1.0f);
    TextObject* popup = LevelPopups.slots[0];
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->triangleCount, 2);
    EXPECT_EQ(popup->age, 0);
    EXPECT_EQ(popup->baseColour, 0xFF00FF00u);
    UpdatePopupTexts(&LevelPopups, 0.1f);  // risen by 6 units
    auto drawn = [&](const char* name) {
        scene.BeginFrame();
        DrawPopupTexts(&LevelPopups);
        return scene.EndFrame(name);
    };
    std::vector<uint32_t> risen = drawn("popup_risen");
    EXPECT_TRUE(ColoursNear(scene.At(risen, -2, 6), added, 3)) << ColourText(scene.At(risen, -2, 6));
    EXPECT_TRUE(IsBackground(scene.At(risen, -2, 0)));
    EXPECT_TRUE(IsBackground(scene.At(risen, 8, 6)));  // where the long text's second glyph was
    EXPECT_EQ(GfxGetStats(d).buffersCreated, 0u);

    // A full pool: the next pop-up makes a buffer of its own and still shows.
    for (int i = 1; i < MaxPooledPopups; ++i)
        AddPopupText(&LevelPopups, "test.gfd", "A", 0xFF00FF00, 0, -100, 0, 0, 0.25f, 1.0f);
    EXPECT_EQ(popupPool.inUseCount, MaxPooledPopups);
    EXPECT_EQ(GfxGetStats(d).buffersCreated, 0u);
    AddPopupText(&MapPopups, "test.gfd", "A", 0xFF00FF00, 0, -4, 0, 0, 0.25f, 1.0f);
    ASSERT_NE(MapPopups.slots[0], nullptr);
    EXPECT_EQ(GfxGetStats(d).buffersCreated, 1u);
    // A font that cannot be had gives no pop-up and keeps nothing.
    AddPopupText(&MapPopups, "missing.gfd", "A", 0xFF00FF00, 0, 0, 0, 0, 0.25f, 1.0f);
    EXPECT_EQ(MapPopups.slots[1], nullptr);

    // The pooled buffers are static: they live through a device reset.
    GfxPresentParams params = {kSize, kSize, true, 0, false};
    ASSERT_EQ(GfxReset(d, params), GFX_OK);
    EXPECT_EQ(GfxCountResetSensitiveObjects(d), 0);
    GfxApplyFrameDefaults(d);
    SetTestCamera(d, kSize, kSize);
    std::vector<uint32_t> afterReset = drawn(nullptr);
    EXPECT_TRUE(ColoursNear(scene.At(afterReset, -2, 6), added, 3)) << ColourText(scene.At(afterReset, -2, 6));

    ClearPopupTexts(&LevelPopups);
    ClearPopupTexts(&MapPopups);
    EXPECT_EQ(popupPool.inUseCount, 0);
    for (TextObject* slot : LevelPopups.slots) EXPECT_EQ(slot, nullptr);
    DestroyPopupPool();
}

TEST(LoadTexture, NamesWithTheSameBaseShareOneTexture)
{
    Scene scene;
    ASSERT_TRUE(scene.open);
    std::vector<uint32_t> pixels(4 * 4, 0xFF336699);
    ASSERT_TRUE(WriteDdsFile(scene.dir.File("Textures/foo.dds"), pixels, 4, 4, DDS_WRITE_ARGB8888, false));
    GfxTexture* first = LoadTexture("Data\\foo.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadTexture("foo.PNG"), first);
    EXPECT_EQ(LoadTexture("FOO.dds"), first);
    ASSERT_NE(Assets.textures, nullptr);
    EXPECT_EQ(Assets.textures->next, nullptr);
    EXPECT_STREQ(Assets.textures->key, "Textures\\foo.dds");
    // Loaded once: the file is gone and the cache still answers.
    std::filesystem::remove(scene.dir.File("Textures/foo.dds"));
    EXPECT_EQ(LoadTexture("foo.jpg"), first);

    // A miss is not remembered.
    EXPECT_EQ(LoadTexture("bar.dds"), nullptr);
    ASSERT_TRUE(WriteDdsFile(scene.dir.File("Textures/bar.dds"), pixels, 4, 4, DDS_WRITE_ARGB8888, false));
    GfxTexture* bar = LoadTexture("bar.dds");
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar, first);
    EXPECT_EQ(Assets.lastTexture->texture, bar);
    ShutdownAssetStore();
    EXPECT_EQ(Assets.textures, nullptr);
    EXPECT_EQ(Assets.device, scene.gfx.device);
}

TEST(ReadModelFile, MeshGoesIntoTheDeviceBuffersWithItsPickingTree)
{
    Scene scene;
    ASSERT_TRUE(scene.open);
    MdlFile file = TwoFrameSquare();
    ASSERT_TRUE(WriteMdlFile(scene.dir.File("Models/Common/ButtonOk.mdl"), file));
    ASSERT_TRUE(WriteMdlFile(scene.dir.File("Models/Common/Rock.mdl"), file));
    Model* button = LoadModel("Models\\Common\\ButtonOk");
    Model* rock = LoadModel("Models\\Common\\Rock");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(GfxVertexBufferSize(button->vertexBuffer), 2u * 4 * 32);
    EXPECT_EQ(GfxIndexBufferSize(button->indexBuffer), 12u);
    auto* v = static_cast<const GfxMeshVertex*>(
        GfxLockVertexBuffer(button->vertexBuffer, 0, 0, GFX_LOCK_READONLY));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[4].x, 2);  // frame 1 begins at x = 2
    GfxUnlockVertexBuffer(button->vertexBuffer);
    EXPECT_STREQ(button->textureName, "none.dds");
    // The tree covers the first frame only.
    EXPECT_EQ(button->pickRoot.triangleCount, 2);
    EXPECT_EQ(button->pickRoot.boxMin[0], -8);
    EXPECT_EQ(button->pickRoot.boxMax[0], -2);
    EXPECT_EQ(rock->pickRoot.triangleCount, 0);
    EXPECT_EQ(rock->pickRoot.left, nullptr);
    EXPECT_TRUE(MatIsIdentity(rock->localMatrix));
}

TEST(AddPopupText, AFullListDropsNewPopupsUntilOldOnesExpire)
{
    Scene scene;
    ASSERT_TRUE(scene.open);
    GfdFont font{"0123456789", "digits.dds", std::vector<GfdGlyph>(10, GfdGlyph{0, 0, 8, 8})};
    ASSERT_TRUE(WriteGfdFile(scene.dir.File("Fonts/text_font.gfd"), font));
    PopupList* list = &LevelPopups;
    for (int i = 0; i < MaxPopupTexts; ++i)
        AddPopupText(list, "text_font.gfd", "100", 0xdd8888ee, 0, 0, 0, 0, 0.7f, i < 10 ? 0.5f : 1.33f);
    for (TextObject* slot : list->slots) ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(list->slots[255]->text, "100");
    EXPECT_EQ(list->slots[0]->lifetime, 0.5f);
    AddPopupText(list, "text_font.gfd", "999", 0xdd8888ee, 0, 0, 0, 0, 0.7f, 1.33f);
    for (TextObject* slot : list->slots) EXPECT_STREQ(slot->text, "100");

    // Expired pop-ups free their slots; a missing font adds nothing to them.
    UpdatePopupTexts(list, 0.6f);
    for (int i = 0; i < MaxPopupTexts; ++i) EXPECT_EQ(list->slots[i] == nullptr, i < 10) << i;
    AddPopupText(list, "missing.gfd", "7", 0xdd8888ee, 0, 0, 0, 0, 0.7f, 1.33f);
    EXPECT_EQ(list->slots[0], nullptr);
    AddPopupText(list, "text_font.gfd", "999", 0xdd8888ee, 0, 0, 0, 0, 0.7f, 1.33f);
    ASSERT_NE(list->slots[0], nullptr);
    EXPECT_STREQ(list->slots[0]->text, "999");
    EXPECT_EQ(list->slots[0]->age, 0);
    EXPECT_FLOAT_EQ(list->slots[10]->age, 0.6f);

    scene.BeginFrame();
    DrawPopupTexts(list);
    scene.EndFrame(nullptr);
    UpdatePopupTexts(list, 1.0f);
    for (int i = 0; i < MaxPopupTexts; ++i) EXPECT_EQ(list->slots[i] == nullptr, i != 0) << i;
    UpdatePopupTexts(list, 1.0f);
    EXPECT_EQ(list->slots[0], nullptr);
}

TEST(DrawPopupTexts, PopupsRiseWithTheirAgeAndAddTheirLight)
{
    Scene scene;
    ASSERT_TRUE(scene.open);
    // Glyph A: the left half of its cell white, the right half black, all opaque.
    std::vector<uint32_t> pixels(256 * 256, 0x00000000);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) pixels[y * 256 + x] = x < 16 ? 0xFFFFFFFF : 0xFF000000;
    ASSERT_TRUE(WriteDdsFile(scene.dir.File("Textures/glyphs.dds"), pixels, 256, 256,
                             DDS_WRITE_ARGB8888, true));
    ASSERT_TRUE(WriteGfdFile(scene.dir.File("Fonts/text_font.gfd"), GfdFont{"A", "glyphs.dds", {{0, 0, 32, 32}}}));
    PopupList* list = &MapPopups;
    // 8 units square, standing on y = -4 until it starts to rise.
    AddPopupText(list, "text_font.gfd", "A", 0xFF00FF00, 0, -4, 0, 0, 0.25f, 1.33f);
    ASSERT_NE(list->slots[0], nullptr);
    UpdatePopupTexts(list, 0.1f);

    scene.BeginFrame();
    DrawPopupTexts(list);
    std::vector<uint32_t> picture = scene.EndFrame("popup_risen");
    // Risen by 60 units per second: 6 units after 0.1 s.
    EXPECT_TRUE(IsBackground(scene.At(picture, -2, -2))) << ColourText(scene.At(picture, -2, -2));
    // Added to what lies behind: the green glyph over the background, and the black
    // half of the glyph adds nothing.
    EXPECT_TRUE(ColoursNear(scene.At(picture, -2, 6), 0xFF20FF40, 3)) << ColourText(scene.At(picture, -2, 6));
    EXPECT_TRUE(IsBackground(scene.At(picture, 2.5f, 6))) << ColourText(scene.At(picture, 2.5f, 6));
    UpdatePopupTexts(list, 2.0f);
    EXPECT_EQ(list->slots[0], nullptr);
}

TEST(SetText, WritesTwoTrianglesPerGlyphAndEmptyQuadsForGaps)
{
    Scene scene;
    ASSERT_TRUE(scene.open);
    GfdFont font{"AB", "glyphs.dds", {{32, 64, 20, 16}, {0, 0, 30, 10}}};
    ASSERT_TRUE(WriteGfdFile(scene.dir.File("Fonts/test.gfd"), font));
    TextObject text;
    ASSERT_TRUE(InitText("A B", &text, "", "test.gfd", 0xFF102030, 0, 0, 0, 0, 0.5f));
    EXPECT_EQ(text.triangleCount, 6);
    auto* v = static_cast<const GfxColouredVertex*>(
        GfxLockVertexBuffer(text.vertexBuffer, 0, 3 * 144, GFX_LOCK_READONLY));
    ASSERT_NE(v, nullptr);
    // A: 10 x 8 units, u 32/256 .. 52/256, v 64/256 (top) .. 80/256 (bottom).
    const float uL = 0.125f, uR = 52 / 256.0f, vT = 0.25f, vB = 80 / 256.0f;
    const GfxColouredVertex a[6] = {{0, 0, 0, 0xFF102030, uL, vB}, {10, 0, 0, 0xFF102030, uR, vB},
                                    {0, 8, 0, 0xFF102030, uL, vT}, {0, 8, 0, 0xFF102030, uL, vT},
                                    {10, 0, 0, 0xFF102030, uR, vB}, {10, 8, 0, 0xFF102030, uR, vT}};
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FLOAT_EQ(v[k].x, a[k].x);
        EXPECT_FLOAT_EQ(v[k].y, a[k].y);
        EXPECT_EQ(v[k].z, 0);
        EXPECT_EQ(v[k].colour, a[k].colour);
        EXPECT_FLOAT_EQ(v[k].u, a[k].u);
        EXPECT_FLOAT_EQ(v[k].v, a[k].v);
    }
    // The blank has no glyph: six vertices at the pen, then the pen moves 3.2.
    for (int k = 6; k < 12; ++k) {
        EXPECT_FLOAT_EQ(v[k].x, 9.8f);
        EXPECT_EQ(v[k].y, 0);
    }
    EXPECT_FLOAT_EQ(v[12].x, 13.0f);
    EXPECT_FLOAT_EQ(v[17].x, 13.0f + 15);
    EXPECT_FLOAT_EQ(v[17].y, 5);
    GfxUnlockVertexBuffer(text.vertexBuffer);
    FreeText(&text);
}
