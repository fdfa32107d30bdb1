/*
 * Converts level-file attribute text to values and back. A read helper takes the attribute through
 * AttributeText, which holds the libxml copy and frees it on scope exit, turns absent or empty
 * text into VALUE_MISSING, and otherwise passes the text to the matching parse function; the
 * output is written only on success. Write helpers format the value into a local buffer and add it
 * to the element as a new attribute.
 */
#include "world/LevelFile.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace LevelFile {

// Shared by parseRotation and writeRotation, so a written rotation reads back unchanged.
static const char* const CLOCKWISE_WORD = "clockwise";
static const char* const ANTICLOCKWISE_WORD = "anticlockwise";

// Large enough for any double written with "%.2f" (309 digits, sign, point, two decimals).
static const size_t NUMBER_TEXT_SIZE = 400;

// xmlGetProp gives the caller its own copy, freed in the destructor; a null node leaves value
// null, which reads as missing.
AttributeText::AttributeText(const xmlNodePtr node, const char* name)
    : value(node ? xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)) : nullptr)
{
}

AttributeText::~AttributeText()
{
    if (value) {
        xmlFree(value);
    }
}

bool AttributeText::missing() const
{
    return !value || value[0] == '\0';
}

const char* AttributeText::text() const
{
    return value ? reinterpret_cast<const char*>(value) : "";
}

int parseInteger(const char* text)
{
    // No end pointer: leading junk gives 0 and trailing text is ignored, so "12px" reads as 12 and
    // "abc" as 0. Where long is wider than int, "3000000000" is clamped to INT_MAX.
    const long read = std::strtol(text, nullptr, 10);
    if (read > INT_MAX) {
        return INT_MAX;
    }
    if (read < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(read);
}

double parseReal(const char* text)
{
    return std::strtod(text, nullptr);
}

static bool usableCoordinate(const float value)
{
    return std::isfinite(value) && std::fabs(value) <= MAX_COORDINATE;
}

ValueResult parsePoint(const char* text, Point* out)
{
    // Examples: "12.5,30" gives (12.5, 30); "12" has no comma and is ignored; "9000,1" exceeds
    // MAX_COORDINATE and is invalid; in both failures the output stays unchanged.
    const char* const comma = std::strchr(text, ',');
    if (!comma) {
        return VALUE_IGNORED;
    }
    // The conversion of the first real stops at the comma by itself.
    const Point read(static_cast<float>(parseReal(text)), static_cast<float>(parseReal(comma + 1)));
    if (!usableCoordinate(read.x) || !usableCoordinate(read.y)) {
        return VALUE_INVALID;
    }
    *out = read;
    return VALUE_OK;
}

static int hexDigit(const char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// A pair that is not two hexadecimal digits gives its leading digit, or 0.
static Uint8 hexPair(const char* pair)
{
    // Example: "7G" gives 7 and "G7" gives 0; the second digit is read only after the first is
    // valid.
    const int high = hexDigit(pair[0]);
    if (high < 0) {
        return 0;
    }
    const int low = hexDigit(pair[1]);
    if (low < 0) {
        return static_cast<Uint8>(high);
    }
    return static_cast<Uint8>(high * 16 + low);
}

ValueResult parseColour(const char* text, RGBColour* out)
{
    // Only the length is checked and the first character is skipped unread, so "#FF8000" gives
    // (255, 128, 0).
    if (std::strlen(text) != 7) {
        return VALUE_IGNORED;
    }
    *out = RGBColour(hexPair(text + 1), hexPair(text + 3), hexPair(text + 5));
    return VALUE_OK;
}

ValueResult parseRotation(const char* text, Rotation* out)
{
    // Exact, case-sensitive words: "Clockwise" is invalid.
    if (std::strcmp(text, CLOCKWISE_WORD) == 0) {
        *out = ROTATION_CLOCKWISE;
        return VALUE_OK;
    }
    if (std::strcmp(text, ANTICLOCKWISE_WORD) == 0) {
        *out = ROTATION_ANTICLOCKWISE;
        return VALUE_OK;
    }
    return VALUE_INVALID;
}

ValueResult readInteger(const xmlNodePtr node, const char* name, int* out)
{
    // Never invalid: text that is not a number reads as 0 with VALUE_OK.
    const AttributeText value(node, name);
    if (value.missing()) {
        return VALUE_MISSING;
    }
    *out = parseInteger(value.text());
    return VALUE_OK;
}

ValueResult readReal(const xmlNodePtr node, const char* name, double* out)
{
    const AttributeText value(node, name);
    if (value.missing()) {
        return VALUE_MISSING;
    }
    const double read = parseReal(value.text());
    // Catches "nan" and "inf", which strtod accepts.
    if (!std::isfinite(read)) {
        return VALUE_INVALID;
    }
    *out = read;
    return VALUE_OK;
}

ValueResult readPoint(const xmlNodePtr node, const char* name, Point* out)
{
    const AttributeText value(node, name);
    if (value.missing()) {
        return VALUE_MISSING;
    }
    return parsePoint(value.text(), out);
}

ValueResult readColour(const xmlNodePtr node, const char* name, RGBColour* out)
{
    const AttributeText value(node, name);
    if (value.missing()) {
        return VALUE_MISSING;
    }
    return parseColour(value.text(), out);
}

ValueResult readRotation(const xmlNodePtr node, const char* name, Rotation* out)
{
    const AttributeText value(node, name);
    if (value.missing()) {
        return VALUE_MISSING;
    }
    return parseRotation(value.text(), out);
}

bool isElement(const xmlNodePtr node, const char* name)
{
    // The compare is exact and case-sensitive; a null node or a non-element is never a match.
    return node && node->type == XML_ELEMENT_NODE
           && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

const char* nodeName(const xmlNodePtr node)
{
    return node && node->name ? reinterpret_cast<const char*>(node->name) : "";
}

xmlNodePtr newChild(const xmlNodePtr parent, const char* name)
{
    // A null parent gives null without calling libxml, so when a parent could not be made, each
    // child below it fails quietly too.
    if (!parent) {
        return nullptr;
    }
    return xmlNewChild(parent, nullptr, reinterpret_cast<const xmlChar*>(name), nullptr);
}

bool writeText(const xmlNodePtr node, const char* name, const char* text)
{
    if (!node) {
        return false;
    }
    return xmlNewProp(node, reinterpret_cast<const xmlChar*>(name),
                      reinterpret_cast<const xmlChar*>(text))
           != nullptr;
}

bool writeInteger(const xmlNodePtr node, const char* name, const int value)
{
    char text[NUMBER_TEXT_SIZE];
    std::snprintf(text, sizeof(text), "%d", value);
    return writeText(node, name, text);
}

bool writeReal(const xmlNodePtr node, const char* name, const double value)
{
    char text[NUMBER_TEXT_SIZE];
    std::snprintf(text, sizeof(text), "%.2f", value);
    return writeText(node, name, text);
}

// Truncation toward zero, kept inside int's range (a float beyond it has no int).
static int truncatedCoordinate(const float value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // 2147483520 is the largest float below 2^31; it and anything above become INT_MAX. -2^31 is
    // exact as a float.
    if (value >= 2147483520.0f) {
        return INT_MAX;
    }
    if (value <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// A whole coordinate is written as it always was. A fraction is kept to two decimals: a
// spiral's turns are derived again from its stored end, and a truncated end put a small
// spiral a turn out; the next section starts on that end, so every section writes alike.
static void formatCoordinate(const float value, char* text, const size_t size)
{
    // Examples: 7.0 gives "7"; 3.14159 rounds to 314 hundredths and gives "3.14"; 2.999 rounds to
    // 300 and gives "3"; -0.001 rounds to minus zero, whose fmod equals 0, so it gives "0". A
    // float with a fraction is under 2^23 in size, so hundredths / 100 fits an int.
    const double hundredths = std::round(static_cast<double>(value) * 100.0);
    if (!std::isfinite(value) || value == std::trunc(value)) {
        std::snprintf(text, size, "%d", truncatedCoordinate(value));
    } else if (std::fmod(hundredths, 100.0) == 0.0) {
        std::snprintf(text, size, "%d", static_cast<int>(hundredths / 100.0));
    } else {
        std::snprintf(text, size, "%.2f", hundredths / 100.0);
    }
}

bool writePoint(const xmlNodePtr node, const char* name, const Point value)
{
    char x[NUMBER_TEXT_SIZE];
    char y[NUMBER_TEXT_SIZE];
    formatCoordinate(value.x, x, sizeof(x));
    formatCoordinate(value.y, y, sizeof(y));
    char text[2 * NUMBER_TEXT_SIZE];
    // No space after the comma; parsePoint splits on the comma.
    std::snprintf(text, sizeof(text), "%s,%s", x, y);
    return writeText(node, name, text);
}

bool writeColour(const xmlNodePtr node, const char* name, const RGBColour value)
{
    char text[NUMBER_TEXT_SIZE];
    // Upper-case hex; parseColour takes either case.
    std::snprintf(text, sizeof(text), "#%02X%02X%02X", value.red, value.green, value.blue);
    return writeText(node, name, text);
}

bool writeRotation(const xmlNodePtr node, const char* name, const Rotation value)
{
    return writeText(node, name,
                     value == ROTATION_CLOCKWISE ? CLOCKWISE_WORD : ANTICLOCKWISE_WORD);
}

} // namespace LevelFile
