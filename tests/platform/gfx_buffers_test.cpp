/*
 * Checks vertex and index buffers by what they hand back and by what reaches the picture. The
 * fixture opens a 32 x 32 device for every test and sets it up so that vertex colours arrive
 * unchanged. A test then locks a buffer, writes it, unlocks it, binds format, stream and indices,
 * draws, and compares single pixels read back. Refused locks and draws are checked beside the
 * accepted ones they differ from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/gfx_fixture.h"

namespace {

struct GfxBufferTest : ::testing::Test {
    GfxFixture gfx;
    void SetUp() override
    {
        ASSERT_TRUE(OpenGfxFixture(&gfx, 32, 32));
        GfxDevice* d = gfx.device;
        GfxApplyFrameDefaults(d);
        SetTestCamera(d, gfx.width, gfx.height);
        // Lighting off and stage 0 passing on the diffuse colour alone let the tests compare
        // pixels with the exact colours they wrote.
        GfxSetRenderState(d, GFX_RS_LIGHTING, 0);
        GfxSetStageState(d, 0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        GfxSetStageState(d, 0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f);
    }
};

// Quad corners in the fixture's kept winding: top-left, bottom-right, top-right,
// bottom-left, as four vertices for indices {0, 1, 2, 0, 3, 1}.
void QuadCorners(GfxColouredVertex* v, float x0, float y0, float x1, float y1, uint32_t c)
{
    // y points up, so y1 is the top edge. Both triangles, 0 1 2 and 0 3 1, run the same way round;
    // swapping two corners here would turn them to the side that is not kept.
    v[0] = {x0, y1, 0, c, 0, 0};
    v[1] = {x1, y0, 0, c, 1, 1};
    v[2] = {x1, y1, 0, c, 1, 0};
    v[3] = {x0, y0, 0, c, 0, 1};
}

}  // namespace

TEST_F(GfxBufferTest, LocksSeeWhatWasWrittenAndRefuseBadRanges)
{
    GfxVertexBuffer* vb = GfxCreateVertexBuffer(gfx.device, 96, GFX_USAGE_STATIC, GFX_FVF_COLOURED);
    ASSERT_NE(vb, nullptr);
    EXPECT_EQ(GfxVertexBufferSize(vb), 96u);
    // Locks bytes 24 to 47, the second of four 24-byte vertices. The read-back below checks both
    // borders: 23 and 48 must still be 0, 24 and 47 written.
    uint8_t* p = static_cast<uint8_t*>(GfxLockVertexBuffer(vb, 24, 24, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GfxLockVertexBuffer(vb, 0, 0, 0), nullptr);  // already locked
    std::memset(p, 0xAB, 24);
    GfxUnlockVertexBuffer(vb);
    // Offset 0 with size 0 locks the whole buffer.
    const uint8_t* all = static_cast<const uint8_t*>(GfxLockVertexBuffer(vb, 0, 0, GFX_LOCK_READONLY));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all[23], 0);
    EXPECT_EQ(all[24], 0xAB);
    EXPECT_EQ(all[47], 0xAB);
    EXPECT_EQ(all[48], 0);
    GfxUnlockVertexBuffer(vb);
    // 90 + 8 = 98 passes the 96 bytes. In the next line the offset alone is past the end, so a
    // size of 0 does not help.
    EXPECT_EQ(GfxLockVertexBuffer(vb, 90, 8, 0), nullptr);
    EXPECT_EQ(GfxLockVertexBuffer(vb, 97, 0, 0), nullptr);
    GfxReleaseVertexBuffer(vb);

    GfxIndexBuffer* ib = GfxCreateIndexBuffer(gfx.device, 12, GFX_USAGE_STATIC);
    ASSERT_NE(ib, nullptr);
    EXPECT_EQ(GfxLockIndexBuffer(ib, 0, 14, 0), nullptr);
    uint16_t* idx = static_cast<uint16_t*>(GfxLockIndexBuffer(ib, 0, 12, 0));
    ASSERT_NE(idx, nullptr);
    idx[5] = 77;
    GfxUnlockIndexBuffer(ib);
    // Index 5 of two bytes each starts at byte 10, so it is the first element of this lock.
    idx = static_cast<uint16_t*>(GfxLockIndexBuffer(ib, 10, 2, GFX_LOCK_READONLY));
    EXPECT_EQ(idx[0], 77);
    GfxUnlockIndexBuffer(ib);
    GfxReleaseIndexBuffer(ib);
}

TEST_F(GfxBufferTest, BaseVertexChoosesTheAnimationFrame)
{
    // Two frames of one quad: frame 0 red on the left, frame 1 green on the right.
    GfxDevice* d = gfx.device;
    GfxVertexBuffer* vb = GfxCreateVertexBuffer(d, 8 * 24, GFX_USAGE_STATIC, GFX_FVF_COLOURED);
    GfxIndexBuffer* ib = GfxCreateIndexBuffer(d, 12, GFX_USAGE_STATIC);
    ASSERT_TRUE(vb && ib);
    auto* v = static_cast<GfxColouredVertex*>(GfxLockVertexBuffer(vb, 0, 0, 0));
    QuadCorners(v, -10, -10, 0, 10, 0xFFFF0000);
    QuadCorners(v + 4, 0, -10, 10, 10, 0xFF00FF00);
    GfxUnlockVertexBuffer(vb);
    auto* idx = static_cast<uint16_t*>(GfxLockIndexBuffer(ib, 0, 0, 0));
    const uint16_t quad[6] = {0, 1, 2, 0, 3, 1};
    std::memcpy(idx, quad, sizeof quad);
    GfxUnlockIndexBuffer(ib);

    GfxSetVertexFormat(d, GFX_FVF_COLOURED);
    GfxSetStreamSource(d, vb, 24);
    // The base is added to every index: 0 to 3 reach vertices 4 to 7, the green frame.
    GfxSetIndices(d, ib, 4);
    ASSERT_EQ(GfxDrawIndexedPrimitive(d, GFX_TRIANGLE_LIST, 0, 4, 0, 2), GFX_OK);
    std::vector<uint32_t> pic = ReadGfxPicture(gfx, "gfx_base_vertex");
    // 32 pixels span 20 units, so column 24 lies near x = 5, inside the green quad. Column 8 lies
    // near x = -5, where red would show if frame 0 had been drawn.
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 24, 16)), ColourText(0xFF00FF00));
    EXPECT_EQ(ColourText(PixelAt(gfx, pic, 8, 16)), ColourText(0xFF000000));

    // Frames past the vertices, and index ranges past the indices, are refused.
    GfxSetIndices(d, ib, 5);
    // Base 5 and index 3 reach vertex 8, one past the last of the eight.
    EXPECT_EQ(GfxDrawIndexedPrimitive(d, GFX_TRIANGLE_LIST, 0, 4, 0, 2), GFX_FAIL);
    GfxSetIndices(d, ib, 0);
    // Two triangles from index 3 need indices 3 to 8, but the buffer holds six.
    EXPECT_EQ(GfxDrawIndexedPrimitive(d, GFX_TRIANGLE_LIST, 0, 4, 3, 2), GFX_FAIL);
    // One triangle from vertex 6 needs vertices 6 to 8; the last is 7.
    EXPECT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_LIST, 6, 1), GFX_FAIL);
    EXPECT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_LIST, 0, 0), GFX_FAIL);
    // A stride shorter than the vertex format would read the last vertex's normal and
    // u v past the end of the buffer.
    GfxSetVertexFormat(d, GFX_FVF_MESH);
    EXPECT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_LIST, 5, 1), GFX_FAIL);
    EXPECT_EQ(GfxDrawIndexedPrimitive(d, GFX_TRIANGLE_LIST, 0, 4, 0, 2), GFX_FAIL);
    GfxSetVertexFormat(d, GFX_FVF_COLOURED);
    // The same draw that was refused above: vertices 5 to 7 are in range, so the mesh format was
    // the reason for the failure.
    EXPECT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_LIST, 5, 1), GFX_OK);
    GfxReleaseIndexBuffer(ib);
    GfxReleaseVertexBuffer(vb);
}

TEST_F(GfxBufferTest, StripsAndDiscardLocksOfDynamicBuffers)
{
    GfxDevice* d = gfx.device;
    GfxVertexBuffer* vb = GfxCreateVertexBuffer(d, 4 * 24, GFX_USAGE_DYNAMIC, GFX_FVF_COLOURED);
    ASSERT_NE(vb, nullptr);
    // The dynamic buffer is counted while it lives, and the count must be back at 0 after its
    // release.
    EXPECT_EQ(GfxCountResetSensitiveObjects(d), 1);
    GfxSetVertexFormat(d, GFX_FVF_COLOURED);
    GfxSetStreamSource(d, vb, 24);
    for (uint32_t colour : {0xFFFF0000u, 0xFF0000FFu}) {
        // A discard lock gives up the old contents, so all four vertices are written again. The
        // second colour shows whether the new data reaches the draw.
        auto* v = static_cast<GfxColouredVertex*>(GfxLockVertexBuffer(vb, 0, 0, GFX_LOCK_DISCARD));
        ASSERT_NE(v, nullptr);
        // A strip: top-left, bottom-left, top-right, bottom-right keeps alternating
        // windings that the device turns into the same facing.
        v[0] = {-10, 10, 0, colour, 0, 0};
        v[1] = {-10, -10, 0, colour, 0, 1};
        v[2] = {10, 10, 0, colour, 1, 0};
        v[3] = {10, -10, 0, colour, 1, 1};
        GfxUnlockVertexBuffer(vb);
        ASSERT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_STRIP, 0, 2), GFX_OK);
        std::vector<uint32_t> pic = ReadGfxPicture(gfx, nullptr);
        // The two pixels lie near opposite corners, one in each triangle of the strip, so a
        // triangle lost to a wrong facing is noticed.
        EXPECT_EQ(ColourText(PixelAt(gfx, pic, 5, 5)), ColourText(colour));
        EXPECT_EQ(ColourText(PixelAt(gfx, pic, 27, 27)), ColourText(colour));
    }
    GfxReleaseVertexBuffer(vb);
    EXPECT_EQ(GfxCountResetSensitiveObjects(d), 0);
}

TEST_F(GfxBufferTest, EveryWriteBeforeADrawReachesItWhateverItsRange)
{
    // Three quads side by side. Writes to separate parts of the buffers between two
    // draws all show in the second; a write after a draw shows in the next one.
    GfxDevice* d = gfx.device;
    GfxVertexBuffer* vb = GfxCreateVertexBuffer(d, 12 * sizeof(GfxColouredVertex), GFX_USAGE_DYNAMIC, GFX_FVF_COLOURED);
    GfxIndexBuffer* ib = GfxCreateIndexBuffer(d, 18 * 2, GFX_USAGE_DYNAMIC);
    ASSERT_NE(vb, nullptr);
    ASSERT_NE(ib, nullptr);
    // Writes quad q's own part of both buffers and nothing else. For q = 1 that is vertices 4 to 7
    // and index bytes 12 to 23, with x from -3 to 2. The draw uses base 0, so the indices
    // themselves carry the 4 * q. The lambda must return nothing, because a failing ASSERT leaves
    // it with a plain return.
    auto writeQuad = [&](int q, uint32_t colour) {
        auto* v = static_cast<GfxColouredVertex*>(
            GfxLockVertexBuffer(vb, q * 4 * sizeof(GfxColouredVertex), 4 * sizeof(GfxColouredVertex), 0));
        ASSERT_NE(v, nullptr);
        float x0 = -9 + 6.0f * q;
        QuadCorners(v, x0, -3, x0 + 5, 3, colour);
        GfxUnlockVertexBuffer(vb);
        auto* idx = static_cast<uint16_t*>(GfxLockIndexBuffer(ib, q * 12, 12, 0));
        ASSERT_NE(idx, nullptr);
        const uint16_t quad[6] = {0, 1, 2, 0, 3, 1};
        for (int i = 0; i < 6; ++i) idx[i] = uint16_t(quad[i] + 4 * q);
        GfxUnlockIndexBuffer(ib);
    };
    auto drawn = [&] {
        // Cleared first, so that a quad missing from this draw cannot pass on the pixels of an
        // earlier one.
        GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 1.0f);
        GfxSetVertexFormat(d, GFX_FVF_COLOURED);
        GfxSetStreamSource(d, vb, sizeof(GfxColouredVertex));
        GfxSetIndices(d, ib, 0);
        // EXPECT, not ASSERT, since this lambda returns a value.
        EXPECT_EQ(GfxDrawIndexedPrimitive(d, GFX_TRIANGLE_LIST, 0, 12, 0, 6), GFX_OK);
        std::vector<uint32_t> picture = ReadGfxPicture(gfx, nullptr);
        // The quads' centres at x = -6.5, -0.5 and 5.5 on a picture 20 units wide.
        std::vector<uint32_t> centres;
        // Gives columns 5, 15 and 24: for -6.5, 3.5 / 20 * 32 = 5.6, cut to 5.
        for (float x : {-6.5f, -0.5f, 5.5f}) centres.push_back(PixelAt(gfx, picture, int((x + 10) / 20 * 32), 16));
        return centres;
    };
    // Out of order on purpose: the ranges written do not simply grow from the start of the buffer.
    writeQuad(1, 0xFF00FF00);
    writeQuad(2, 0xFF0000FF);
    writeQuad(0, 0xFFFF0000);
    writeQuad(1, 0xFFFFFF00);  // written twice before the draw: the last write counts
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{0xFFFF0000, 0xFFFFFF00, 0xFF0000FF}));
    // Touches the last quad alone; the other two must keep their colours from before the first
    // draw.
    writeQuad(2, 0xFFFFFFFF);
    EXPECT_EQ(drawn(), (std::vector<uint32_t>{0xFFFF0000, 0xFFFFFF00, 0xFFFFFFFF}));
    // A discard lock of the whole buffer, written from scratch.
    auto* all = static_cast<GfxColouredVertex*>(GfxLockVertexBuffer(vb, 0, 0, GFX_LOCK_DISCARD));
    // The indices are not written again: those from the earlier writes still fit, as the vertices
    // keep their places.
    for (int q = 0; q < 3; ++q) QuadCorners(all + 4 * q, -9 + 6.0f * q, -3, -4 + 6.0f * q, 3, 0xFF00FFFF);
    GfxUnlockVertexBuffer(vb);
    EXPECT_EQ(drawn(), (std::vector<uint32_t>(3, 0xFF00FFFF)));
    GfxReleaseIndexBuffer(ib);
    GfxReleaseVertexBuffer(vb);
}

TEST_F(GfxBufferTest, SkippedDrawingLeavesThePictureAndCountsNothingUntilItIsBack)
{
    GfxDevice* d = gfx.device;
    GfxVertexBuffer* vb = GfxCreateVertexBuffer(d, 4 * sizeof(GfxColouredVertex), GFX_USAGE_DYNAMIC, GFX_FVF_COLOURED);
    ASSERT_NE(vb, nullptr);
    GfxSetVertexFormat(d, GFX_FVF_COLOURED);
    GfxSetStreamSource(d, vb, sizeof(GfxColouredVertex));
    auto drawQuad = [&](uint32_t colour) {
        auto* v = static_cast<GfxColouredVertex*>(GfxLockVertexBuffer(vb, 0, 0, GFX_LOCK_DISCARD));
        ASSERT_NE(v, nullptr);
        v[0] = {-10, 10, 0, colour, 0, 0};
        v[1] = {-10, -10, 0, colour, 0, 1};
        v[2] = {10, 10, 0, colour, 1, 0};
        v[3] = {10, -10, 0, colour, 1, 1};
        GfxUnlockVertexBuffer(vb);
        EXPECT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_STRIP, 0, 2), GFX_OK);
    };
    drawQuad(0xFFFF0000);

    GfxSkipDrawing(d, true);
    // Clears the count of the red quad's draw, so the zeros below speak for the skipped calls
    // alone.
    GfxResetStats(d);
    // Skipped calls still report success, so a caller need not know that drawing is off.
    EXPECT_EQ(GfxClear(d, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF0000FF, 1.0f), GFX_OK);
    drawQuad(0xFF00FF00);
    // A draw that is wrong still fails: the checks run before the skip.
    EXPECT_EQ(GfxDrawPrimitive(d, GFX_TRIANGLE_STRIP, 0, 9), GFX_FAIL);
    EXPECT_EQ(GfxGetStats(d).draws, 0u);
    EXPECT_EQ(GfxGetStats(d).triangles, 0u);
    GfxSkipDrawing(d, false);
    std::vector<uint32_t> kept = ReadGfxPicture(gfx, nullptr);
    // Still red: neither the blue clear nor the green quad reached the picture.
    EXPECT_EQ(ColourText(PixelAt(gfx, kept, 16, 16)), ColourText(0xFFFF0000));

    drawQuad(0xFF00FF00);
    // The counts were not reset since the skip began, so this 1 is the draw just made.
    EXPECT_EQ(GfxGetStats(d).draws, 1u);
    std::vector<uint32_t> drawn = ReadGfxPicture(gfx, nullptr);
    EXPECT_EQ(ColourText(PixelAt(gfx, drawn, 16, 16)), ColourText(0xFF00FF00));
    GfxReleaseVertexBuffer(vb);
}
