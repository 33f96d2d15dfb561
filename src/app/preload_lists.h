// The names start-up loads into the caches before the first menu, in the order it loads
// them, so that play never waits for a shared file. The content generator's manifest
// test checks every one of them against the install folder.
#pragma once

// Models loaded through "Models\\Common\\%s": the logo surface and the loading bar first,
// then the explosions and the play-field models.
extern const char* const PreloadStartupModels[3];    // LogoKv, ProgressBody, ProgressBar
extern const char* const PreloadExplosionModels[2];  // BallBlow, BallBlow01
extern const char* const PreloadFieldModels[6];      // Bonus ... PusherMotor

// Textures loaded through the texture cache, in start-up's three groups.
extern const char* const PreloadParticleTextures[11];
extern const char* const PreloadBonusTextures[9];
extern const char* const PreloadSharedTextures[8];
// The logo's texture, loaded with the logo model.
extern const char* const PreloadLogoTexture;

// The 32 caustic frames: entry i is formatted from i / 10 and i % 10.
constexpr int CausticFrameCount = 32;
extern const char* const CausticFrameFormat;  // "noise%d%d.dds"

// The fonts of the HUD texts and the loading caption, under "Fonts\\".
extern const char* const PreloadFonts[3];

// The two splash cards shown at the end of start-up.
extern const char* const SplashImages[2];

// Every sound effect, decoded once at start-up by playing it silently, in four groups
// (a loading frame follows each group). Game paths.
constexpr int PreloadEffectGroupCount = 4;
extern const int PreloadEffectGroupSizes[PreloadEffectGroupCount];  // 9, 10, 13, 18
extern const char* const PreloadEffects[50];
