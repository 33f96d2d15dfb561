// Fixtures that load fonts, models, textures or pop-ups from an install folder of their
// own, or on a device of their own, empty the world's caches and lists again when they
// end, so that the next case of the same process finds them as the run started.
#pragma once

// Releases the level and map pop-ups and their pool, the loading screen, every cached model and texture
// and the font cache, and forgets the asset store's device. Call it before the device
// is closed.
void EmptyWorldCaches();

// Calls EmptyWorldCaches when it goes out of scope; declare it after the device's fixture
// so that it runs first.
struct WorldCachesEmptier {
    ~WorldCachesEmptier() { EmptyWorldCaches(); }
};
