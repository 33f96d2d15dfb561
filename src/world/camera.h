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

// Left-handed perspective with the vertical field of view, aspect 1.3 always.
bool SetProjection(GfxDevice* device, float fieldOfView, float nearPlane, float farPlane);
// Rebuilds the view matrix from eye, look-at and up and sets it on the device (if any).
void UpdateView(GfxDevice* device, Camera* camera);
// eye = eye target = (x, y, z)
void SetCameraEye(Camera* camera, float x, float y, float z);
// The glide towards the targets and the shake, once per frame.
void StepCamera(Camera* camera, float dt);
// Moves the zoom camera's eye along its line of sight; negative amounts come closer.
void ZoomCamera(float amount);

extern Camera* shakeCamera;  // the camera a bomb or whirlpool shakes
extern Camera* zoomCamera;   // the camera the map screen zooms
