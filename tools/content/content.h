// The families of generated content. Each writes its files under the install folder
// `root` (the folder beside the built executable) and returns false on any failure.
#pragma once

#include <string>

bool GenerateFonts(const std::string& root);
bool GenerateTextures(const std::string& root);
bool GenerateModels(const std::string& root);
bool GenerateSounds(const std::string& root);
bool GenerateMusic(const std::string& root);
bool GenerateLevelTable(const std::string& root);
// Every level scene ("Levels\\Level01.a" ...) with its paths, models and textures.
bool GenerateLevels(const std::string& root);
// "Data\\icon.png" and "Data\\cursor.png", the game window's icon and mouse cursor.
bool GenerateWindowPictures(const std::string& root);
bool GenerateGui(const std::string& root);
bool GeneratePanel(const std::string& root);
// The balls, their explosions, decals, bubble reflection and shadow.
bool GenerateBalls(const std::string& root);
// The pusher behind every train, its propeller and its overlay texture.
bool GeneratePusher(const std::string& root);
// The submarine: body, manipulators, next-ball socket, propeller, textures and whirlpool rays.
bool GenerateShip(const std::string& root);
// The bonus capsule and its kinds' textures, the aim beam, and the bomb with its lamp.
bool GenerateBonuses(const std::string& root);
// The fish and the shrimp of "Models\\Common\\" with their skins.
bool GenerateFish(const std::string& root);
// The crusher's machine, jaws, radar and flame with their skins.
bool GenerateCrushers(const std::string& root);
// The gem and ice reflection maps, the flare's picture and its model.
bool GenerateSceneEffects(const std::string& root);
// The ice monster's end in the last level, with its skin.
bool GenerateIceEnding(const std::string& root);
// "Levels\\Mini.a", the map's models and textures and the tutorial pictures.
bool GenerateMap(const std::string& root);
