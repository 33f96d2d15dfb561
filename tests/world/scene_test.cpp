/*
 * Tests how a level's scene is read, sorted into draw lists, run and torn down. Most cases write
 * small models, textures, a level table and encoded scene files into a temporary folder, then call
 * ParseScene directly or go through LoadLevel, and read the resulting linked lists back as names.
 * The table has to be loaded before LoadLevel can find a level. Hooks, path buffers, the progress
 * bar and the caches are globals, so the fixtures put them back between cases. The last cases run
 * on the built game's own data and skip themselves when a scene file is not there.
 */
#include "world/scene.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "lib/dds_writer.h"
#include "lib/mdl_writer.h"
#include "lib/scene_writer.h"
#include "platform/game_path.h"
#include "platform/gfx.h"
#include "platform/plain_text.h"
#include "platform/system.h"
#include "support/fake_clock.h"
#include "support/gfx_fixture.h"
#include "support/test_support.h"
#include "support/world_reset.h"
#include "world/asset_store.h"
#include "world/level_table.h"
#include "world/loading_screen.h"
#include "world/model_file.h"
#include "world/paths.h"

namespace {

// Game paths use backslashes, the folders written by these tests use forward slashes. Only the
// separators change: the case of the letters stays, and no folder is put in front.
std::string RealPath(std::string gamePath)
{
    for (char& c : gamePath)
        if (c == '\\') c = '/';
    return gamePath;
}

// A small mesh of the given stored type: one triangle, frames of it.
MdlFile Mesh(int32_t type, int frames = 1)
{
    MdlFile f;
    f.type = type;
    // All frames hold the same triangle, so a case can ask for a frame count without the shape
    // depending on which frame is shown.
    for (int k = 0; k < frames; ++k)
        f.frames.push_back({{0, 0, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 1, 0}, {0, 1, 0, 0, 0, -1, 0, 1}});
    f.indices = {0, 1, 2};
    return f;
}

MdlFile PathFile()
{
    MdlFile f;
    f.body = MdlBody::Path;
    f.type = kMdlPathType;
    for (int i = 0; i < 5; ++i) f.points.push_back({float(i * 50), 40, float(i * 20)});
    return f;
}

// Each object gets one key, because the scene writer refuses objects without any. The z given here
// becomes the depth by which the blended list is sorted.
SceneObjectRecord Object(const std::string& name, const std::string& model, const std::string& texture = "",
                         float z = 0)
{
    SceneObjectRecord o;
    o.name = name;
    o.model = model;
    o.texture = texture;
    SceneKeyRecord key;
    key.position[2] = z;
    o.keys.push_back(key);
    return o;
}

// The names come out in link order, so comparing the result with a vector checks the order and the
// absence of extra entries, not just membership.
std::vector<std::string> Names(const SceneNodeList& list)
{
    std::vector<std::string> names;
    for (const SceneNode* n = list.first; n; n = n->next) names.push_back(n->object->name);
    return names;
}

// A scene links its objects directly, while a draw list links nodes that point at objects. One
// object can therefore be in the scene and in no draw list, as the border objects are.
std::vector<std::string> Names(const Scene& scene)
{
    std::vector<std::string> names;
    for (const SceneObject* o = scene.first; o; o = o->next) names.push_back(o->name);
    return names;
}

// The links of a list run the same way forwards and backwards.
bool ListIsConsistent(const SceneNodeList& list)
{
    // Starting from null covers the ends as well: the first node must have no predecessor, and an
    // empty list passes only if its last pointer is null too.
    const SceneNode* prev = nullptr;
    for (const SceneNode* n = list.first; n; n = n->next) {
        if (n->prev != prev) return false;
        prev = n;
    }
    return list.last == prev;
}

// The values pile up over all parses of a case; only TearDown clears them. A case that compares
// the whole vector must therefore parse once before it looks.
std::vector<int> recordedProgress;
void RecordProgress(int progress, int) { recordedProgress.push_back(progress); }

// The fixtures do not reset the fish counters or the log. A case that reads one sets it back
// before its load.
int spawnedFish = 0;
std::vector<std::string> spawnLog;
void RecordFish(const char* model, const char* texture, const float bounds[6], float scale1, float scale2, int env)
{
    ++spawnedFish;
    char line[200];
    // The first and the last bound stand for the whole array, which shows that both ends of the
    // six values arrive in place.
    std::snprintf(line, sizeof line, "%s %s %g..%g %g %g %d", model, texture, bounds[0], bounds[5], scale1, scale2,
                  env);
    // Fish of one group give equal lines, which collapse into one, while the counter above still
    // counts each fish. Three of one kind followed by two of another give a count of 5 and a log
    // of two lines.
    if (spawnLog.empty() || spawnLog.back() != line) spawnLog.push_back(line);
}
int countResets = 0;
void RecordCountsReset() { ++countResets; }

// Each case runs in an install folder of its own, with a device for the models and
// textures it writes there.
struct SceneTest : ::testing::Test {
    TempWorkingFolder folder;
    GfxFixture gfx;
    // Members are destroyed in reverse order, so this one goes before the device fixture and the
    // folder. Moving it above them would let its destructor run after they are gone.
    WorldCachesEmptier emptier;
    Level level;

    void SetUp() override
    {
        ASSERT_TRUE(OpenGfxFixture(&gfx, 64, 64));
        // The asset store must have the device before a case loads its first model or texture.
        Assets.device = gfx.device;
        InitLevel(&level);
    }
    // Runs after failed cases too. The hooks must go back to null, or a later case that loads a
    // level would still call the recorders of this one.
    void TearDown() override
    {
        DestroyLevel(&level);
        FreeLevelTable();
        ResetPaths();
        SpawnLevelFish = nullptr;
        ResetLevelCounts = nullptr;
        loadingBar.progress = 0;
        recordedProgress.clear();
    }
    // The path is given without its extension, as scene records name models. A failed assertion in
    // this helper returns from the helper only; the case itself goes on and fails again where it
    // misses the model.
    void Model(const std::string& gamePath, const MdlFile& file)
    {
        std::string path = folder.dir.File(RealPath(gamePath) + ".mdl");
        MakeFolders(path.substr(0, path.rfind('/')));
        ASSERT_TRUE(WriteMdlFile(path, file)) << gamePath;
    }
    // Writes 4 by 4 pixels of a single colour, 16 values in all. The name is relative to the
    // Textures folder, whatever folder a scene record puts in front of it.
    void Texture(const std::string& name, uint32_t argb)
    {
        MakeFolders(folder.dir.File("Textures"));
        ASSERT_TRUE(WriteDdsFile(folder.dir.File("Textures/" + name), std::vector<uint32_t>(16, argb), 4, 4,
                                 DDS_WRITE_ARGB8888, false));
    }
    void SceneFile(const std::string& gamePath, const std::vector<SceneObjectRecord>& objects)
    {
        std::vector<uint8_t> bytes = EncodeScene(objects);
        ASSERT_FALSE(bytes.empty());
        WriteBinaryFile(folder.dir.File(RealPath(gamePath)), bytes);
    }
    // Replaces the table file and loads it at once. The scene files it names may be written later,
    // since they are opened only when LoadLevel asks for that level.
    void Table(const std::string& levels)
    {
        WriteTextFile(folder.dir.File("Data/levels.xml"), "<?xml version=\"1.0\"?>\n<LEVELS>\n" + levels + "</LEVELS>\n");
        ASSERT_TRUE(LoadLevelTable());
    }
    // The number n is the level whose folders are searched for models. Scenes parsed here belong
    // to the case, which has to free them, as TearDown destroys only the fixture's level.
    bool Parse(const std::vector<uint8_t>& bytes, Scene* scene, int n = 1)
    {
        // An exactly sized copy, so a read past the end is a read past the allocation.
        std::vector<uint8_t> exact(bytes);
        return ParseScene(scene, exact.data(), exact.size(), n, RecordProgress);
    }
    void ExpectEmpty(const Level& l)
    {
        EXPECT_EQ(l.sceneRef, nullptr);
        EXPECT_EQ(l.scene.first, nullptr);
        EXPECT_EQ(l.scene.last, nullptr);
        EXPECT_EQ(l.opaque.first, nullptr);
        EXPECT_EQ(l.blended.first, nullptr);
        EXPECT_EQ(l.levelNumber, 0);
    }
};

}  // namespace

TEST_F(SceneTest, AnObjectStartsAtItsFirstKeyWithItsModelPlacedAndItsTexture)
{
    MdlFile rock = Mesh(0, 5);
    // The object names a texture of its own, and that one must win over the texture named in the
    // model.
    rock.texture = "ignored.dds";
    rock.transform.scale[0] = 2;
    rock.transform.position[1] = 10;  // the model's own origin, undone by the offset
    Model("Models\\Common\\Rock", rock);
    Texture("stone.dds", 0xFF808080);
    SceneObjectRecord o = Object("Turtle7", "Rock", "Levels\\stone.tga");
    o.tag = "Env";
    o.placement.position[0] = 30;
    o.placement.scale[1] = 3;  // stored second: the matrix scales z by it
    o.keys.clear();
    // The x position equals the key's time, so an object started at the wrong key would show it as
    // an x of 40 or 90 instead of 0.
    for (uint32_t t : {0u, 40u, 90u}) {
        SceneKeyRecord key;
        key.time = t;
        key.position[0] = float(t);
        key.position[2] = 7;
        o.keys.push_back(key);
    }
    // The model's animation starts at a random frame, so that copies do not move in step.
    SeedGameRandom(11);
    // Seeding again with the same number makes the loader repeat this draw. The exact comparison
    // below holds only while the start frame is the first random number the parse takes; another
    // draw before it would break this case.
    const float startFrame = GameRandomUnit() * 5;
    SeedGameRandom(11);
    Scene scene{};
    ASSERT_TRUE(Parse(EncodeScene({o}), &scene));
    ASSERT_NE(scene.first, nullptr);
    const SceneObject& s = *scene.first;
    EXPECT_EQ(scene.storedCount, 1u);
    EXPECT_STREQ(s.name, "Turtle7");
    EXPECT_STREQ(s.tag, "Env");
    EXPECT_STREQ(s.modelName, "Rock");
    EXPECT_STREQ(s.textureName, "Levels\\stone.tga");
    // The record says Levels\stone.tga, yet the texture is the one loaded as stone.dds: the folder
    // is dropped and the extension replaced, while the stored name stays as written.
    EXPECT_EQ(s.texture, LoadTexture("stone.dds"));
    EXPECT_NE(s.texture, nullptr);
    ASSERT_NE(s.model, nullptr);
    EXPECT_STREQ(s.model->cacheKey, "Models\\Common\\Rock");
    EXPECT_EQ(s.keyCount, 3u);
    EXPECT_EQ(s.lastKeyTime, 90u);
    EXPECT_EQ(s.keys[1].time, 40u);
    EXPECT_EQ(s.speed, 10);
    EXPECT_EQ(s.keyTime, 0.0f);
    EXPECT_EQ(s.modelFrame, startFrame);
    EXPECT_EQ(s.flarePhase, 0.0f);

    // Placement: z scaled by the second stored value, moved to x 30.
    EXPECT_FLOAT_EQ(s.placementMatrix.m[2][2], 3);
    EXPECT_FLOAT_EQ(s.placementMatrix.m[3][0], 30);
    // The model's local matrix and its inverse, and the offset that undoes the model's
    // own placement before the object's.
    EXPECT_FLOAT_EQ(s.model->localMatrix.m[0][0], 2);
    EXPECT_FLOAT_EQ(s.model->localMatrix.m[3][1], 10);
    // The offset is the inverse of the local matrix followed by the placement, so multiplying by
    // the local matrix first must give the placement back. The model's scale of 2 and its lift of
    // 10 cancel out; the tolerance allows for rounding in the inverse.
    Mat4 back = MatMultiply(s.model->localMatrix, s.offsetMatrix);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(back.m[r][c], s.placementMatrix.m[r][c], 1e-5f) << r << c;
    // The first key, at time 0, as both the key and the world matrix.
    EXPECT_FLOAT_EQ(s.keyMatrix.m[3][0], 0);
    EXPECT_FLOAT_EQ(s.keyMatrix.m[3][2], 7);
    // A comparison of bytes: after loading, the world matrix has to be an exact copy of the key
    // matrix, with neither placement nor offset multiplied in.
    EXPECT_EQ(std::memcmp(&s.worldMatrix, &s.keyMatrix, sizeof(Mat4)), 0);
    FreeScene(&scene);
    EXPECT_EQ(scene.first, nullptr);
}

TEST_F(SceneTest, TheLoadingBarPassesItsStepsAndAMissingModelDropsOnlyItsObject)
{
    Model("Models\\Common\\Rock", Mesh(0));
    Scene scene{};
    ASSERT_TRUE(Parse(EncodeScene({Object("a", "Rock"), Object("b", "NowhereToBeFound"), Object("c", "Rock")}),
                      &scene));
    // The steps fit the span from 8 to 99 cut into thirds: 8 + 91/3 is 38.3, 8 + 182/3 is 68.7,
    // and the last is 99. The dropped object takes its step like the others, so the bar still
    // reaches the end.
    EXPECT_EQ(recordedProgress, (std::vector<int>{38, 69, 99}));
    EXPECT_EQ(scene.storedCount, 3u);
    EXPECT_EQ(Names(scene), (std::vector<std::string>{"a", "c"}));
    FreeScene(&scene);

    // Through the level load: 8 before the file is opened, 99 after the last object.
    Table("<LEVEL Filename=\"three.a\">3</LEVEL>\n<LEVEL Filename=\"absent.a\">4</LEVEL>\n");
    SceneFile("Levels\\three.a", {Object("a", "Rock"), Object("b", "NowhereToBeFound"), Object("c", "Rock")});
    ASSERT_TRUE(LoadLevel(&level, 3));
    EXPECT_EQ(loadingBar.progress, 99);
    EXPECT_EQ(Names(level.scene), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(LoadLevel(&level, 4));
    // Level 4 is in the table but its file is absent, so the bar stops at the value set before
    // opening.
    EXPECT_EQ(loadingBar.progress, 8);
}

TEST_F(SceneTest, DrawListsSortOpaqueFromBlendedSkipBordersAndGroupTextures)
{
    // Stored types 0 and 2 end up in the opaque list and type 1 in the blended one.
    Model("Models\\Common\\Solid", Mesh(0));
    Model("Models\\Common\\Solid2", Mesh(2));
    Model("Models\\Common\\Glass", Mesh(1));
    Model("Models\\Common\\Shadow", Mesh(0));  // the name adds bit 4: blended
    Model("Models\\Common\\Marker", [] {
        MdlFile f;
        f.body = MdlBody::None;
        f.type = kMdlPathType;
        return f;
    }());
    Texture("a.dds", 0xFFFF0000);
    Texture("b.dds", 0xFF00FF00);
    Texture("c.dds", 0xFF0000FF);
    Table("<LEVEL Filename=\"lists.a\">2</LEVEL>\n");
    // The border test looks at the start of the name and minds the case: Border01 and BorderLeft
    // are left out of the draw lists, border01 is drawn. The textures are mixed on purpose, so
    // that grouping has something to move.
    SceneFile("Levels\\lists.a",
              {Object("rockA1", "Solid", "a.dds"), Object("Border01", "Solid", "a.dds"),
               Object("rockB1", "Solid2", "b.dds"), Object("border01", "Solid", "a.dds"),
               Object("marker", "Marker"), Object("rockC", "Solid", "c.dds"), Object("rockB2", "Solid", "b.dds"),
               Object("shadow", "Shadow"), Object("BorderLeft", "Glass"), Object("glass", "Glass", "a.dds")});
    ASSERT_TRUE(LoadLevel(&level, 2));
    EXPECT_EQ(level.levelNumber, 2);
    EXPECT_EQ(level.sceneRef, &level.scene);
    // Borders stay in the scene; markers never enter it.
    EXPECT_EQ(Names(level.scene),
              (std::vector<std::string>{"rockA1", "Border01", "rockB1", "border01", "rockC", "rockB2", "shadow",
                                        "BorderLeft", "glass"}));
    // Groups stand in the order in which their textures first appear, and members keep file order.
    // border01 moves up to rockA1 for a.dds, and rockB2 moves up to rockB1 for b.dds although
    // their models differ.
    EXPECT_EQ(Names(level.opaque), (std::vector<std::string>{"rockA1", "border01", "rockB1", "rockB2", "rockC"}));
    // Both objects lie at z 0, so the depth sort leaves them in their order.
    EXPECT_EQ(Names(level.blended), (std::vector<std::string>{"shadow", "glass"}));
    EXPECT_TRUE(ListIsConsistent(level.opaque));
    EXPECT_TRUE(ListIsConsistent(level.blended));
}

TEST_F(SceneTest, BlendedObjectsRunFarToNearAndEqualDepthsKeepTheirOrder)
{
    Model("Models\\Common\\Glass", Mesh(1));
    Texture("w.dds", 0x80FFFFFF);
    Table("<LEVEL Filename=\"depth.a\">2</LEVEL>\n<LEVEL Filename=\"more.a\">3</LEVEL>\n");
    SceneFile("Levels\\depth.a", {Object("near", "Glass", "w.dds", 5), Object("farFirst", "Glass", "w.dds", 50),
                                  Object("farSecond", "Glass", "w.dds", 50)});
    ASSERT_TRUE(LoadLevel(&level, 2));
    EXPECT_EQ(Names(level.blended), (std::vector<std::string>{"farFirst", "farSecond", "near"}));

    // Depth wins over texture grouping; equal depths keep the grouped order.
    Texture("x.dds", 0x80FF0000);
    // Grouped by texture the objects run w20, w-5, w300, x90, x20. Sorted by falling z they become
    // w300, x90, w20, x20, w-5, where the two at depth 20 keep their order.
    SceneFile("Levels\\more.a", {Object("w20", "Glass", "w.dds", 20), Object("x90", "Glass", "x.dds", 90),
                                 Object("w-5", "Glass", "w.dds", -5), Object("x20", "Glass", "x.dds", 20),
                                 Object("w300", "Glass", "w.dds", 300)});
    ASSERT_TRUE(LoadLevel(&level, 3));
    EXPECT_EQ(Names(level.blended), (std::vector<std::string>{"w300", "x90", "w20", "x20", "w-5"}));
    EXPECT_TRUE(ListIsConsistent(level.blended));
}

TEST_F(SceneTest, LevelsAbove80ReadTheirOwnSceneButSearchModelsOfLevelNMinus80)
{
    // The texture name in each model tells which folder it was loaded from. Level 85 looks where
    // level 85 - 80 = 5 does, so the models in its own folder and in the common one must both
    // lose.
    MdlFile five = Mesh(0), own = Mesh(0), common = Mesh(0);
    five.texture = "five";
    own.texture = "eighty-five";
    common.texture = "common";
    Model("Models\\E1\\L05\\Weed", five);
    Model("Models\\E9\\L85\\Weed", own);
    Model("Models\\Common\\Weed", common);
    Table("<LEVEL Filename=\"five.a\">5</LEVEL>\n<LEVEL Filename=\"menu.a\">85</LEVEL>\n");
    SceneFile("Levels\\five.a", {Object("weed", "Weed")});
    SceneFile("Levels\\menu.a", {Object("weed85", "Weed")});
    ASSERT_TRUE(LoadLevel(&level, 85));
    // Only the model search uses the lowered number; the level goes on calling itself 85.
    EXPECT_EQ(level.levelNumber, 85);
    ASSERT_NE(level.scene.first, nullptr);
    EXPECT_STREQ(level.scene.first->name, "weed85");
    EXPECT_STREQ(level.scene.first->model->textureName, "five");
    EXPECT_STREQ(level.scene.first->model->cacheKey, "Models\\E1\\L05\\Weed");
    // Level 0 (a scene that is no level) searches the common folder only.
    Scene scene{};
    std::vector<uint8_t> bytes = EncodeScene({Object("weed", "Weed")});
    // The progress callback may be null for a scene that is read without a loading bar.
    ASSERT_TRUE(ParseScene(&scene, bytes.data(), bytes.size(), 0, nullptr));
    ASSERT_NE(scene.first, nullptr);
    EXPECT_STREQ(scene.first->model->textureName, "common");
    FreeScene(&scene);
}

TEST_F(SceneTest, PathObjectsFillThePathBuffersAndNeverEnterTheScene)
{
    // The path model lies under Levels, in the chapter's folder, and not under Models like the
    // meshes.
    Model("Levels\\E1\\Path1", PathFile());
    Model("Models\\Common\\Rock", Mesh(0));
    Table("<LEVEL Filename=\"paths.a\">1</LEVEL>\n");
    SceneFile("Levels\\paths.a", {Object("Path1", "Path1"), Object("rock", "Rock")});
    ASSERT_TRUE(LoadLevel(&level, 1));
    EXPECT_EQ(Names(level.scene), (std::vector<std::string>{"rock"}));
    EXPECT_EQ(PathFileCount, 1);
    // The buffer holds the five stored points and the tail points that loading adds behind them.
    EXPECT_EQ(PathBuffers[0].count, 5 + PathTailPoints);
    // Each of the four stored steps covers 50 in x and 20 in z, about 53.9 long, so the stored
    // points alone make up about 215.
    EXPECT_GT(PathBuffers[0].totalLength, 200.0f);
}

// Every way a level can fail leaves it empty and forgets the paths of the level before.
TEST_F(SceneTest, AFailedLoadLeavesNoSceneNoListsAndNoPaths)
{
    Model("Levels\\E1\\Path1", PathFile());
    Model("Models\\Common\\Rock", Mesh(0));
    Table("<LEVEL Filename=\"good.a\">1</LEVEL>\n<LEVEL Filename=\"absent.a\">2</LEVEL>\n"
          "<LEVEL Filename=\"magic.a\">3</LEVEL>\n<LEVEL Filename=\"late.a\">4</LEVEL>\n"
          "<LEVEL Filename=\"nopath.a\">5</LEVEL>\n");
    std::vector<SceneObjectRecord> good = {Object("Path1", "Path1"), Object("rock", "Rock")};
    SceneFile("Levels\\good.a", good);
    std::vector<uint8_t> bytes = EncodeScene(good);
    // One flipped bit in the first four bytes, the file's magic number, is enough to have it
    // refused.
    bytes[0] ^= 1;
    WriteBinaryFile(folder.dir.File("Levels/magic.a"), bytes);
    // The path is read, then the second object's record is cut short.
    bytes = EncodeScene(good);
    // Only the end of the last record is missing, so the failure comes after the path object has
    // already filled its buffer, and that has to be undone.
    bytes.resize(bytes.size() - 3);
    WriteBinaryFile(folder.dir.File("Levels/late.a"), bytes);
    SceneFile("Levels\\nopath.a", {Object("rock", "Rock")});

    // Levels 0 and 9 are not in the table, 2 has no file, 3 has a wrong magic number and 4 is cut
    // short. Level 5 loads, but has no path object, so a successful load must forget the old path
    // as well.
    struct Case {
        int level;
        bool loads;
    } cases[] = {{0, false}, {2, false}, {3, false}, {4, false}, {9, false}, {5, true}};
    for (const Case& c : cases) {
        // Level 1 is loaded again before each case so that there is a path and a scene to clear;
        // without it the zeros below would prove nothing.
        ASSERT_TRUE(LoadLevel(&level, 1));
        ASSERT_EQ(PathBuffers[0].count, 5 + PathTailPoints);
        EXPECT_EQ(LoadLevel(&level, c.level), c.loads) << c.level;
        if (!c.loads) ExpectEmpty(level);
        EXPECT_EQ(PathFileCount, 0) << c.level;
        EXPECT_EQ(PathBuffers[0].count, 0) << c.level;
        EXPECT_EQ(PathBuffers[0].totalLength, 0.0f) << c.level;
        EXPECT_EQ(PathBuffers[1].count, 0) << c.level;
    }
}

TEST_F(SceneTest, TruncatedAndCorruptFilesAreRefusedAndLeaveTheSceneEmpty)
{
    Model("Models\\Common\\Rock", Mesh(0));
    SceneObjectRecord keyed = Object("keyed", "Rock");
    keyed.keys.push_back(keyed.keys[0]);
    keyed.keys.back().time = 30;
    const std::vector<uint8_t> whole = EncodeScene({Object("first", "Rock"), keyed});
    // The header is 8 bytes, the magic number and the object count, and the first record has a
    // single key.
    const size_t second = 8 + SceneObjectFixedBytes + SceneKeyBytes;  // where the second record starts
    Scene scene{};
    ASSERT_TRUE(Parse(whole, &scene));
    ASSERT_EQ(Names(scene), (std::vector<std::string>{"first", "keyed"}));

    // Every cut of the file is refused, whatever it cuts through.
    for (size_t size = 0; size < whole.size(); ++size) {
        // The scene is filled before each cut. A null list afterwards then shows that a refused
        // parse also removes what the scene held before, at every size from 0 to one byte short of
        // the whole.
        ASSERT_TRUE(Parse(whole, &scene));
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + size);
        EXPECT_FALSE(Parse(cut, &scene)) << size;
        EXPECT_EQ(scene.first, nullptr) << size;
    }

    // Writes the value with its lowest byte first, as the file stores it: 3 becomes 03 00 00 00.
    auto withU32 = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = whole;
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    // Fills the whole field, leaving no terminator inside it. A reader that trusted the text to
    // end would run on into the next field.
    auto unterminated = [&](size_t at, size_t field) {
        std::vector<uint8_t> b = whole;
        std::memset(&b[at], 'x', field);
        return b;
    };
    // The broken key counts and names are in the second record, so the first object has already
    // been built when the parse fails and must be released again. The offsets follow the record:
    // three names of 64 bytes, a texture name of 260, and the key count at 496.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"magic", withU32(0, 0x02229223)},
        {"one object more than stored", withU32(4, 3)},
        {"a count no file can hold", withU32(4, 0xFFFFFFFF)},
        {"a key more than stored", withU32(second + 496, 3)},
        {"a key count no file can hold", withU32(second + 496, 0x0FFFFFFF)},
        {"name", unterminated(second, 64)},
        {"tag", unterminated(second + 64, 64)},
        {"model name", unterminated(second + 128, 64)},
        {"texture name", unterminated(second + 192, 260)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Parse(whole, &scene));
        EXPECT_FALSE(Parse(c.bytes, &scene)) << c.what;
        EXPECT_EQ(scene.first, nullptr) << c.what;
        EXPECT_EQ(scene.last, nullptr) << c.what;
    }

    // A name that fills its field up to the terminator is whole.
    SceneObjectRecord longName = Object(std::string(63, 'n'), "Rock", std::string(259, 't'));
    // There is no texture file of that long name, and the object loads all the same. A missing
    // texture, unlike a missing model, does not drop it.
    ASSERT_TRUE(Parse(EncodeScene({longName}), &scene));
    ASSERT_NE(scene.first, nullptr);
    EXPECT_EQ(std::strlen(scene.first->name), 63u);
    FreeScene(&scene);
}

TEST_F(SceneTest, AnObjectWithoutKeysIsDroppedAndTheNextOneStillLoads)
{
    Model("Models\\Common\\Rock", Mesh(0));
    // The writer refuses keyless objects: cut the only key of the first record out.
    std::vector<uint8_t> bytes = EncodeScene({Object("keyless", "Rock"), Object("after", "Rock")});
    const size_t keyCountAt = 8 + 496;
    // The keys follow the four bytes of the key count directly. Taking out exactly one key and
    // zeroing the count keeps the next record where the parser expects it.
    bytes.erase(bytes.begin() + keyCountAt + 4, bytes.begin() + keyCountAt + 4 + SceneKeyBytes);
    for (int i = 0; i < 4; ++i) bytes[keyCountAt + i] = 0;
    Scene scene{};
    ASSERT_TRUE(Parse(bytes, &scene));
    // The stored count is the one from the file's header, so it still includes the dropped object.
    EXPECT_EQ(scene.storedCount, 2u);
    EXPECT_EQ(Names(scene), (std::vector<std::string>{"after"}));
    FreeScene(&scene);
}

TEST_F(SceneTest, TheLoadSpawnsEveryFishOfTheLevelAndResetsTheLevelCounts)
{
    Model("Models\\Common\\Rock", Mesh(0));
    Table("<LEVEL Filename=\"fish.a\" Env=\"3\">7"
          "<FISH Model=\"Reef\" Texture=\"reef.dds\" Num=\"3\" Scale1=\"50\" Bounds=\"-100 0 0 100 50 200\"/>"
          "<FISH Model=\"Shrimp\" Texture=\"shrimp.dds\" Num=\"0\" Scale1=\"80\" Bounds=\"0 0 0 1 1 1\"/>"
          "<FISH InBubble=\"1\" Model=\"Tiny\" Texture=\"tiny.dds\" Num=\"2\" Scale1=\"40\" Scale2=\"60\"/>"
          "</LEVEL>\n");
    SceneFile("Levels\\fish.a", {Object("rock", "Rock")});
    SpawnLevelFish = RecordFish;
    ResetLevelCounts = RecordCountsReset;
    spawnedFish = 0;
    countResets = 0;
    spawnLog.clear();
    ASSERT_TRUE(LoadLevel(&level, 7));
    EXPECT_EQ(countResets, 1);
    EXPECT_EQ(spawnedFish, 5);
    // Scales are stored in percent, 50 becoming 0.5, and a group without Scale2 uses Scale1 for
    // both. The group with Num 0 leaves no line, the one without bounds gets zeros, and the
    // closing 3 is the level's Env value.
    EXPECT_EQ(spawnLog, (std::vector<std::string>{"Reef reef.dds -100..200 0.5 0.5 3", "Tiny tiny.dds 0..0 0.4 0.6 3"}));
    // A level that is not in the table spawns nothing.
    EXPECT_FALSE(LoadLevel(&level, 8));
    EXPECT_EQ(spawnedFish, 5);
}

TEST_F(SceneTest, AFishGroupOfMoreFishThanThePoolHoldsIsClamped)
{
    Model("Models\\Common\\Rock", Mesh(0));
    Table("<LEVEL Filename=\"fish.a\">7"
          "<FISH Model=\"Reef\" Texture=\"reef.dds\" Num=\"2000000000\" Scale1=\"50\" Bounds=\"0 0 0 1 1 1\"/>"
          "<FISH Model=\"Shrimp\" Texture=\"shrimp.dds\" Num=\"-5\" Scale1=\"50\" Bounds=\"0 0 0 1 1 1\"/>"
          "</LEVEL>\n");
    SceneFile("Levels\\fish.a", {Object("rock", "Rock")});
    SpawnLevelFish = RecordFish;
    spawnedFish = 0;
    ASSERT_TRUE(LoadLevel(&level, 7));
    // The total is exactly one full group: the huge count is cut to the limit, and the count of -5
    // adds nothing.
    EXPECT_EQ(spawnedFish, MaxFishPerGroup);
}

TEST_F(SceneTest, TheCausticLightStepsAfter50MillisecondsAndWrapsAt32)
{
    FakeClock clock;
    // SetUp initialised the level before the fake clock existed, so its last step has to be taken
    // again from this clock.
    InitLevel(&level);  // its last step: now
    // The frame time passed in has no part in the caustic steps; they follow the clock alone.
    UpdateLevel(&level, gfx.device, 0.02f);  // no scene: only the caustic clock runs
    EXPECT_EQ(level.causticFrame, 0);
    clock.Advance(50);
    UpdateLevel(&level, gfx.device, 0.02f);
    EXPECT_EQ(level.causticFrame, 0) << "50 ms is not more than 50";
    clock.Advance(1);
    UpdateLevel(&level, gfx.device, 0.02f);
    EXPECT_EQ(level.causticFrame, 1);
    EXPECT_EQ(level.lastCausticStep, clock.ticks);
    // Counted from the step, not from the clock's last reading; one step per update
    // however long the frame was.
    clock.Advance(30);
    // 30 ms after the step is too early, but the next update stands at 60 ms and steps. Measured
    // from the previous update it would be 30 ms both times, and the light would never move on.
    UpdateLevel(&level, gfx.device, 0.02f);
    clock.Advance(30);
    UpdateLevel(&level, gfx.device, 0.02f);
    EXPECT_EQ(level.causticFrame, 2);
    level.causticFrame = 31;
    // Far more than 50 ms pass, yet the frame goes from 31 to 32 and so to 0, a single step, with
    // no catching up.
    clock.Advance(5000);
    UpdateLevel(&level, gfx.device, 0.02f);
    EXPECT_EQ(level.causticFrame, 0);
}

TEST_F(SceneTest, DestroyingALevelEmptiesItAndALevelCanBeLoadedAgain)
{
    Model("Models\\Common\\Rock", Mesh(0));
    Model("Models\\Common\\Glass", Mesh(1));
    Table("<LEVEL Filename=\"one.a\">1</LEVEL>\n<LEVEL Filename=\"two.a\">2</LEVEL>\n");
    SceneFile("Levels\\one.a", {Object("rock", "Rock"), Object("glass", "Glass")});
    SceneFile("Levels\\two.a", {Object("glass2", "Glass")});
    ASSERT_TRUE(LoadLevel(&level, 1));
    level.causticFrame = 12;
    // A second load needs no DestroyLevel before it; it must itself clear the old scene and lists.
    // The opaque list ends up empty because the new scene has nothing for it.
    ASSERT_TRUE(LoadLevel(&level, 2));
    EXPECT_EQ(Names(level.scene), (std::vector<std::string>{"glass2"}));
    EXPECT_EQ(level.opaque.first, nullptr);
    EXPECT_EQ(Names(level.blended), (std::vector<std::string>{"glass2"}));
    EXPECT_EQ(level.causticFrame, 12);  // the caustic light runs on across loads
    // TearDown destroys the level once more, so destroying an already empty level has to work.
    DestroyLevel(&level);
    ExpectEmpty(level);
    EXPECT_FLOAT_EQ(level.shadowWidth, 1000);
}

namespace {

// The built game's own folder, level table and scenes.
struct GameLevelTest : ::testing::Test {
    char oldCwd[4096];
    GfxFixture gfx;
    Level level;
    void SetUp() override
    {
        ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
        // Game files are found relative to the working folder, so the case moves into the built
        // game and TearDown moves back. Other tests in the same process depend on that return.
        ASSERT_EQ(chdir(GAME_DIR), 0);
        ASSERT_TRUE(OpenGfxFixture(&gfx, 64, 64));
        Assets.device = gfx.device;
        InitLevel(&level);
    }
    void TearDown() override
    {
        DestroyLevel(&level);
        FreeLevelTable();
        ResetPaths();
        SpawnLevelFish = nullptr;
        loadingBar.progress = 0;
        // The device fixture is a member and is destroyed after this function, so the cached
        // models and textures are released while it still exists.
        EmptyWorldCaches();
        ASSERT_EQ(chdir(oldCwd), 0);
    }
};

bool HasObject(const SceneNodeList& list, const char* name)
{
    for (const SceneNode* n = list.first; n; n = n->next)
        if (std::strcmp(n->object->name, name) == 0) return true;
    return false;
}

}  // namespace

TEST_F(GameLevelTest, TheFirstLevelLoadsWithItsPathFloorBackdropCrusherAndFish)
{
    if (!GameFileExists("Levels\\Level01.a")) GTEST_SKIP() << "the first level's scene is not built yet";
    ASSERT_TRUE(LoadLevelTable());
    LevelRecord record{};
    ASSERT_TRUE(FindLevel(1, &record));
    int wantFish = 0;
    // The expected number is summed from the level table itself, so editing the fish of the level
    // does not break this case.
    for (int g = 0; g < record.fishGroupCount; ++g) wantFish += record.fishGroups[g].count;
    SpawnLevelFish = RecordFish;
    spawnedFish = 0;

    ASSERT_TRUE(LoadLevel(&level, 1));
    EXPECT_EQ(level.levelNumber, 1);
    EXPECT_EQ(loadingBar.progress, 99);
    EXPECT_EQ(spawnedFish, wantFish);
    EXPECT_NE(level.particleTexture, nullptr);
    EXPECT_NE(level.explosionTexture, nullptr);
    ASSERT_GE(PathFileCount, 1);
    EXPECT_GT(PathBuffers[0].totalLength, 0.0f);
    EXPECT_TRUE(HasObject(level.opaque, "dno"));
    EXPECT_TRUE(HasObject(level.opaque, "Crusher_1"));
    // The backdrop may be in either list, since the type stored in its model decides that.
    EXPECT_TRUE(HasObject(level.opaque, "bg") || HasObject(level.blended, "bg"));
    bool env = false;
    for (const SceneNodeList* list : {&level.opaque, &level.blended}) {
        EXPECT_TRUE(ListIsConsistent(*list));
        for (const SceneNode* n = list->first; n; n = n->next) {
            EXPECT_NE(std::strncmp(n->object->name, "Border", 6), 0) << n->object->name;
            EXPECT_NE(n->object->model, nullptr);
            env = env || SameTextIgnoringCase(n->object->tag, "Env");
        }
    }
    EXPECT_TRUE(env) << "nothing receives the caustic light";
    // Element [3][2] is the z position. Each node must lie at least as far away as the next one,
    // and a list of no or one node passes without a comparison.
    for (const SceneNode* n = level.blended.first; n && n->next; n = n->next)
        EXPECT_GE(n->object->worldMatrix.m[3][2], n->next->object->worldMatrix.m[3][2]) << n->object->name;
}

TEST_F(GameLevelTest, TheMenuBackgroundSceneLoadsWithTheModelsOfTheFirstChapter)
{
    if (!GameFileExists("Levels\\Menu.a")) GTEST_SKIP() << "the menu scene is not built yet";
    ASSERT_TRUE(LoadLevelTable());
    // Level 81 is above 80, so its models come from the folders of level 81 - 80 = 1.
    ASSERT_TRUE(LoadLevel(&level, 81));
    EXPECT_EQ(level.levelNumber, 81);
    EXPECT_NE(level.scene.first, nullptr);
}

TEST_F(GameLevelTest, TheMapSceneReadsWholeFromTheCommonModels)
{
    if (!GameFileExists("Levels\\Mini.a")) GTEST_SKIP() << "the map's scene is not built yet";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadGameFile("Levels\\Mini.a", &bytes));
    Scene scene{};
    // Level 0 limits the model search to the common folder, which the cache keys below confirm.
    ASSERT_TRUE(ParseScene(&scene, bytes.data(), bytes.size(), 0, nullptr));
    uint32_t loaded = 0, checkPoints = 0;
    for (const SceneObject* o = scene.first; o; o = o->next) {
        ++loaded;
        checkPoints += std::strncmp(o->name, "CheckPoint", 10) == 0;
        EXPECT_EQ(std::strncmp(o->model->cacheKey, "Models\\Common\\", 14), 0) << o->name;
    }
    // The header's count and the linked objects agree only if none was dropped, be it for a
    // missing model, missing keys or being a path or marker.
    EXPECT_EQ(loaded, scene.storedCount) << "every object's model is found";
    EXPECT_GT(checkPoints, 0u);
    EXPECT_EQ(PathFileCount, 0);
    FreeScene(&scene);
}
