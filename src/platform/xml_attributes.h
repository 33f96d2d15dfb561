// Attributes of the game's XML data files, read by one rule: a number is a decimal
// integer as "%d" reads it (blanks, a sign, digits; what follows the digits is ignored)
// that fits in 32 bits. A missing attribute leaves the value as it was (its default);
// one that is not such a number is refused and leaves it as well.
#pragma once

#include <cstddef>
#include <cstdint>

class TiXmlElement;

enum class XmlValue {
    Read,       // the value was taken
    Missing,    // no such attribute; the value is unchanged
    Malformed,  // present but not a number that fits; the value is unchanged
};

// The number at the start of text by the rule above; false (value unchanged) otherwise.
bool ParseXmlInt(const char* text, int32_t* value);
XmlValue ReadIntAttribute(const TiXmlElement* element, const char* name, int32_t* value);
// Copies a text attribute that must be present and fit, terminator included, in out;
// otherwise out is unchanged and the result is false.
bool CopyTextAttribute(const TiXmlElement* element, const char* name, char* out, size_t outSize);
