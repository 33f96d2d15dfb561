#include "world/asset_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/mdl_writer.h"
#include "support/test_support.h"
#include "support/world_reset.h"
#include "world/model_file.h"

namespace {

// Runs a test inside a fresh install folder.
struct InstallFolder : TempWorkingFolder {
    ~InstallFolder() { EmptyWorldCaches(); }
    // A marker model (no geometry, so no device is needed) whose texture name records
    // the folder it was written to.
    void WriteMarker(const std::string& gamePath)
    {
        std::string real = gamePath;
        for (char& c : real)
            if (c == '\\') c = '/';
        std::filesystem::path p = dir.File(real + ".mdl");
        std::filesystem::create_directories(p.parent_path());
        MdlFile f;
        f.body = MdlBody::None;
        f.type = kMdlPathType;
        f.texture = gamePath;
        ASSERT_TRUE(WriteMdlFile(p.string(), f));
    }
};

}  // namespace

TEST(TextureKey, OnlyTheBaseNameCounts)
{
    struct Case {
        const char* name;
        const char* key;
    } cases[] = {
        {"Data\\foo.png", "Textures\\foo.dds"},
        {"foo.PNG", "Textures\\foo.dds"},
        {"FOO.dds", "Textures\\FOO.dds"},
        {"Textures\\Levels\\rock.tga", "Textures\\rock.dds"},
        {"a.b.c.jpg", "Textures\\a.b.c.dds"},
        {"noext", "Textures\\noext.dds"},
        {".hidden", "Textures\\.hidden.dds"},
        {"dot.", "Textures\\dot.dds"},
    };
    for (const Case& c : cases) {
        char key[260];
        ASSERT_TRUE(TextureKey(c.name, key, sizeof key)) << c.name;
        EXPECT_STREQ(key, c.key) << c.name;
    }
    char key[260];
    EXPECT_FALSE(TextureKey(nullptr, key, sizeof key));
    EXPECT_FALSE(TextureKey("", key, sizeof key));
    EXPECT_FALSE(TextureKey(std::string(300, 'a').c_str(), key, sizeof key));
    EXPECT_FALSE(TextureKey("foo.png", key, 12));
}

TEST(LoadModel, CachesByPathWithoutRegardToCase)
{
    InstallFolder install;
    install.WriteMarker("Models\\Common\\Rock");
    Model* rock = LoadModel("Models\\Common\\Rock");
    ASSERT_NE(rock, nullptr);
    EXPECT_STREQ(rock->name, "Rock");
    EXPECT_STREQ(rock->cacheKey, "Models\\Common\\Rock");
    EXPECT_EQ(LoadModel("Models\\Common\\Rock"), rock);
    EXPECT_EQ(LoadModel("models\\common\\ROCK"), rock);
    EXPECT_EQ(Assets.models, rock);
    EXPECT_EQ(rock->next, nullptr);

    // Misses are tried again and never enter the cache.
    EXPECT_EQ(LoadModel("Models\\Common\\Weed"), nullptr);
    install.WriteMarker("Models\\Common\\Weed");
    Model* weed = LoadModel("Models\\Common\\Weed");
    ASSERT_NE(weed, nullptr);
    EXPECT_EQ(rock->next, weed);
    EXPECT_EQ(Assets.lastModel, weed);

    // Path files are read anew on every request (see the path counting of the model
    // files), but the cache keeps one entry for each, so level after level it does not grow.
    auto entriesOf = [](const char* path) {
        int n = 0;
        for (Model* m = Assets.models; m; m = m->next) n += std::strcmp(m->cacheKey, path) == 0;
        return n;
    };
    for (const char* path : {"Models\\Common\\Path1Marker", "Models\\Common\\Path2Marker"}) {
        install.WriteMarker(path);
        Model* first = LoadModel(path);
        ASSERT_NE(first, nullptr) << path;
        EXPECT_EQ(LoadModel(path), first) << path;
        EXPECT_EQ(entriesOf(path), 1) << path;
        EXPECT_EQ(Assets.lastModel->next, nullptr);
    }

    ShutdownAssetStore();
    EXPECT_EQ(Assets.models, nullptr);
    EXPECT_EQ(Assets.lastModel, nullptr);
    EXPECT_NE(LoadModel("Models\\Common\\Rock"), nullptr);
}

TEST(ResolveModel, SearchesTheLevelFoldersBeforeTheCommonOne)
{
    struct Case {
        int level;
        std::vector<std::string> order;  // the folders tried, in order
        std::vector<std::string> decoys; // folders that must not be tried
    } cases[] = {
        {7, {"Levels\\E1", "Models\\E1\\L07", "Models\\E1", "Models\\Common"}, {"Models\\E1\\L7", "Levels\\E0"}},
        {10, {"Levels\\E1", "Models\\E1\\L10", "Models\\E1", "Models\\Common"}, {"Levels\\E2", "Models\\E2\\L10"}},
        {15, {"Levels\\E2", "Models\\E2\\L15", "Models\\E2", "Models\\Common"}, {"Models\\E1\\L15", "Levels\\E1"}},
        {23, {"Levels\\E3", "Models\\E3\\L23", "Models\\E3", "Models\\Common"}, {"Models\\E2\\L23", "Models\\E3\\L03"}},
        {85, {"Levels\\E9", "Models\\E9\\L85", "Models\\E9", "Models\\Common"}, {"Levels\\E8", "Models\\E8"}},
        {0, {"Models\\Common"}, {"Levels\\E1", "Models\\E1", "Models\\E1\\L00", "Levels\\E0", "Models\\E0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        InstallFolder install;
        // Name k exists in the folders from order[k] onwards and in every decoy, so
        // resolving it must find it in order[k].
        for (size_t k = 0; k < c.order.size(); ++k) {
            std::string name = "Thing" + std::to_string(k);
            for (size_t f = k; f < c.order.size(); ++f) install.WriteMarker(c.order[f] + "\\" + name);
            for (const std::string& decoy : c.decoys) install.WriteMarker(decoy + "\\" + name);
        }
        for (size_t k = 0; k < c.order.size(); ++k) {
            std::string name = "Thing" + std::to_string(k);
            Model* m = ResolveModel(name.c_str(), c.level);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(std::string(m->textureName), c.order[k] + "\\" + name);
        }
        // A name only in a decoy folder is not found.
        install.WriteMarker(c.decoys[0] + "\\Lost");
        EXPECT_EQ(ResolveModel("Lost", c.level), nullptr);
    }
}
