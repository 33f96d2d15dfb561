/*
 * These tests check the reading of model files, from raw bytes up to cached models. Mesh and Path
 * build small files in memory, the writer encodes them, and Parse hands the bytes to the parser,
 * often after a test has cut them short or overwritten one word. The later tests write files into
 * a temporary install folder and load them by game path, which also fills the global path buffers
 * and their count. The last test parses the models of the built install folder and looks for their
 * textures.
 */
#include "world/model_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "world/paths.h"
#include "platform/game_path.h"
#include "lib/mdl_writer.h"
#include "support/test_support.h"
#include "support/world_reset.h"
#include "world/asset_store.h"
#include "world/crusher.h"

namespace {

// Vertex v of frame k sits at (v, k, 0), so a position read back tells which frame and vertex it
// came from. The triangles alternate between 0, 1, 2 and 0, 2, 3, so the indices stay below the
// four vertices of a frame.
MdlFile Mesh(int frames, int triangles)
{
    MdlFile f;
    f.texture = "ball_red.dds";
    f.transform.scale[0] = 2;
    f.transform.position[1] = 7;
    for (int k = 0; k < frames; ++k) {
        std::vector<MdlVertex> frame;
        for (int v = 0; v < 4; ++v)
            frame.push_back({float(v), float(k), 0, 0, 0, -1, 0.25f * v, 0});
        f.frames.push_back(frame);
    }
    for (int t = 0; t < triangles; ++t)
        f.indices.insert(f.indices.end(), {0, uint16_t(1 + t % 2), uint16_t(2 + t % 2)});
    return f;
}

// x grows by one per point, so no two neighbouring points coincide.
MdlFile Path(int points)
{
    MdlFile f;
    f.body = MdlBody::Path;
    f.type = kMdlPathType;
    for (int i = 0; i < points; ++i) f.points.push_back({float(i), 0, float(i % 3)});
    return f;
}

// Overwrites four bytes in place, lowest byte first. The caller must keep at + 4 within the
// vector, as nothing is checked here.
void PutU32(std::vector<uint8_t>* bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = uint8_t(v >> (8 * i));
}

// The last file given to Parse; the parsed contents point into it until the next Parse.
std::vector<uint8_t> parsedBytes;

bool Parse(const char* path, const std::vector<uint8_t>& bytes, ModelFileContents* out)
{
    // A fresh, exactly sized copy, so a read past the end is a read past the allocation.
    parsedBytes = std::vector<uint8_t>(bytes);
    return ParseModelFile(path, parsedBytes.data(), parsedBytes.size(), out);
}

// Offsets in the file.
constexpr size_t kTypeAt = 4, kBodyAt = 312;

// Runs a test inside a fresh install folder.
struct InstallFolder : TempWorkingFolder {
    // Loaded models and path data are global and would outlive the test, so they are cleared here.
    // This body runs before the destructor of the base class.
    ~InstallFolder()
    {
        EmptyWorldCaches();
        ResetPaths();
    }
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
    // on.
    void Write(const std::string& relative, const MdlFile& file)
    {
        std::filesystem::path p = dir.File(relative);
        std::filesystem::create_directories(p.parent_path());
        ASSERT_TRUE(WriteMdlFile(p.string(), file));
    }
};

}  // namespace

TEST(ParseModelFile, ReadsWhatTheWriterWrote)
{
    MdlFile file = Mesh(3, 2);
    std::vector<uint8_t> bytes = EncodeMdl(file);
    ModelFileContents c;
    ASSERT_TRUE(Parse("Models\\Common\\Ball", bytes, &c));
    EXPECT_STREQ(c.name, "Ball");
    EXPECT_STREQ(c.textureName, "ball_red.dds");
    EXPECT_EQ(c.type, 0);
    EXPECT_TRUE(c.hasMesh);
    EXPECT_FALSE(c.hasPath);
    EXPECT_EQ(c.frameCount, 3u);
    EXPECT_EQ(c.vertexCount, 4u);
    EXPECT_EQ(c.triangleCount, 2u);
    EXPECT_EQ(c.transform.scale[0], 2);
    EXPECT_EQ(c.transform.rotation.w, 1);
    EXPECT_EQ(c.transform.position.y, 7);
    // Frame 2, vertex 3: y holds the frame number.
    float y;
    // A vertex takes 32 bytes and the frames follow one another, so this is vertex 2 * 4 + 3 = 11,
    // at byte 352, with y four bytes further on.
    std::memcpy(&y, c.vertices + (2 * 4 + 3) * 32 + 4, 4);
    EXPECT_EQ(y, 2);
    // The indices are addressed as bytes here: byte 8 is the low byte of the fifth index, the
    // middle corner of the second triangle, which Mesh sets to 2.
    EXPECT_EQ(c.indices[2 * 4], 1 + 1 % 2);
}

TEST(ParseModelFile, NameBitsFollowTheNameRules)
{
    // The name adds bits to the type stored in the file and keeps those already there: Ray with a
    // stored 2 gives 2 | 8 = 10. Case matters, as Shadow and shadow count but SHADOW does not.
    // Some names must match whole, so shadow2 gets nothing, while RayLight gets the same bit as
    // Ray.
    struct Case {
        const char* name;
        int32_t stored;
        int32_t expected;
    } cases[] = {
        {"Shadow", 0, 4},          {"shadow", 1, 5},         {"shadow2", 0, 0},
        {"SHADOW", 0, 0},          {"RayLight", 0, 8},       {"rayLight", 0, 0},
        {"Ray", 2, 10},            {"fishbubble", 0, 0x10},  {"FishBubbles", 0, 0},
        {"FLARE", 0, 0x20},        {"E2LongGrass03", 0, 0x80}, {"e2longgrass", 0, 0},
        {"Rock", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MdlFile file = Mesh(1, 1);
        file.type = c.stored;
        std::string path = std::string("Levels\\E1\\") + c.name;
        ModelFileContents contents;
        ASSERT_TRUE(Parse(path.c_str(), EncodeMdl(file), &contents));
        EXPECT_STREQ(contents.name, c.name);
        EXPECT_EQ(contents.type, c.expected);
    }
}

TEST(ParseModelFile, PickingTreesGoToModelsWhosePathIsMarked)
{
    // The mark may stand anywhere in the path, so a plain Rock becomes pickable through its UI
    // folder. Case matters here too: UIFrame and CheckPoint are marked, uiframe and checkpoint are
    // not.
    struct Case {
        const char* path;
        bool pickable;
    } cases[] = {
        {"Models\\Common\\ButtonOk", true}, {"Models\\Common\\buttonOk", true},
        {"Models\\Common\\UIFrame", true},  {"Models\\Common\\uiframe", false},
        {"Models\\Common\\Picker", true},   {"Models\\Common\\Stamp", true},
        {"Models\\Common\\Editbox", true},  {"Models\\E1\\CheckPoint", true},
        {"Models\\Common\\Logo", true},     {"Models\\Common\\checkpoint", false},
        {"Models\\Common\\Rock", false},    {"Models\\UI\\Rock", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ModelFileContents contents;
        ASSERT_TRUE(Parse(c.path, EncodeMdl(Mesh(1, 1)), &contents));
        EXPECT_EQ(contents.pickable, c.pickable);
    }
}

TEST(ParseModelFile, RejectsEveryTruncation)
{
    for (const MdlFile& file : {Mesh(2, 3), Path(5)}) {
        std::vector<uint8_t> bytes = EncodeMdl(file);
        // The path body needs the name Path1, because under other names a type-100 file counts as
        // a marker and its body is not read. Cutting off such a body would then go unnoticed.
        const char* path = file.body == MdlBody::Path ? "Levels\\E1\\Path1" : "Models\\Common\\Ball";
        ModelFileContents c;
        ASSERT_TRUE(Parse(path, bytes, &c));
        // The whole file has just been accepted, so a refusal here can only come from the missing
        // bytes. The lengths run from an empty file to one byte short.
        for (size_t n = 0; n < bytes.size(); ++n) {
            std::vector<uint8_t> shortFile(bytes.begin(), bytes.begin() + n);
            ASSERT_FALSE(Parse(path, shortFile, &c)) << n << " of " << bytes.size() << " bytes";
        }
    }
}

TEST(ParseModelFile, RejectsCorruptCountsAndIndices)
{
    const std::vector<uint8_t> mesh = EncodeMdl(Mesh(2, 3));
    // Each case overwrites one word of a valid file with 2 frames, 4 vertices and 3 triangles. The
    // body starts with the frame, vertex and triangle counts, 4 bytes each. In the last case
    // 0x08000000 vertices of 32 bytes make 2^32 bytes, which is 0 in 32-bit arithmetic and would
    // pass a plain size check.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {
        {"wrong magic", 0, 0x00622536},
        {"index list longer than a buffer", kBodyAt + 8, 0x80000000u},
        {"vertex data longer than a buffer", kBodyAt, 0x80000000u},
        {"vertex data longer than the file", kBodyAt + 4, 0x02000000u},
        {"frame count beyond the file", kBodyAt, 3},
        {"more triangles than the file", kBodyAt + 8, 4},
        {"triangles without frames", kBodyAt, 0},
        {"vertex count wrapping the buffer size", kBodyAt + 4, 0x08000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = mesh;
        PutU32(&bytes, c.at, c.value);
        ModelFileContents contents;
        EXPECT_FALSE(Parse("Models\\Common\\Ball", bytes, &contents));
    }
    // Frame and vertex counts whose byte size wraps to 0 in 64 bits.
    std::vector<uint8_t> bytes = mesh;
    // 2^29 frames of 2^31 vertices of 2^5 bytes make 2^65 bytes, so a 64-bit product is not wide
    // enough either.
    PutU32(&bytes, kBodyAt, 0x20000000u);
    PutU32(&bytes, kBodyAt + 4, 0x80000000u);
    ModelFileContents wrapped;
    EXPECT_FALSE(Parse("Models\\Common\\Ball", bytes, &wrapped));

    // An index equal to the vertex count points just outside its frame.
    bytes = mesh;
    // The indices begin 12 bytes into the body and take 2 bytes each, so this changes the fifth
    // one. Setting it to 3 afterwards shows that the value alone caused the refusal.
    bytes[kBodyAt + 12 + 2 * 4] = 4;
    ModelFileContents contents;
    EXPECT_FALSE(Parse("Models\\Common\\Ball", bytes, &contents));
    bytes[kBodyAt + 12 + 2 * 4] = 3;
    EXPECT_TRUE(Parse("Models\\Common\\Ball", bytes, &contents));
}

TEST(ParseModelFile, PathBodiesOnlyForPath1AndPath2)
{
    // MaxPathPoints itself is still allowed and one more is refused. An empty path is valid and
    // still counts as having a path, and PATH2 shows that the name is matched whatever its case.
    struct Case {
        const char* path;
        int points;
        bool ok, hasPath;
    } cases[] = {
        {"Levels\\E1\\Path1", MaxPathPoints, true, true},
        {"Levels\\E1\\PATH2", 3, true, true},
        {"Levels\\E1\\Path1", MaxPathPoints + 1, false, false},
        {"Levels\\E1\\Path1", 0, true, true},
        // Other type-100 files are markers without a body.
        {"Levels\\E1\\Start", 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + std::string(" ") + std::to_string(c.points));
        ModelFileContents contents;
        ASSERT_EQ(Parse(c.path, EncodeMdl(Path(c.points)), &contents), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(contents.hasMesh, false);
        EXPECT_EQ(contents.hasPath, c.hasPath);
        if (c.hasPath) {
            EXPECT_EQ(contents.pointCount, c.points);
        }
    }
    std::vector<uint8_t> negative = EncodeMdl(Path(2));
    // The point count is the second word of a path body, and these bits read as -1 when taken as
    // signed.
    PutU32(&negative, kBodyAt + 4, 0xFFFFFFFFu);
    ModelFileContents contents;
    EXPECT_FALSE(Parse("Levels\\E1\\Path1", negative, &contents));
    // The type word decides: a path-named mesh is a mesh.
    std::vector<uint8_t> meshNamedPath = EncodeMdl(Mesh(1, 1));
    ASSERT_TRUE(Parse("Levels\\E1\\Path1", meshNamedPath, &contents));
    EXPECT_TRUE(contents.hasMesh);
    // With the type changed, the same bytes are read as a path, and the vertex count of 4 now
    // stands where the point count is expected.
    PutU32(&meshNamedPath, kTypeAt, 100);
    EXPECT_TRUE(Parse("Levels\\E1\\Path1", meshNamedPath, &contents));
    EXPECT_TRUE(contents.hasPath);
}

TEST(ParseModelFile, UnterminatedTextureNameIsCut)
{
    std::vector<uint8_t> bytes = EncodeMdl(Mesh(1, 1));
    // This fills the whole 260-byte name field and leaves no terminator in it. The parsed name
    // keeps 259 characters so that there is room for one.
    std::memset(bytes.data() + 8, 'x', 260);
    ModelFileContents c;
    ASSERT_TRUE(Parse("Models\\Common\\Ball", bytes, &c));
    EXPECT_EQ(std::strlen(c.textureName), 259u);
}

// A negative frame leads to the last frame, just like one that is too high. A model without frames
// gives 0, so callers must still check that there is a frame to draw.
TEST(ModelFrameToDraw, ClampsToTheLastFrame)
{
    struct Case {
        uint32_t frames;
        int asked, drawn;
    } cases[] = {{3, 0, 0}, {3, 2, 2}, {3, 7, 2}, {3, 3, 2}, {3, -1, 2}, {1, 5, 0}, {0, 4, 0}, {0, -3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ModelFrameToDraw(c.frames, c.asked), c.drawn) << c.frames << " frames, asked " << c.asked;
}

TEST(TransformBlockMatrix, SwapsTheLastTwoScalesAndTranslates)
{
    TransformBlock block{};
    block.scale[0] = 2;
    block.scale[1] = 3;
    block.scale[2] = 5;
    block.rotation = QuatRotationAxis({0, 1, 0}, 1.5707963f);
    block.position = {10, 20, 30};
    Mat4 m = TransformBlockMatrix(block);
    // (1, 1, 1) scales to (2, 5, 3); a quarter turn about y sends x to -z and z to x.
    Vec3 p = Vec3TransformCoord({1, 1, 1}, m);
    // The turn takes (2, 5, 3) to (3, 5, -2), and the position, added last, gives (13, 25, 28).
    // Another order of scale, turn and move would end elsewhere.
    EXPECT_NEAR(p.x, 10 + 3, 1e-4);
    EXPECT_NEAR(p.y, 20 + 5, 1e-4);
    EXPECT_NEAR(p.z, 30 - 2, 1e-4);
}

TEST(ReadModelFile, CountsPathFilesAcrossALevel)
{
    InstallFolder install;
    MdlFile first = Path(2), second = Path(3), third = Path(4);
    second.points[2] = {50, 0, 50};
    install.Write("Levels/E1/path2.mdl", first);
    install.Write("Models/E1/Path1.mdl", second);
    install.Write("Models/Common/Path1.mdl", third);
    PathFileCount = 0;
    // Buffers are filled in the order of loading, whatever digit the name has, so Path2 lands in
    // buffer 0. The file on disk is called path2.mdl, so the lookup must also cope with a
    // difference in case.
    ASSERT_NE(LoadModel("Levels\\E1\\Path2"), nullptr);
    ASSERT_NE(LoadModel("Models\\E1\\Path1"), nullptr);
    ASSERT_NE(LoadModel("Models\\Common\\Path1"), nullptr);
    EXPECT_EQ(PathFileCount, 3);
    EXPECT_EQ(PathBuffers[0].count, 2 + 4);
    EXPECT_EQ(PathBuffers[1].count, 3 + 4);
    // A buffer counts four points more than its file holds, yet the third file point is still
    // found at index 2.
    EXPECT_EQ(PathBuffers[1].points[2].z, 50);
    EXPECT_GT(PathBuffers[1].totalLength, 0);

    // Path files are read again on every request (the cache keeps one entry for each);
    // a new scene starts the count anew.
    PathFileCount = 0;
    Model* again = LoadModel("Models\\Common\\Path1");
    ASSERT_NE(again, nullptr);
    // Both requests return the same cached model, but each one reads the file and takes the next
    // path buffer. Code that loads a path twice therefore uses up two buffers.
    EXPECT_EQ(again, LoadModel("Models\\Common\\Path1"));
    EXPECT_EQ(PathFileCount, 2);
    EXPECT_EQ(PathBuffers[0].count, 4 + 4);
    EXPECT_EQ(again->vertexBuffer, nullptr);
    EXPECT_EQ(again->type, 100);
}

TEST(ReadModelFile, RefusedPathIsNeitherCountedNorStored)
{
    InstallFolder install;
    install.Write("Levels/E1/Path1.mdl", Path(MaxPathPoints + 1));
    install.Write("Levels/E1/Path2.mdl", Path(MaxPathPoints));
    PathFileCount = 0;
    EXPECT_EQ(LoadModel("Levels\\E1\\Path1"), nullptr);
    EXPECT_EQ(PathFileCount, 0);
    EXPECT_EQ(Assets.models, nullptr);
    ASSERT_NE(LoadModel("Levels\\E1\\Path2"), nullptr);
    EXPECT_EQ(PathFileCount, 1);
    EXPECT_EQ(PathBuffers[0].count, MaxPathPoints + 4);
    // Buffer 0 is tied to the second crusher here, so the crusher does not follow from the buffer
    // number.
    EXPECT_EQ(PathBuffers[0].crusher, &Crushers[1]);
    EXPECT_EQ(LoadModel("Levels\\E1\\Missing"), nullptr);
}

TEST(ParseModelFile, EveryInstalledModelReadsBack)
{
    const std::filesystem::path root = GAME_DIR;
    int models = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "Models")) {
        if (entry.path().extension() != ".mdl") continue;
        ++models;
        // The loader expects paths relative to the install folder, without extension and with
        // backslashes, so the path found on disk is brought into that form.
        std::string relative = std::filesystem::relative(entry.path(), root).replace_extension().string();
        for (char& c : relative)
            if (c == '/') c = '\\';
        SCOPED_TRACE(relative);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadGameFile((root.string() + "/" + relative + ".mdl").c_str(), &bytes));
        ModelFileContents c;
        ASSERT_TRUE(ParseModelFile(relative.c_str(), bytes.data(), bytes.size(), &c));
        if (c.hasMesh && c.triangleCount > 0 && c.textureName[0]) {
            // Its texture is one the game can find.
            char key[260];
            ASSERT_TRUE(TextureKey(c.textureName, key, sizeof key)) << c.textureName;
            std::string file = root.string() + "/" + key;
            for (char& ch : file)
                if (ch == '\\') ch = '/';
            EXPECT_TRUE(GameFileExists(file.c_str())) << key;
        }
    }
    // Without this check an empty Models folder would let the test pass with nothing tested.
    EXPECT_GT(models, 0);
}
