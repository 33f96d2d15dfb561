// The shapes of the reef fish, for families that make further cuts of them.
#pragma once

#include "lib/fish_body.h"

// The slim schooling fish of "FishSmall" (skins "FishSmall1.dds" to "FishSmall5.dds").
FishForm SmallFishForm();
