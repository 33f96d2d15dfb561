// Readers for tests that look at generated content: scene files (".a") with every
// object's name, tag, model, texture, placement and keys, checked against what is left
// of the file (a short or corrupt one is rejected), and the extent of a model file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math3d.h"
#include "world/model_file.h"

struct TestSceneObject {
    std::string name, tag, model, texture;
    TransformBlock placement;
    std::vector<TransformBlock> keys;  // the time is in the block's first word
};

// False when the magic is wrong, a record is cut short, a text field has no terminator,
// an object has no key, or bytes are left over after the last object.
bool ParseTestScene(const std::vector<uint8_t>& bytes, std::vector<TestSceneObject>* out);
// Reads a game path ("Levels\\Mini.a") from the current folder.
bool ReadTestScene(const char* gamePath, std::vector<TestSceneObject>* out);
// The matrix of an object's first key: scaling (s0, s2, s1), rotation, translation.
Mat4 FirstKeyMatrix(const TestSceneObject& object);
// The smallest box around the first frame of a model file (path without ".mdl"); false
// when it does not parse or has no mesh.
bool ReadModelBounds(const char* modelPath, Vec3* min, Vec3* max);
