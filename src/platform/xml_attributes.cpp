/*
 * Reads numbers and text from XML attributes into the caller's variables. ReadIntAttribute tells
 * an absent attribute from a bad one and leaves the number itself to ParseXmlInt, which writes
 * only after every check has passed.
 */
#include "platform/xml_attributes.h"

#include <tinyxml.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/plain_text.h"

bool ParseXmlInt(const char* text, int32_t* value)
{
    if (!text) return false;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // Exactly one sign may come before the digits: "-5" passes, "+-5" and "-" do not. Without this
    // test strtoll would turn such text into 0.
    const char* digits = (*p == '+' || *p == '-') ? p + 1 : p;
    if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
    errno = 0;
    // Parsing starts at the sign, so "-12px" gives -12. The wider type lets 2147483648 be seen as
    // too large.
    long long v = std::strtoll(p, nullptr, 10);
    // The parser of the C library leaves a number too large for an int undefined.
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    *value = int32_t(v);
    return true;
}

XmlValue ReadIntAttribute(const TiXmlElement* element, const char* name, int32_t* value)
{
    const char* text = element->Attribute(name);
    if (!text) return XmlValue::Missing;
    return ParseXmlInt(text, value) ? XmlValue::Read : XmlValue::Malformed;
}

bool CopyTextAttribute(const TiXmlElement* element, const char* name, char* out, size_t outSize)
{
    return CopyTextIfItFits(out, outSize, element->Attribute(name));
}
