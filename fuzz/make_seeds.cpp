// Writes a few small valid files per reader into CORPUS/<reader>/, the starting points
// the fuzzers mutate, and makes the folders of the readers seeded from an install folder.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/file_bytes.h"
#include "lib/gfd_writer.h"
#include "lib/jpeg_writer.h"
#include "lib/mdl_writer.h"
#include "lib/scene_writer.h"
#ifdef SEED_DDS
#include "lib/dds_writer.h"
#include "platform/dds_file.h"
#endif

namespace {

// An empty result is a writer refusing its input, never a seed.
bool Save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty()) {
        std::fprintf(stderr, "seed %s: the writer refused it\n", path.c_str());
        return false;
    }
    return WriteFileBytes(path, bytes.data(), bytes.size());
}

#ifdef SEED_DDS
// A DDS seed the reader refuses would start its target from nothing.
bool SaveDds(const std::string& path, const std::vector<uint8_t>& bytes)
{
    DdsImage image;
    if (!bytes.empty() && !ParseDds(bytes.data(), bytes.size(), &image)) {
        std::fprintf(stderr, "seed %s: the reader refuses it\n", path.c_str());
        return false;
    }
    return Save(path, bytes);
}
#endif

MdlFile Box(int frames)
{
    MdlFile f;
    f.texture = "button.dds";
    for (int k = 0; k < frames; ++k) {
        std::vector<MdlVertex> frame;
        for (int i = 0; i < 8; ++i)
            frame.push_back({float(i & 1) * 10, float((i >> 1) & 1) * 10 + k, float(i >> 2) * 10, 0, 1, 0, 0, 0});
        f.frames.push_back(frame);
    }
    const uint16_t faces[] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                              2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    f.indices.assign(std::begin(faces), std::end(faces));
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    std::string root = argv[1];
    for (const char* sub : {"mdl", "gfd", "dds", "scene", "levels", "settings", "sounds", "jpeg", "ogg"})
        std::filesystem::create_directories(root + "/" + sub);
    bool ok = true;

    ok &= Save(root + "/mdl/box", EncodeMdl(Box(1)));
    ok &= Save(root + "/mdl/box3", EncodeMdl(Box(3)));
    MdlFile path;
    path.body = MdlBody::Path;
    path.type = kMdlPathType;
    for (int i = 0; i < 6; ++i) path.points.push_back({float(i * 20), 0, float(i * i)});
    ok &= Save(root + "/mdl/path", EncodeMdl(path));
    MdlFile marker;
    marker.body = MdlBody::None;
    marker.type = kMdlPathType;
    ok &= Save(root + "/mdl/marker", EncodeMdl(marker));

    // Scenes naming the fuzz target's models (Rock, Glass, Marker, Path1) and one found
    // nowhere; the generated level scenes are added beside these by scripts/fuzz.sh.
    std::vector<SceneObjectRecord> objects;
    const char* const models[] = {"Rock", "Path1", "Glass", "Marker", "Nowhere", "Glass"};
    const char* const names[] = {"Turtle1", "Path1", "RayBeam", "marker", "lost", "Border01"};
    for (int i = 0; i < 6; ++i) {
        SceneObjectRecord o;
        o.name = names[i];
        o.tag = i % 2 ? "" : "Env";
        o.model = models[i];
        o.texture = i == 2 ? "glass.dds" : "";
        o.placement.position[2] = float(i * 30);
        for (int k = 0; k < (i == 0 ? 4 : 1 + i % 3); ++k) {
            SceneKeyRecord key;
            key.time = uint32_t(k * 40);
            key.position[0] = float(k * 10);
            key.rotation[1] = 0.3f * float(k);
            key.rotation[3] = 1;
            o.keys.push_back(key);
        }
        objects.push_back(o);
    }
    ok &= Save(root + "/scene/mixed", EncodeScene(objects));
    ok &= Save(root + "/scene/one", EncodeScene({objects[0]}));
    ok &= Save(root + "/scene/empty", EncodeScene({}));

    GfdFont font;
    font.characters = "ABCabc0123!?";
    font.texture = "main_font.dds";
    for (size_t j = 0; j < font.characters.size(); ++j) font.glyphs.push_back({int(j % 8) * 32, int(j / 8) * 32, 20, 28});
    std::string text = EncodeGfd(font);
    ok &= Save(root + "/gfd/font", std::vector<uint8_t>(text.begin(), text.end()));
    // Rectangles at the ends of the 32-bit range: corner sums that would overflow.
    GfdFont extreme;
    extreme.characters = "AB";
    extreme.texture = "main_font.dds";
    extreme.glyphs = {{2147483600, -2147483600, 100, -100}, {-2147483647, 2147483647, -2, 2}};
    text = EncodeGfd(extreme);
    ok &= Save(root + "/gfd/extreme", std::vector<uint8_t>(text.begin(), text.end()));

#ifdef SEED_DDS
    std::vector<uint32_t> pixels(8 * 8);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 0x030507);
    ok &= SaveDds(root + "/dds/argb", EncodeDds(pixels, 8, 8, DDS_WRITE_ARGB8888, true));
    std::vector<uint32_t> half(pixels.begin(), pixels.begin() + 8 * 4);
    ok &= SaveDds(root + "/dds/rgb565", EncodeDds(half, 8, 4, DDS_WRITE_RGB565, false));
    ok &= SaveDds(root + "/dds/dxt1", EncodeDds(pixels, 8, 8, DDS_WRITE_DXT1, true));
    ok &= SaveDds(root + "/dds/dxt5", EncodeDds(pixels, 8, 8, DDS_WRITE_DXT5, false));
#endif

    // Small whole pictures beside the shipped splash images, which an input cannot hold.
    Image picture = MakeImage(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) PixelAt(picture, x, y) = 0xFF000000u | uint32_t(x * 0x0F0000 + y * 0x1F00 + 0x40);
    ok &= Save(root + "/jpeg/small", EncodeJpeg(picture, 90));
    ok &= Save(root + "/jpeg/low", EncodeJpeg(MakeImage(24, 24, 0xFF3070C0), 20));
    return ok ? 0 : 1;
}
