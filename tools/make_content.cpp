// Writes the whole generated part of the install folder. Output is deterministic: the
// same sources give the same bytes.
#include <cstdio>

#include "content/content.h"

// Status 2 means a wrong argument count, before anything has run; 1 means a step failed; 0 means
// all of them succeeded.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s INSTALL_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    // Rows run from top to bottom. A new generator needs a function that takes the install folder
    // and returns false on failure, plus a row whose name serves in the error message.
    struct Step {
        const char* name;
        bool (*run)(const std::string&);
    } steps[] = {
        {"fonts", GenerateFonts},   {"textures", GenerateTextures}, {"models", GenerateModels},
        {"sounds", GenerateSounds}, {"music", GenerateMusic},       {"levels", GenerateLevelTable},
        {"window pictures", GenerateWindowPictures},
        {"gui", GenerateGui},
        {"panel", GeneratePanel},
        {"balls", GenerateBalls},
        {"pusher", GeneratePusher},
        {"ship", GenerateShip},
        {"bonuses", GenerateBonuses},
        {"fish", GenerateFish},
        {"crushers", GenerateCrushers},
        {"scene effects", GenerateSceneEffects},
        {"ice ending", GenerateIceEnding},
        {"map", GenerateMap},
        {"level scenes", GenerateLevels},
    };
    for (const Step& step : steps) {
        // The first failure ends the run: later steps are not started, and nothing here removes
        // what earlier ones wrote.
        if (!step.run(root)) {
            std::fprintf(stderr, "make_content: %s failed\n", step.name);
            return 1;
        }
    }
    return 0;
}
