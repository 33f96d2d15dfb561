/*
 * Encodes small scenes with EncodeScene and checks the byte layout as well as the records it
 * refuses. Object builds a record whose key values follow from the key index, and U32At and F32At
 * read them back at computed offsets. Scenes of two records show that the second one's start
 * depends on the first one's key count, and that one bad record leaves the whole output empty.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "lib/scene_writer.h"

namespace {

uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    // Lowest byte first. Each byte is widened before its shift, because a promoted int could
    // overflow when shifted by 24.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

float F32At(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v = U32At(b, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

SceneObjectRecord Object(const char* name, int keys)
{
    SceneObjectRecord o;
    o.name = name;
    o.tag = "Env";
    o.model = "dno";
    o.texture = "sand.dds";
    o.placement.position[2] = 7;
    for (int k = 0; k < keys; ++k) {
        SceneKeyRecord key;
        key.time = uint32_t(k * 10);
        key.position[0] = float(k);
        o.keys.push_back(key);
    }
    return o;
}

}  // namespace

TEST(SceneWriter, RecordsFollowOneAnotherWithFixedFields)
{
    std::vector<uint8_t> b = EncodeScene({Object("bg", 1), Object("Crusher_1", 3)});
    // 192 + 260 + 44 + 4 = 500 bytes come before the keys of 44 bytes each, so the second record
    // starts at 8 + 500 + 44 = 552.
    const size_t record = 64 * 3 + 260 + 44 + 4;
    ASSERT_EQ(b.size(), 8 + record + 44 + record + 3 * 44);
    EXPECT_EQ(U32At(b, 0), 0x02229222u);
    EXPECT_EQ(U32At(b, 4), 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[8]), "bg");
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[8 + 64]), "Env");
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[8 + 128]), "dno");
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[8 + 192]), "sand.dds");
    EXPECT_EQ(b[8 + 192 + 259], 0);
    EXPECT_FLOAT_EQ(F32At(b, 8 + 452 + 40), 7.0f);  // placement position z
    EXPECT_EQ(U32At(b, 8 + 496), 1u);               // key count
    const size_t second = 8 + record + 44;
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[second]), "Crusher_1");
    EXPECT_EQ(U32At(b, second + 496), 3u);
    EXPECT_EQ(U32At(b, second + 500 + 2 * 44), 20u);               // third key's time
    EXPECT_FLOAT_EQ(F32At(b, second + 500 + 2 * 44 + 32), 2.0f);  // and its position x
}

TEST(SceneWriter, RefusesWhatTheReaderCouldNotTakeBack)
{
    // 64 characters leave no room for the terminating zero in a 64-byte field; the 63 at the end
    // just fit.
    SceneObjectRecord longName = Object(std::string(64, 'n').c_str(), 1);
    SceneObjectRecord noKeys = Object("bg", 0);
    SceneObjectRecord backwards = Object("bg", 3);
    // The key times become 0, 10, 5.
    backwards.keys[2].time = 5;
    SceneObjectRecord longTexture = Object("bg", 1);
    longTexture.texture = std::string(260, 't');
    for (const SceneObjectRecord& bad : {longName, noKeys, backwards, longTexture})
        EXPECT_TRUE(EncodeScene({Object("ok", 1), bad}).empty());
    EXPECT_FALSE(EncodeScene({Object(std::string(63, 'n').c_str(), 1)}).empty());
}
