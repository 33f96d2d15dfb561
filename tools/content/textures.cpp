#include "content/content.h"

// Filled in by the content work.
bool GenerateTextures(const std::string&) { return true; }
