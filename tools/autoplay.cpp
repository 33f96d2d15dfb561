// Plays levels of the game by itself and tells how each went, one line a level:
//   level 12 won 83.2 s score 12345 shots 140 combo 5 fish 2
// Options: --level N (repeatable; every level of the map when none), --seed S, --render
// (draw every frame as the game does), --minutes M (game time allowed per level),
// --game FOLDER (the install folder; the one beside this program's build by default),
// --detail (also tells on standard error how close the trains came to their crushers).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "autoplay_player.h"
#include "ui/map_screen.h"

#ifndef AUTOPLAY_GAME_DIR
#define AUTOPLAY_GAME_DIR "game"
#endif

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: autoplay [--level N]... [--seed S] [--render] [--minutes M] [--game FOLDER] [--detail]\n");
    return 2;
}

bool ReadNumber(const char* text, double* out)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!text[0] || *end || v < 0) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> levels;
    AutoplayOptions options;
    options.gameFolder = AUTOPLAY_GAME_DIR;
    double minutes = 15;
    bool detail = false;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        double v = 0;
        if (!std::strcmp(argv[i], "--level") && more && ReadNumber(argv[i + 1], &v)) {
            levels.push_back(int(v));
            ++i;
        } else if (!std::strcmp(argv[i], "--seed") && more && ReadNumber(argv[i + 1], &v)) {
            options.seed = uint32_t(v);
            ++i;
        } else if (!std::strcmp(argv[i], "--minutes") && more && ReadNumber(argv[i + 1], &v) && v > 0) {
            minutes = v;
            ++i;
        } else if (!std::strcmp(argv[i], "--game") && more) {
            options.gameFolder = argv[++i];
        } else if (!std::strcmp(argv[i], "--detail")) {
            detail = true;
        } else if (!std::strcmp(argv[i], "--render")) {
            options.render = true;
        } else {
            return Usage();
        }
    }
    if (levels.empty())
        for (int w = 1; w < WaypointCount; ++w)
            if (WaypointLevels[w]) levels.push_back(WaypointLevels[w]);
    // The player has come as far on the map as the furthest level asked for, so that the
    // map opens it and shows its tutorial as it does the first time.
    options.openWaypoints = 1;
    for (int level : levels)
        for (int w = 1; w < WaypointCount; ++w)
            if (WaypointLevels[w] == level) options.openWaypoints = std::max(options.openWaypoints, w);

    if (!AutoplayStart(options)) {
        std::fprintf(stderr, "autoplay: the game did not start from %s\n", options.gameFolder);
        return 1;
    }
    int status = 0;
    for (int level : levels) {
        if (!AutoplayEnterLevel(level)) {
            std::fprintf(stderr, "autoplay: could not enter level %d\n", level);
            status = 1;
            break;
        }
        AutoplayResult r{};
        const bool back = AutoplayLevel(minutes * 60, &r);
        std::printf("level %d %s %.1f s score %d shots %d combo %d fish %d\n", level, r.won ? "won" : "lost",
                    r.seconds, r.score, r.shots, r.maxCombo, r.fish);
        std::fflush(stdout);
        if (detail)
            std::fprintf(stderr, "level %d closest %.3f bonuses caught %d missed %d\n", level, double(r.closest),
                         r.bonusesCaught, r.bonusesMissed);
        if (!back) {
            std::fprintf(stderr, "autoplay: the game did not return to the map after level %d\n", level);
            status = 1;
            break;
        }
    }
    AutoplayStop();
    return status;
}
