/*
 * These tests check particle emitters from creation to removal, with buffers of their own and with
 * slots from the shared pool. An emitter is added to a list and then known by its id; updates
 * spawn, move and fade its particles, rewrite the quads and drop finished emitters, and a draw
 * shows what the last update built. The tests set particle fields by hand where random values
 * would get in the way, then read back the particles, the buffers or the picture. The pool is
 * global, so a test that wants it creates it before adding emitters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "platform/gfx.h"
#include "support/gfx_fixture.h"
#include "world/particles.h"

namespace {


// The list is freed before the pool is destroyed, because pooled emitters hold slots that they
// must give back first.
struct ParticlesTest : ::testing::Test {
    GfxFixture gfx;
    GfxDevice* device = nullptr;
    EmitterList list;
    void SetUp() override
    {
        ASSERT_TRUE(OpenGfxFixture(&gfx, 160, 120));
        GfxApplyFrameDefaults(gfx.device);
        device = gfx.device;
        srand(7);
    }
    void TearDown() override
    {
        FreeEmitters(&list);
        DestroyEmitterPool();
    }
    // A looping emitter whose particles live long enough that none dies in a test.
    int AddLongLived(uint32_t capacity, float lifeSpan = 50)
    {
        return AddEmitter(&list, {.capacity = capacity, .velocity = {0, 20, 0},
                                  .drift = {0, 0.1f, 0}, .halfAngle = 0.3f, .lifeSpan = lifeSpan,
                                  .duration = 3, .startSize = 2, .device = device});
    }
    // Adds up the spawned flags of the whole array, as a check that does not depend on the
    // emitter's own visibleCount.
    int Spawned(const Emitter* e)
    {
        int n = 0;
        for (uint32_t i = 0; i < e->capacity; i++) n += e->particles[i].spawned;
        return n;
    }
};

TEST_F(ParticlesTest, SpawnBudgetSpreadsTheStart)
{
    int id = AddLongLived(100);
    ASSERT_GE(id, 0);
    Emitter* e = FindEmitter(&list, id);
    ASSERT_NE(e, nullptr);
    // Creation itself already starts one particle, which is why the counts below begin at 1 and go
    // on to 7, 13 and 19.
    EXPECT_EQ(Spawned(e), 1);
    EXPECT_EQ(e->visibleCount, 1u);
    // trunc(200 * 0.025 + 1) = 6 new particles per update of 0.025 s.
    for (int step = 1; step <= 3; step++) {
        UpdateEmitters(&list, 0.025f);
        EXPECT_EQ(Spawned(e), 1 + 6 * step);
        EXPECT_EQ(e->visibleCount, static_cast<uint32_t>(1 + 6 * step));
    }
    // A long frame spends a larger budget: trunc(200 * 0.05 + 1) = 11.
    UpdateEmitters(&list, 0.05f);
    EXPECT_EQ(Spawned(e), 19 + 11);

    // The visible quads are listed in order with the game's winding.
    auto* idx = static_cast<uint16_t*>(GfxLockIndexBuffer(e->indexBuffer, 0, 12, GFX_LOCK_READONLY));
    const uint16_t first[6] = {0, 2, 1, 0, 3, 2};
    for (int i = 0; i < 6; i++) EXPECT_EQ(idx[i], first[i]);
    GfxUnlockIndexBuffer(e->indexBuffer);
}

TEST_F(ParticlesTest, QuadsFaceTheCameraAndFadeInTheirLastMoments)
{
    // The view is turned and shifted, so quads lined up with the world axes would fail the test.
    // It has to be set before the update that builds the corners.
    Mat4 view = MatMultiply(MatRotationY(0.7f), MatTranslation(10, -20, 300));
    GfxSetTransform(device, GFX_VIEW, view);
    int id = AddLongLived(4);
    Emitter* e = FindEmitter(&list, id);
    ASSERT_NE(e, nullptr);
    UpdateEmitters(&list, 0.025f);
    ASSERT_EQ(Spawned(e), 4);

    // Alpha falls in a straight line over the last 0.3 seconds: 0.15 left gives 255 * 0.15 / 0.3 =
    // 127.5, cut to 127, and 0.03 left gives 25. With more time left it stays at 255.
    struct Case {
        float lifeLeft;
        uint8_t alpha;
    } cases[] = {{0.15f, 127}, {0.3f, 255}, {2.0f, 255}, {0.03f, 25}};
    const float dt = 0.01f;
    // The update takes dt off the life before the alpha is checked, so dt is added here to end at
    // the value in the table.
    for (int i = 0; i < 4; i++) e->particles[i].lifeLeft = cases[i].lifeLeft + dt;
    UpdateEmitters(&list, dt);
    std::vector<GfxColouredVertex> v = ReadColouredVertices(e->vertexBuffer, e->capacity * 4);
    for (int i = 0; i < 4; i++) {
        const Particle& p = e->particles[i];
        Vec3 centre = Vec3TransformCoord(p.position, view);
        // In camera space the corners are the centre plus (+-s, +-s, s).
        const float corner[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
        for (int c = 0; c < 4; c++) {
            const GfxColouredVertex& cv = v[i * 4 + c];
            EXPECT_EQ(cv.colour >> 24, cases[i].alpha) << "life " << cases[i].lifeLeft;
            // Both points go through the view before they are subtracted, so the offset is
            // measured along the camera's axes.
            Vec3 at = Vec3Sub(Vec3TransformCoord({cv.x, cv.y, cv.z}, view), centre);
            EXPECT_NEAR(at.x, corner[c][0] * p.size, 1e-3f);
            EXPECT_NEAR(at.y, corner[c][1] * p.size, 1e-3f);
            EXPECT_NEAR(at.z, p.size, 1e-3f);
        }
    }
    // Texture corners are fixed at creation.
    EXPECT_EQ(v[0].u, 1.0f);
    EXPECT_EQ(v[0].v, 0.0f);
    EXPECT_EQ(v[2].u, 0.0f);
    EXPECT_EQ(v[2].v, 1.0f);
}

TEST_F(ParticlesTest, OneShotEmittersLeaveOnceTheirParticlesHaveDied)
{
    // With no duration left at creation nothing spawns, and the next update drops it.
    int none = AddEmitter(&list, {.capacity = 20, .velocity = {0, 200, 0}, .drift = {0, 0.2f, 0},
                                  .halfAngle = 1.1f, .lifeSpan = 1.99f, .startSize = 3.9f,
                                  .oneShot = true, .device = device});
    // An emitter with nothing to spawn still gets a valid id and stays in the list until the next
    // update.
    ASSERT_GE(none, 0);
    EXPECT_EQ(FindEmitter(&list, none)->visibleCount, 0u);
    EXPECT_EQ(list.count, 1);
    UpdateEmitters(&list, 0.02f);
    EXPECT_EQ(FindEmitter(&list, none), nullptr);
    EXPECT_EQ(list.count, 0);

    // A short burst spawns while its duration lasts, then dies out and leaves.
    int burst = AddEmitter(&list, {.capacity = 50, .velocity = {0, 200, 0}, .drift = {0, 0.2f, 0},
                                   .halfAngle = 1.1f, .lifeSpan = 0.5f, .duration = 0.1f,
                                   .startSize = 3.9f, .oneShot = true, .device = device,
                                   .additive = true});
    Emitter* e = FindEmitter(&list, burst);
    ASSERT_NE(e, nullptr);
    int steps = 0;
    uint32_t most = 0;
    // The emitter is looked up before each use of e, because the update that removes it leaves the
    // pointer invalid. The limit of 200 steps ends the loop if it never leaves.
    while (FindEmitter(&list, burst) && steps < 200) {
        most = std::max(most, e->visibleCount);
        UpdateEmitters(&list, 0.02f);
        steps++;
    }
    EXPECT_EQ(FindEmitter(&list, burst), nullptr);
    EXPECT_GT(most, 5u);
    // It lives at most its duration plus one life span, and a frame or two.
    EXPECT_LE(steps, static_cast<int>((0.1f + 0.5f) / 0.02f) + 3);
}

TEST_F(ParticlesTest, ParticlesMoveDriftAndGrow)
{
    int id = AddEmitter(&list, {.capacity = 1, .velocity = {0, 100, 0}, .drift = {0, 0.5f, 0},
                                .lifeSpan = 50, .duration = 3, .startSize = 2, .device = device,
                                .growth = 4, .matrix = MatTranslation(10, 20, 30)});
    Emitter* e = FindEmitter(&list, id);
    ASSERT_NE(e, nullptr);
    // This refers to the emitter's own array, which the update changes in place, so the starting
    // position and velocity are copied before it.
    Particle& p = e->particles[0];
    ASSERT_EQ(p.spawned, 1);
    p.lifeLeft = 10;
    Vec3 start = p.position, v = p.velocity;
    EXPECT_NEAR(start.x, 10, 1e-4f);
    EXPECT_NEAR(start.y, 20, 1e-4f);
    EXPECT_NEAR(start.z, 30, 1e-4f);

    UpdateEmitters(&list, 0.1f);
    // Moved by the velocity it had, for the time step.
    EXPECT_NEAR(p.position.x, start.x + 0.1f * v.x, 1e-4f);
    // The old velocity must be used: adding the drift of 0.5 first would move the particle 0.05
    // further, well outside the tolerance.
    EXPECT_NEAR(p.position.y, start.y + 0.1f * v.y, 1e-3f);
    EXPECT_NEAR(p.position.z, start.z + 0.1f * v.z, 1e-4f);
    // The drift is added whole on every update, whatever the time step; the sideways
    // push is one unit in a random direction.
    EXPECT_NEAR(p.velocity.y, v.y + 0.5f, 1e-4f);
    float dx = p.velocity.x - v.x, dz = p.velocity.z - v.z;
    EXPECT_NEAR(dx * dx + dz * dz, 1.0f, 1e-4f);
    // Growth is given in units per second, so 0.1 seconds at 4 take the size from 2 to 2.4.
    EXPECT_NEAR(p.size, 2 + 4 * 0.1f, 1e-5f);
}

TEST_F(ParticlesTest, NewParticlesLeaveInTheirConeOrScatterOverTheFloor)
{
    // Far from the play area, so that a scattered particle cannot pass for one that
    // started at the emitter.
    // Fast enough that the random unit pushes of the updates do not bend the paths.
    int cone = AddEmitter(&list, {.capacity = 40, .velocity = {0, 100000, 0}, .halfAngle = 0.3f,
                                  .lifeSpan = 50, .duration = 3, .startSize = 2, .device = device,
                                  .matrix = MatTranslation(5000, 5000, 5000)});
    // The negative half-angle is what selects scattering; the emitter's position at 5000 is then
    // ignored.
    int scatter = AddEmitter(&list, {.capacity = 40, .velocity = {0, 20, 0}, .drift = {0, 0.1f, 0},
                                     .halfAngle = -0.1f, .lifeSpan = 50, .duration = 3,
                                     .startSize = 2, .device = device,
                                     .matrix = MatTranslation(5000, 5000, 5000)});
    // Updates of no time spawn one particle each and move none.
    for (int i = 0; i < 39; i++) UpdateEmitters(&list, 0);
    const Emitter* c = FindEmitter(&list, cone);
    const Emitter* s = FindEmitter(&list, scatter);
    // One particle from creation and one from each of the 39 updates fill the capacity of 40.
    ASSERT_EQ(Spawned(c), 40);
    ASSERT_EQ(Spawned(s), 40);

    // Yaw, pitch and roll each within the half-angle: the direction leaves the axis by
    // at most about sqrt(2) * 0.3, and by more than half of that for some particles.
    float widest = 0;
    for (uint32_t i = 0; i < c->capacity; i++) {
        const Particle& p = c->particles[i];
        EXPECT_EQ(p.position.x, 5000);
        EXPECT_EQ(p.position.z, 5000);
        // With the velocity pointing along y, the y part divided by the length is the cosine of
        // the angle to the cone's axis.
        float angle = std::acos(p.velocity.y / Vec3Length(p.velocity));
        // sqrt(2) * 0.3 is about 0.424. The pushes of 39 updates add at most 39 / 100000 of a
        // radian, which still fits under 0.43.
        EXPECT_LT(angle, 0.43f);
        widest = std::max(widest, angle);
    }
    EXPECT_GT(widest, 0.25f);

    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (uint32_t i = 0; i < s->capacity; i++) {
        const Vec3& at = s->particles[i].position;
        EXPECT_EQ(at.y, 0);
        EXPECT_GE(at.x, -500);
        EXPECT_LT(at.x, 500);
        EXPECT_GE(at.z, -300);
        EXPECT_LT(at.z, 300);
        minX = std::min(minX, at.x);
        maxX = std::max(maxX, at.x);
        minZ = std::min(minZ, at.z);
        maxZ = std::max(maxZ, at.z);
    }
    // The particles must cover more than half of the floor in each direction, which is 1000 units
    // wide and 600 deep, so a cluster in one place fails.
    EXPECT_GT(maxX - minX, 500);
    EXPECT_GT(maxZ - minZ, 300);
}

TEST_F(ParticlesTest, StoppingForGoodEndsALoopingEmitter)
{
    int keep = AddLongLived(10, 0.2f);
    int stop = AddLongLived(10, 0.2f);
    // Half a second is more than twice the life span of 0.2, so an emitter still present with
    // visible particles has replaced those that died.
    for (int i = 0; i < 20; i++) UpdateEmitters(&list, 0.025f);
    ASSERT_NE(FindEmitter(&list, stop), nullptr);
    StopEmitter(&list, stop);
    // A stopped emitter starts no more particles and is removed once the last has died, so it
    // needs these updates to go. The other emitter gets the same updates and must stay.
    for (int i = 0; i < 20; i++) UpdateEmitters(&list, 0.025f);
    EXPECT_EQ(FindEmitter(&list, stop), nullptr);
    ASSERT_NE(FindEmitter(&list, keep), nullptr);
    EXPECT_GT(FindEmitter(&list, keep)->visibleCount, 0u);
    EXPECT_EQ(list.count, 1);
}

TEST_F(ParticlesTest, InactiveEmittersHideTheirParticlesAndStay)
{
    int id = AddLongLived(10, 0.2f);
    for (int i = 0; i < 20; i++) UpdateEmitters(&list, 0.025f);
    Emitter* e = FindEmitter(&list, id);
    ASSERT_GT(e->visibleCount, 0u);
    SetEmitterActive(&list, id, 0);
    for (int i = 0; i < 20; i++) UpdateEmitters(&list, 0.025f);
    // Unlike a stopped emitter, an inactive one keeps its place in the list even with no particle
    // visible, so it can be switched on again under the same id.
    EXPECT_EQ(FindEmitter(&list, id), e);
    EXPECT_EQ(e->visibleCount, 0u);
    SetEmitterActive(&list, id, 1);
    for (int i = 0; i < 5; i++) UpdateEmitters(&list, 0.025f);
    EXPECT_GT(e->visibleCount, 0u);
}

TEST_F(ParticlesTest, UnknownIdsChangeNothing)
{
    // The translation is in the last row, at elements 12 to 14, which is why it is checked at
    // m[3][1] below.
    float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 50, 60, 70, 1};
    int a = AddLongLived(5);
    int b = AddLongLived(5);
    ASSERT_EQ(b, a + 1);
    // Ids are handed out in sequence, so b + 100 belongs to no emitter. The -1 used further down
    // is what AddEmitter returns on failure, so a caller may pass a failed id on unchecked.
    SetEmitterActive(&list, b + 100, 0);
    SetEmitterMatrix(&list, b + 100, moved);
    StopEmitter(&list, -1);
    for (int id : {a, b}) {
        Emitter* e = FindEmitter(&list, id);
        EXPECT_EQ(e->active, 1);
        EXPECT_EQ(e->stopped, 0);
        EXPECT_TRUE(MatIsIdentity(e->matrix));
    }
    SetEmitterMatrix(&list, b, moved);
    EXPECT_EQ(FindEmitter(&list, b)->matrix.m[3][1], 60.0f);
    EXPECT_TRUE(MatIsIdentity(FindEmitter(&list, a)->matrix));
    // New particles start at the emitter's translation.
    for (int i = 0; i < 3; i++) UpdateEmitters(&list, 0.025f);
    // Particle 0 started at creation, before the matrix was set, so the first one to start at the
    // new place is particle 1. At a speed of about 20 it moves only some 1.5 units in three
    // updates, well within the tolerance of 5.
    const Particle& p = FindEmitter(&list, b)->particles[1];
    EXPECT_NEAR(p.position.x, 50, 5);
    EXPECT_NEAR(p.position.y, 60, 5);
}

TEST_F(ParticlesTest, AnEmitterWithoutBuffersIsHarmless)
{
    int ok = AddLongLived(5);
    // Four corners for each of 100000 particles are far more than 16-bit indices can address. The
    // second failing call gives no device at all.
    EXPECT_EQ(AddEmitter(&list, {.capacity = 100000, .velocity = {0, 1, 0}, .halfAngle = 0.1f,
                                 .lifeSpan = 1, .duration = 1, .startSize = 1, .device = device}),
              -1);
    EXPECT_EQ(AddEmitter(&list, {.capacity = 10, .velocity = {0, 1, 0}, .halfAngle = 0.1f,
                                 .lifeSpan = 1, .duration = 1, .startSize = 1}),
              -1);
    // Both failed emitters are in the list although their ids are -1, so drawing has to cope with
    // emitters that have no buffers. The next update removes them.
    EXPECT_EQ(list.count, 3);
    DrawEmitters(&list);
    UpdateEmitters(&list, 0.025f);
    EXPECT_EQ(list.count, 1);
    EXPECT_NE(FindEmitter(&list, ok), nullptr);
}

// Red at half alpha, so that the two blend modes give different colours.
GfxTexture* HalfRedTexture(GfxDevice* device)
{
    // The caller owns the texture and must release it.
    GfxTexture* t = GfxCreateTexture(device, 4, 4, 1, GFX_FMT_A8R8G8B8, false);
    std::vector<uint32_t> red(16, 0x80FF0000u);
    GfxUpdateTexture(t, red.data(), 4, 4);
    return t;
}

TEST_F(ParticlesTest, DrawsBlendedThenAdditiveQuads)
{
    GfxSetTransform(device, GFX_PROJECTION, MatPerspectiveFovLH(0.785f, 4.0f / 3, 1, 1000));
    GfxSetTransform(device, GFX_VIEW, MatLookAtLH({0, 0, -100}, {0, 0, 0}, {0, 1, 0}));
    GfxTexture* red = HalfRedTexture(device);
    // Two big still quads, the left one blended, the right one added.
    AddEmitter(&list, {.capacity = 1, .lifeSpan = 1000, .duration = 10, .startSize = 15,
                       .texture = red, .device = device, .matrix = MatTranslation(-25, 0, 0)});
    AddEmitter(&list, {.capacity = 1, .lifeSpan = 1000, .duration = 10, .startSize = 15,
                       .texture = red, .device = device, .additive = true,
                       .matrix = MatTranslation(25, 0, 0)});
    // A long life keeps the quads at full alpha, and without velocity they stay centred where the
    // emitter stands.
    for (uint32_t i = 0; i < 2; i++) {
        Particle& p = (i == 0 ? list.first : list.first->next)->particles[0];
        p.lifeLeft = 100;
        p.velocity = {0, 0, 0};
    }
    // A step of no time still rebuilds the corners, without moving or ageing the particles.
    UpdateEmitters(&list, 0);

    const GfxStateSnapshot defaults = TakeStateSnapshot(device);
    GfxClear(device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF204080u, 1);
    GfxBeginScene(device);
    DrawEmitters(&list);
    GfxEndScene(device);
    std::vector<uint32_t> picture = ReadGfxPicture(gfx, "particles_blend_and_add");
    ASSERT_FALSE(picture.empty());
    auto at = [&](float fx, float fy) { return PixelAt(gfx, picture, int(fx * gfx.width), int(fy * gfx.height)); };
    EXPECT_TRUE(ColoursNear(at(0.05f, 0.05f), 0xFF204080u, 1)) << ColourText(at(0.05f, 0.05f));
    // Colour from the texture alone: half red over the background, or red added to it.
    EXPECT_TRUE(ColoursNear(at(0.27f, 0.5f), 0xFF8F2040u, 3)) << ColourText(at(0.27f, 0.5f));
    // Blending halves the background and adds half of the red: 0x20 becomes about 0x8F, 0x40
    // becomes 0x20 and 0x80 becomes 0x40. Adding also scales the red by its alpha, to 0x80, but
    // keeps the background, so red rises to 0xA0 while green and blue stay.
    EXPECT_TRUE(ColoursNear(at(0.73f, 0.5f), 0xFFA04080u, 3)) << ColourText(at(0.73f, 0.5f));
    EXPECT_EQ(DescribeStateChanges(defaults, TakeStateSnapshot(device)), "");
    GfxReleaseTexture(red);
}

// The explosion sparks of one ball, as the game makes them during play.
EmitterDesc Sparks(GfxDevice* device, uint32_t capacity = 50)
{
    // The default of 50 particles fits a small slot. The short duration and life make the emitter
    // finish soon and free that slot.
    return {.capacity = capacity, .velocity = {0, 60, 0}, .drift = {0, 0.2f, 0}, .halfAngle = 1.8f,
            .lifeSpan = 0.5f, .duration = 0.1f, .startSize = 10, .oneShot = true, .device = device,
            .additive = true, .matrix = MatTranslation(30, 40, 50)};
}

TEST_F(ParticlesTest, EmittersMadeDuringPlayTakePooledSlotsAndMakeNoBuffers)
{
    ASSERT_TRUE(CreateEmitterPool(device));
    // The counters are reset after the pool has made its buffers, so only buffers made by the
    // emitters themselves are counted.
    GfxResetStats(device);
    // The capacities stand on both sides of each limit: 64 is the last to fit a small slot and 256
    // the last to fit a large one.
    struct Case {
        uint32_t capacity;
        uint32_t slotCapacity;  // 0: buffers of its own
    } cases[] = {{1, EmitterSlotSmall}, {50, EmitterSlotSmall}, {64, EmitterSlotSmall},
                 {65, EmitterSlotLarge}, {256, EmitterSlotLarge}, {257, 0}};
    uint32_t ownBuffers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        int id = AddEmitter(&list, Sparks(device, c.capacity));
        ASSERT_GE(id, 0);
        const Emitter* e = FindEmitter(&list, id);
        ASSERT_NE(e, nullptr);
        if (c.slotCapacity) {
            ASSERT_NE(e->slot, nullptr);
            EXPECT_EQ(e->slot->capacity, c.slotCapacity);
        } else {
            EXPECT_EQ(e->slot, nullptr);
            // An emitter outside the pool makes two buffers, one for vertices and one for indices.
            ownBuffers += 2;
        }
        EXPECT_EQ(GfxGetStats(device).buffersCreated, ownBuffers);
        EXPECT_EQ(Spawned(e), 1);
    }
    // Five of the six cases fit a slot; the emitter for 257 particles has its own buffers and is
    // not counted.
    EXPECT_EQ(emitterPool.inUse, 5);
    // Finished one-shot emitters give their slots back.
    for (int i = 0; i < 100 && list.count > 0; i++) UpdateEmitters(&list, 0.05f);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(emitterPool.inUse, 0);

    // Small emitters fill the small slots, then the large ones, then make their own.
    for (int i = 0; i < EmitterSlots; i++) ASSERT_GE(AddEmitter(&list, Sparks(device)), 0);
    EXPECT_EQ(emitterPool.inUse, EmitterSlots);
    EXPECT_EQ(list.first->slot->capacity, EmitterSlotSmall);
    int last = AddEmitter(&list, Sparks(device));
    ASSERT_GE(last, 0);
    // A full pool is no failure: the emitter is still created, only with buffers of its own.
    EXPECT_EQ(FindEmitter(&list, last)->slot, nullptr);
    EXPECT_EQ(GfxGetStats(device).buffersCreated, ownBuffers + 2);
    int largeInUse = 0;
    // The slot must be tested first, since the last emitter has none. The small emitters have
    // taken over all the large slots by now.
    for (const Emitter* e = list.first; e; e = e->next)
        largeInUse += e->slot && e->slot->capacity == EmitterSlotLarge;
    EXPECT_EQ(largeInUse, EmitterLargeSlots);
}

TEST_F(ParticlesTest, APooledEmitterBehavesAsOneWithBuffersOfItsOwn)
{
    // The same emitter from the same random numbers, once from a slot that an earlier,
    // larger emitter has left dirty and once without a pool.
    auto run = [&](bool pooled) {
        if (pooled) {
            EXPECT_TRUE(CreateEmitterPool(device));
            // This emitter fills a whole small slot and leaves old particles and corners behind in
            // it. The updates run until it has left the list, so that its slot is free for the
            // emitter under test.
            int dirty = AddLongLived(EmitterSlotSmall, 0.5f);
            for (int i = 0; i < 30; i++) UpdateEmitters(&list, 0.05f);
            StopEmitter(&list, dirty);
            for (int i = 0; i < 200 && list.count > 0; i++) UpdateEmitters(&list, 0.05f);
            EXPECT_EQ(list.count, 0);
        }
        // The seed is set after the slot has been used, because the earlier emitter draws random
        // numbers too and the two runs would otherwise differ.
        srand(11);
        int id = AddEmitter(&list, Sparks(device, 40));
        Emitter* e = FindEmitter(&list, id);
        EXPECT_EQ(e->slot != nullptr, pooled);
        std::vector<Particle> states;
        std::vector<uint32_t> visible;
        // Eight steps make 0.16 seconds, past the duration of 0.1 but before the life span of 0.5
        // is over, so the comparison covers live particles after spawning has ended.
        for (int i = 0; i < 8; i++) {
            UpdateEmitters(&list, 0.02f);
            visible.push_back(e->visibleCount);
        }
        // The particles and corners are copied out because the emitter and the pool are gone by
        // the time the two runs are compared.
        states.assign(e->particles, e->particles + 40);
        auto* quads = static_cast<const GfxColouredVertex*>(
            GfxLockVertexBuffer(e->vertexBuffer, 0, 40 * 4 * sizeof(GfxColouredVertex), GFX_LOCK_READONLY));
        std::vector<GfxColouredVertex> corners(quads, quads + 40 * 4);
        GfxUnlockVertexBuffer(e->vertexBuffer);
        FreeEmitters(&list);
        DestroyEmitterPool();
        return std::make_tuple(states, visible, corners);
    };
    auto [pooledStates, pooledVisible, pooledCorners] = run(true);
    auto [ownStates, ownVisible, ownCorners] = run(false);
    EXPECT_EQ(pooledVisible, ownVisible);
    // Makes sure that there was something to compare, as two empty runs would also agree.
    EXPECT_GT(ownVisible.back(), 5u);
    for (size_t i = 0; i < ownStates.size(); i++) {
        SCOPED_TRACE(i);
        const Particle &a = pooledStates[i], &b = ownStates[i];
        // The values are compared exactly: the same random numbers and the same steps must give
        // the same results wherever the particles are stored.
        EXPECT_EQ(a.position.x, b.position.x);
        EXPECT_EQ(a.position.y, b.position.y);
        EXPECT_EQ(a.lifeLeft, b.lifeLeft);
        EXPECT_EQ(a.dead, b.dead);
        EXPECT_EQ(a.spawned, b.spawned);
        EXPECT_EQ(a.hidden, b.hidden);
    }
    for (size_t i = 0; i < ownCorners.size(); i++) {
        // Four corners belong to one particle, so corner i is part of particle i / 4. For a dead
        // one the buffer may still hold what was there before.
        if (ownStates[i / 4].dead) continue;  // the quads of dead particles are not drawn
        EXPECT_EQ(pooledCorners[i].x, ownCorners[i].x) << i;
        EXPECT_EQ(pooledCorners[i].colour, ownCorners[i].colour) << i;
        EXPECT_EQ(pooledCorners[i].u, ownCorners[i].u) << i;
        EXPECT_EQ(pooledCorners[i].v, ownCorners[i].v) << i;
    }
}

TEST_F(ParticlesTest, PooledEmittersDrawAgainAfterTheirBuffersAreMadeAgainForAReset)
{
    ASSERT_TRUE(CreateEmitterPool(device));
    GfxSetTransform(device, GFX_PROJECTION, MatPerspectiveFovLH(0.785f, 4.0f / 3, 1, 1000));
    GfxSetTransform(device, GFX_VIEW, MatLookAtLH({0, 0, -100}, {0, 0, 0}, {0, 1, 0}));
    GfxTexture* red = HalfRedTexture(device);
    // One big still quad in the middle.
    int id = AddEmitter(&list, {.capacity = 1, .lifeSpan = 1000, .duration = 10, .startSize = 15,
                                .texture = red, .device = device, .additive = true});
    Emitter* e = FindEmitter(&list, id);
    ASSERT_NE(e->slot, nullptr);
    e->particles[0].lifeLeft = 100;
    e->particles[0].velocity = {0, 0, 0};
    // Updates without moving time on, so the corners are written again each time, then draws and
    // counts the pixels where the red was added to the background.
    auto reddened = [&] {
        UpdateEmitters(&list, 0);
        GfxClear(device, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF204080u, 1);
        GfxBeginScene(device);
        DrawEmitters(&list);
        GfxEndScene(device);
        int n = 0;
        for (uint32_t p : ReadGfxPicture(gfx, nullptr)) n += ColoursNear(p, 0xFFA04080u, 3);
        return n;
    };
    int before = reddened();
    EXPECT_GT(before, 500);

    // The reset sequence: nothing dynamic is left alive while the device resets.
    ReleaseEmitterPoolBuffers();
    // This must be 0 before the reset below, since the pool's buffers do not survive one.
    EXPECT_EQ(GfxCountResetSensitiveObjects(device), 0);
    EXPECT_EQ(reddened(), 0);  // updated and drawn meanwhile: harmless, and it stays
    EXPECT_EQ(FindEmitter(&list, id), e);
    // A new effect meanwhile makes its own buffers rather than wait.
    int meanwhile = AddEmitter(&list, Sparks(device));
    // The pool has slots left but no buffers behind them, so it must not hand one out now. The
    // reset then succeeds with this emitter still alive, so buffers of its own do not stand in its
    // way.
    EXPECT_EQ(FindEmitter(&list, meanwhile)->slot, nullptr);
    GfxPresentParams params = {gfx.width, gfx.height, true, 0, false};
    ASSERT_EQ(GfxReset(device, params), GFX_OK);
    // States, projection and view are set again after the reset, so that the later picture is
    // drawn under the same conditions as the first and the pixel counts can be compared.
    GfxApplyFrameDefaults(device);
    GfxSetTransform(device, GFX_PROJECTION, MatPerspectiveFovLH(0.785f, 4.0f / 3, 1, 1000));
    GfxSetTransform(device, GFX_VIEW, MatLookAtLH({0, 0, -100}, {0, 0, 0}, {0, 1, 0}));
    // The pool's buffers can be made again only once the reset is done. The emitter has kept its
    // slot and its particles, and the next update fills the new buffers from them.
    ASSERT_TRUE(RecreateEmitterPoolBuffers());
    EXPECT_GT(GfxCountResetSensitiveObjects(device), 0);
    EXPECT_EQ(reddened(), before);
    int after = AddEmitter(&list, Sparks(device));
    EXPECT_NE(FindEmitter(&list, after)->slot, nullptr);
    GfxReleaseTexture(red);
}

}  // namespace
