#include "content/content.h"

// Filled in by the content work.
bool GenerateLevelTable(const std::string&) { return true; }
