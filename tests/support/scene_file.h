// A small reader of scene files (".a") for tests that look at generated levels: the
// objects with their names, models, textures, placements and keys, every count checked
// against the bytes left.
#pragma once

#include <string>
#include <vector>

#include "world/model_file.h"

struct TestSceneObject {
    std::string name, tag, model, texture;
    TransformBlock placement;
    std::vector<TransformBlock> keys;  // the first word of each holds its time
};

// False for a missing file, a wrong magic, a short file or a name without its end.
bool ReadTestScene(const std::string& path, std::vector<TestSceneObject>* objects);

// Where an object stands at animation time 0: the model's inverse local matrix, the
// placement and the first key, in that order (row vectors).
Mat4 TestObjectWorld(const TestSceneObject& object, const Model& model);
