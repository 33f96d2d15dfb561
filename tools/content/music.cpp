#include "content/content.h"

// Filled in by the content work.
bool GenerateMusic(const std::string&) { return true; }
