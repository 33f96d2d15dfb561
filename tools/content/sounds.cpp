#include "content/content.h"

// Filled in by the content work.
bool GenerateSounds(const std::string&) { return true; }
