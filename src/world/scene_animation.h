// Playback of scene objects: their key-frame animation and their model's vertex
// animation, at speeds chosen by the object's name.
#pragma once

#include "platform/math3d.h"

struct SceneObject;
struct GfxDevice;

// Frames per second for an object's name: 30, "Ray" 20, "Turtle" 10, "E2Star" 20,
// "E2Long" 15 (case-sensitive prefixes, later ones win).
int AnimationSpeedOfName(const char* name);
// The key transform at time t (frames); stores the current values in the object's
// current key. Objects with one or two keys, or whose last key lies at time 0, stay at
// their first key; so do times before the first key.
Mat4 EvaluateKeys(SceneObject* object, float t);
// Advances both clocks by dt seconds (each wrapping round its loop), updates the key and
// world matrices and draws the model at its frame with the slide flag. Nothing for an
// object without a model.
void AnimateAndDraw(SceneObject* object, GfxDevice* device, float dt);
