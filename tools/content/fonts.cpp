#include "content/content.h"

// Filled in by the content work.
bool GenerateFonts(const std::string&) { return true; }
