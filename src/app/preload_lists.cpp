/*
 * Fixed tables of asset names, with no code of their own, that start-up walks by index. The header
 * has to be included here: its extern declarations give these constants external linkage, which a
 * const at file level would otherwise lack. Each array states its length, so a surplus name does
 * not compile, but a missing one leaves a null pointer at the end; change the length here and in
 * the header together.
 */
#include "app/preload_lists.h"

// Bare names: the folder is added when they are loaded.
const char* const PreloadStartupModels[3] = {"LogoKv", "ProgressBody", "ProgressBar"};
const char* const PreloadExplosionModels[2] = {"BallBlow", "BallBlow01"};
const char* const PreloadFieldModels[6] = {"Bonus", "BonusAim", "BombBody", "BombLed", "Pusher", "PusherMotor"};

const char* const PreloadParticleTextures[11] = {
    "Ripple.dds",   "ParticleExplode.dds", "particlefire.dds",  "ParticleFlare.dds",
    "particlesand.dds", "particle.dds",    "particleGreen.dds", "particlePink.dds",
    "particleYellow.dds", "particleRed.dds", "particle1.dds",
};
// The whirlpool's capsule too: the first one to fall would otherwise read and decode
// its picture in the middle of play.
const char* const PreloadBonusTextures[9] = {
    "BonusAim.dds", "BonusBomb.dds", "BonusBack.dds", "BonusStop.dds", "BonusSlow.dds",
    "BonusJoker.dds", "Bonus.dds", "BonusEnv.dds", "BonusMega.dds",
};
const char* const PreloadSharedTextures[8] = {
    "main_font.dds", "text_font.dds", "DecalJoker.dds", "ReflGem.dds",
    "BombTexMap.dds", "PusherM.dds",  "Puz.dds",        "BallShadow.dds",
};
const char* const PreloadLogoTexture = "logo1.dds";

// Takes the tens and the units as two numbers: frame 7 gives "noise07.dds" and frame 31
// "noise31.dds".
const char* const CausticFrameFormat = "noise%d%d.dds";

const char* const PreloadFonts[3] = {"text_font.gfd", "main_font.gfd", "term2.gfd"};

// Unlike the texture names above, these carry their folder.
const char* const SplashImages[2] = {"Textures\\splash1.jpg", "Textures\\splash2.jpg"};

// The sizes add up to the 50 effects, and the groups begin at entries 0, 9, 19 and 32. Adding a
// sound means raising its group's size as well, or every later group shifts by one.
const int PreloadEffectGroupSizes[PreloadEffectGroupCount] = {9, 10, 13, 18};
const char* const PreloadEffects[50] = {
    // Bonuses.
    "Sound\\Bonus_Create.ogg", "Sound\\Bonus_Slow.ogg", "Sound\\Bonus_Back.ogg", "Sound\\Bonus_Stop.ogg",
    "Sound\\Bonus_Blow.ogg", "Sound\\Bonus_Joker.ogg", "Sound\\Bonus_Aim.ogg", "Sound\\Bonus_Lost.ogg",
    "Sound\\Bonus_Bomb_Explode.ogg",
    // Balls and fish.
    "Sound\\Balls_Create.ogg", "Sound\\Balls_Explode_1.ogg", "Sound\\Balls_Explode_2.ogg",
    "Sound\\Balls_Explode_3.ogg", "Sound\\Balls_Explode_4.ogg", "Sound\\Fish_In.ogg", "Sound\\Fish_Out.ogg",
    "Sound\\Fish_Explode.ogg", "Sound\\Second.ogg", "Sound\\Balls_Out.ogg",
    // Hits, pushers, the crusher and the ship.
    "Sound\\Bomb_Timer.ogg", "Sound\\Balls_Hit_1.ogg", "Sound\\Balls_Hit_2.ogg", "Sound\\Balls_Hit_3.ogg",
    "Sound\\Balls_Hit_4.ogg", "Sound\\Pusher_Acc.ogg", "Sound\\Pusher_Explode.ogg", "Sound\\Pusher_Die.ogg",
    "Sound\\Crusher_Eat.ogg", "Sound\\Crusher_Work.ogg", "Sound\\Ship_Swap.ogg", "Sound\\Ship_Throw.ogg",
    "Sound\\Game_Life.ogg",
    // Menus, level changes, the whirlpool and the ambience.
    "Sound\\Button_Click_01.ogg", "Sound\\Button_Click_02.ogg", "Sound\\Button_Click_03.ogg",
    "Sound\\Button_Click_04.ogg", "Sound\\Game_Win.ogg", "Sound\\Game_Finish.ogg", "Sound\\Info_Hide.ogg",
    "Sound\\Info_Show.ogg", "Sound\\Menu_Hide.ogg", "Sound\\Menu_Show.ogg", "Sound\\Level_Next.ogg",
    "Sound\\whirp_shot.ogg", "Sound\\whirp_up.ogg", "Sound\\whirp_down.ogg", "Sound\\amb_bubble.ogg",
    "Sound\\amb_three.ogg", "Sound\\amb_one.ogg", "Sound\\amb_vspl.ogg",
};
