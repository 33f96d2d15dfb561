// The keyboard commands polled before each frame: pause keys and developer keys.
#pragma once

struct GfxDevice;
struct Camera;

void RunHotkeys(GfxDevice* device, Camera* camera);
