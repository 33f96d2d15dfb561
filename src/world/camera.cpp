#include "world/camera.h"

#include "platform/gfx.h"
#include "platform/system.h"

#include <cstdlib>

// Both point at theApp's camera from start-up on.
Camera* shakeCamera = nullptr;
Camera* zoomCamera = nullptr;

// The picture keeps the proportions of 800 x 600 (roughly) in every resolution.
static const float kAspect = 1.3f;

bool SetProjection(GfxDevice* device, float fieldOfView, float nearPlane, float farPlane)
{
    if (!device) return false;
    GfxSetTransform(device, GFX_PROJECTION, MatPerspectiveFovLH(fieldOfView, kAspect, nearPlane, farPlane));
    return true;
}

void UpdateView(GfxDevice* device, Camera* camera)
{
    camera->view = MatLookAtLH(camera->eye, camera->lookAt, camera->up);
    if (device) GfxSetTransform(device, GFX_VIEW, camera->view);
}

void SetCameraEye(Camera* camera, float x, float y, float z)
{
    camera->eye = camera->eyeTarget = Vec3{x, y, z};
}

void StepCamera(Camera* camera, float dt)
{
    // Exponential approach at rate 2 per second: a tenth of the way per 0.05 s frame.
    camera->eye = Vec3Add(camera->eye, Vec3Scale(Vec3Sub(camera->eyeTarget, camera->eye), 2 * dt));
    Vec3 lookAtStep = Vec3Scale(Vec3Sub(camera->lookAtTarget, camera->lookAt), 2 * dt);
    camera->shakeDuration -= dt;
    if (camera->shakeTimer > 0) {
        camera->shakeTimer -= dt;
        camera->eye = Vec3Add(camera->eye, Vec3Scale(camera->shakeVelocity, dt));
    } else if (camera->shakeDuration > 0) {
        // A new jolt only when the last one has ended; each is weaker and goes only
        // sideways and in depth, so the picture jitters without bobbing.
        camera->shakeDuration -= dt;
        camera->shakeTimer = static_cast<float>(GameRandom() % 100) / 800.0f;
        float x = static_cast<float>(GameRandom() % 100) / 100.0f - 0.5f;
        float z = static_cast<float>(GameRandom() % 100) / 100.0f - 0.5f;
        camera->shakeVelocity = Vec3Scale(Vec3Normalize(Vec3{x, 0, z}), camera->shakeStrength);
        camera->shakeStrength *= 0.82f;
    }
    camera->lookAt = Vec3Add(camera->lookAt, lookAtStep);
}

void ZoomCamera(float amount)
{
    Camera* camera = zoomCamera;
    if (!camera) return;
    Vec3 v = Vec3Sub(camera->eye, camera->lookAt);
    float distance = Vec3Length(v);
    Vec3 u = Vec3Normalize(v);
    camera->eye = Vec3Add(camera->lookAt, Vec3Scale(u, distance + amount));
    // The device gets the new view with the loop's next view update.
    UpdateView(nullptr, camera);
}
