// Playback of scene objects: their key-frame animation and their model's vertex
// animation, at speeds chosen by the object's name.
#pragma once

#include "platform/math3d.h"

struct SceneObject;
struct GfxDevice;

// Frames per second for an object's name: 30, "Ray" 20, "Turtle" 10, "E2Star" 20,
// "E2Long" 15 (case-sensitive prefixes, later ones win).
int AnimationSpeedOfName(const char* name);
// The key transform at time t (frames); stores the current values in the object.
Mat4 EvaluateKeys(SceneObject* object, float t);
// Advances both clocks by dt seconds, updates the world matrix and draws the model at
// its frame with the slide flag.
void AnimateAndDraw(SceneObject* object, GfxDevice* device, float dt);
