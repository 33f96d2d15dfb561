// The menu models of "Models\Common\" and their textures: the glass window with its
// rotor, the info board with its twin rotors, the small logo under the menus, the button
// models, the click clock of the cursor and the invisible picker.
#pragma once

#include <string>

// All of them share one texture, "MenuWindow.dds": the game binds the rotor's texture
// for the window, the info board and their rotors, and leaves it bound for the buttons.
constexpr const char* kMenuTexture = "MenuWindow.dds";

bool WriteGuiModels(const std::string& root);
