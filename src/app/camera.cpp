/*
 * Defines the shared camera pointers, both starting null, and camera functions that leave the
 * camera untouched.
 */
#include "app/camera.h"

// Replaced by the camera work.
Camera* shakeCamera = nullptr;
Camera* zoomCamera = nullptr;
bool SetProjection(GfxDevice*, float, float, float) { return false; }
void UpdateView(GfxDevice*, Camera*) {}
void SetCameraEye(Camera*, float, float, float) {}
void StepCamera(Camera*, float) {}
void ZoomCamera(float) {}
