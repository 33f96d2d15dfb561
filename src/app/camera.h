// The game's one look-at camera: eye and look-at point glide towards their targets, a
// short shake jolts the eye sideways and in depth.
#pragma once

#include "platform/math3d.h"

struct GfxDevice;

struct Camera {
    Vec3 eye{5, 5, -5};
    Vec3 lookAt{0, 0, 0};
    Vec3 up{0, 1, 0};               // never changed after construction
    Mat4 view = MatIdentity();      // the last view matrix computed
    float shakeTimer = 0;           // seconds left of the current jolt
    float shakeStrength = 0;        // speed of the next jolt, x0.82 per jolt
    float shakeDuration = 0;        // seconds left of the whole shake
    Vec3 shakeVelocity{0, 0, 0};    // units per second during the jolt
    Vec3 eyeTarget{0, 0, 0};
    Vec3 lookAtTarget{0, 0, 0};
};
