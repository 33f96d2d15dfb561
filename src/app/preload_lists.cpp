#include "app/preload_lists.h"

const char* const PreloadStartupModels[3] = {"LogoKv", "ProgressBody", "ProgressBar"};
const char* const PreloadExplosionModels[2] = {"BallBlow", "BallBlow01"};
const char* const PreloadFieldModels[6] = {"Bonus", "BonusAim", "BombBody", "BombLed", "Pusher", "PusherMotor"};

const char* const PreloadParticleTextures[11] = {
    "Ripple.dds",   "ParticleExplode.dds", "particlefire.dds",  "ParticleFlare.dds",
    "particlesand.dds", "particle.dds",    "particleGreen.dds", "particlePink.dds",
    "particleYellow.dds", "particleRed.dds", "particle1.dds",
};
const char* const PreloadBonusTextures[8] = {
    "BonusAim.dds", "BonusBomb.dds", "BonusBack.dds", "BonusStop.dds",
    "BonusSlow.dds", "BonusJoker.dds", "Bonus.dds",   "BonusEnv.dds",
};
const char* const PreloadSharedTextures[8] = {
    "main_font.dds", "text_font.dds", "DecalJoker.dds", "ReflGem.dds",
    "BombTexMap.dds", "PusherM.dds",  "Puz.dds",        "BallShadow.dds",
};
const char* const PreloadLogoTexture = "logo1.dds";

const char* const CausticFrameFormat = "noise%d%d.dds";

const char* const PreloadFonts[3] = {"text_font.gfd", "main_font.gfd", "term2.gfd"};

const char* const SplashImages[2] = {"Textures\\splash1.jpg", "Textures\\splash2.jpg"};
