#include "content/content.h"

// Filled in by the content work.
bool GenerateModels(const std::string&) { return true; }
