#include "support/world_reset.h"

#include "world/asset_store.h"
#include "world/loading_screen.h"
#include "world/text.h"

void EmptyWorldCaches()
{
    // Pop-ups and the bar's caption release their buffers while the device still exists.
    ClearPopupTexts(&LevelPopups);
    ClearPopupTexts(&MapPopups);
    DestroyPopupPool();
    ResetLoadingScreen();
    ShutdownAssetStore();
    Assets.device = nullptr;
    ClearFontCache();
}
