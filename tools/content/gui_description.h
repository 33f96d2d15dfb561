// The menu description "Data\GUI.xml": the fonts, and every form with its labels and
// buttons. Written after the fonts, whose glyphs it measures: the writer refuses a
// description that would overflow the game's tables, name a missing font or model, use
// a character the font lacks, or put a text outside its window or button.
#pragma once

#include <string>

bool WriteGuiDescription(const std::string& root);
