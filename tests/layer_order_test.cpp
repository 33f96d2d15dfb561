// The floors of the game's sources: every #include "..." in src/ names a header of the
// same floor or a lower one, and the outside libraries' headers stay on the floors that
// wrap them. The order is the one the build links (LAYER_ORDER, comma-separated) and
// CONTRIBUTING.md states.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Cuts the text at each separator, trims blanks and backticks from both ends of a piece and drops
// pieces left empty, so "a, `b`,," gives {a, b}. Both the build's comma list and the guide's line
// with '<' go through here, which lets the two be compared name by name.
std::vector<std::string> SplitNames(const std::string& text, char separator)
{
    std::vector<std::string> names;
    std::stringstream in(text);
    std::string name;
    while (std::getline(in, name, separator)) {
        // A piece of blanks alone has no first character to keep: npos as the count erases it
        // whole. The next line then finds npos again, and npos + 1 wraps to 0, which is a valid
        // position in an empty string.
        name.erase(0, name.find_first_not_of(" `"));
        name.erase(name.find_last_not_of(" `") + 1);
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

// An outside library's headers (by the start of their name in <...>), the only floors
// that may include them and whether only their .cpp files may, so that the library stays
// out of every includer of the floor's headers.
struct HeaderRule {
    // Compared with the start of the header's name, so "SDL" covers <SDL.h> and whatever else
    // begins that way.
    const char* prefix;
    // Must not be empty: the fault message names the first entry.
    std::vector<std::string> floors;
    bool sourcesOnly = false;
};

// A header that matches no prefix here, such as <cstdio>, is open to every floor.
const std::vector<HeaderRule> HeaderRules = {
    {"SDL", {"platform"}},
    {"GL/", {"platform"}},
    {"EGL/", {"platform"}},
    {"strings.h", {"platform"}},
    {"unistd.h", {"platform"}},
    {"sys/", {"platform"}},
    {"fcntl.h", {"platform"}},
    {"dirent.h", {"platform"}},
    {"spawn.h", {"platform"}},
    {"AL/", {"audio"}, true},
    {"vorbis/", {"audio"}, true},
    {"ogg/", {"audio"}, true},
};

// The position in the list is the floor's height: 0 is the lowest, and -1 means the name is no
// floor.
int FloorIndex(const std::vector<std::string>& layers, const std::string& name)
{
    auto it = std::find(layers.begin(), layers.end(), name);
    return it == layers.end() ? -1 : int(it - layers.begin());
}

// Every include in the sources under root/src that breaks the floors, as
// "file:line: message". Files directly in src/ (the program's entry) stand above all floors.
std::vector<std::string> CheckIncludes(const fs::path& root, const std::vector<std::string>& layers)
{
    // The backslash before the last quote matters to the compiler, not to the pattern: a bare
    // quote right after the group's closing bracket would end the raw string there.
    static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
    static const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
    std::vector<std::string> faults;
    fs::path src = root / "src";
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) files.push_back(entry.path());
    }
    // Directory iteration has no fixed order; sorting makes the faults come out in the same order
    // on every run.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        fs::path relative = fs::relative(file, src);
        // A path of one part, such as main.cpp, lies directly in src/; world/a.cpp has two parts.
        bool top = std::distance(relative.begin(), relative.end()) == 1;
        std::string floor = top ? "" : relative.begin()->string();
        // With four layers the indices run from 0 to 3, so an entry file gets 4 and may include
        // from any floor. Its floor name stays empty, which no header rule lists, so the wrapped
        // libraries are still closed to it.
        int own = top ? int(layers.size()) : FloorIndex(layers, floor);
        std::string where = "src/" + relative.generic_string();
        // Without a height the includes cannot be judged, so the file gets this one fault and its
        // lines are not read.
        if (own < 0) {
            faults.push_back(where + ": folder \"" + floor + "\" is no floor of the layer order");
            continue;
        }
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            std::string at = where + ":" + std::to_string(number) + ": ";
            if (std::regex_search(line, match, quoted)) {
                std::string target = match[1];
                size_t slash = target.find('/');
                // A name without a folder gives an empty floor and so index -1. Even a header
                // beside the including file must therefore be written with its folder.
                std::string targetFloor = slash == std::string::npos ? "" : target.substr(0, slash);
                int index = FloorIndex(layers, targetFloor);
                if (index < 0)
                    faults.push_back(at + "includes \"" + target + "\", which lies on no floor");
                else if (index > own)
                    faults.push_back(at + "includes \"" + target + "\" of the higher floor " + targetFloor);
            } else if (std::regex_search(line, match, angled)) {
                std::string header = match[1];
                for (const HeaderRule& rule : HeaderRules) {
                    // Searching backwards from position 0 can match only at the start, so this
                    // skips rules whose prefix the header does not begin with.
                    if (header.rfind(rule.prefix, 0) != 0) continue;
                    if (std::find(rule.floors.begin(), rule.floors.end(), floor) == rule.floors.end())
                        faults.push_back(at + "includes <" + header + ">, which only " + rule.floors[0] +
                                         " may include");
                    else if (rule.sourcesOnly && file.extension() == ".h")
                        faults.push_back(at + "includes <" + header + "> in a header; only the sources of " +
                                         floor + " may");
                }
            }
        }
    }
    return faults;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// The fixed order from the build, split once before the tests run and shared by the first two.
const std::vector<std::string> Layers = SplitNames(LAYER_ORDER, ',');

}  // namespace

TEST(LayerOrder, TheSourcesKeepToTheirFloors)
{
    // Stops here if a floor was added or lost, before a wrong list floods the output with include
    // faults.
    ASSERT_EQ(Layers.size(), 7u);
    std::vector<std::string> faults = CheckIncludes(SOURCE_DIR, Layers);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
}

TEST(LayerOrder, ContributingStatesTheOrderTheBuildLinks)
{
    std::string guide = ReadTextFile(std::string(SOURCE_DIR) + "/CONTRIBUTING.md");
    const std::string mark = "**Layer order:**";
    size_t at = guide.find(mark);
    ASSERT_NE(at, std::string::npos) << "CONTRIBUTING.md has no line starting " << mark;
    size_t end = guide.find('\n', at);
    // Takes the rest of the line after the mark. If the file ends without a newline, end is npos,
    // the count comes out huge and substr clips it to what is left.
    std::string order = guide.substr(at + mark.size(), end - at - mark.size());
    EXPECT_EQ(SplitNames(order, '<'), Layers) << order;
}

// The check itself, on a small tree: each case is one source file and the fault it must
// report (empty: none).
TEST(LayerOrder, UpwardIncludesAndStrayHeadersAreNamedWithFileAndLine)
{
    // The cases bring their own four floors, so they hold whatever order the build has.
    const std::vector<std::string> layers = {"platform", "audio", "world", "ui"};
    struct Case {
        const char* file;
        const char* text;
        const char* fault;
    } cases[] = {
        {"world/a.cpp", "#include \"world/a.h\"\n#include \"platform/x.h\"\n#include \"audio/s.h\"\n", ""},
        {"world/b.cpp", "// b\n\n  #  include \"ui/menu.h\"\n", "src/world/b.cpp:3: includes \"ui/menu.h\" of the higher floor ui"},
        {"audio/c.h", "#include \"world/model.h\"\n", "src/audio/c.h:1: includes \"world/model.h\" of the higher floor world"},
        {"ui/d.cpp", "#include \"lost.h\"\n", "src/ui/d.cpp:1: includes \"lost.h\", which lies on no floor"},
        {"ui/e.cpp", "#include <cstdio>\n#include <AL/al.h>\n", "src/ui/e.cpp:2: includes <AL/al.h>, which only audio may include"},
        {"platform/f.cpp", "#include <SDL.h>\n#include <GL/gl.h>\n", ""},
        {"platform/f.h", "#include <SDL.h>\n", ""},
        {"audio/s.cpp", "#include <AL/al.h>\n#include <vorbis/vorbisfile.h>\n", ""},
        {"audio/s.h", "#include <cstdio>\n\n#include <vorbis/vorbisfile.h>\n",
         "src/audio/s.h:3: includes <vorbis/vorbisfile.h> in a header; only the sources of audio may"},
        {"main.cpp", "#include \"ui/menu.h\"\n", ""},
        {"tools/g.cpp", "#include \"platform/x.h\"\n", "src/tools/g.cpp: folder \"tools\" is no floor of the layer order"},
    };
    for (const Case& c : cases) {
        // A new tree for every case keeps one case's file from adding faults to the next.
        TempDir root;
        WriteTextFile(root.File(std::string("src/") + c.file), c.text);
        std::vector<std::string> faults = CheckIncludes(root.path, layers);
        if (*c.fault) {
            // Must stop on a wrong count, since the next line reads the first fault.
            ASSERT_EQ(faults.size(), 1u) << c.file << "\n" << Joined(faults);
            EXPECT_EQ(faults[0], c.fault);
        } else {
            EXPECT_TRUE(faults.empty()) << c.file << "\n" << Joined(faults);
        }
    }
}
