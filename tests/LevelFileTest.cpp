/*
 * Tests the LevelFile attribute readers and writers against small XML documents built with
 * parseXml. Element wraps a one-element document whose attribute "v" holds each case's text. The
 * table tests set the output to a sentinel first, so each case checks two things: the ValueResult
 * returned, and whether the output was written. The last test writes attributes with the writers
 * and reads one of them back with a reader.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/ReadingSupport.h"
#include "world/LevelFile.h"

using namespace LevelFile;

// One element with the attribute "v" set to value, or without it when value is null.
class Element {
public:
    // The value is pasted into the markup verbatim, so case texts are limited to characters that
    // need no XML escaping. A null value gives an element with no attribute at all, which differs
    // from an empty one.
    explicit Element(const char* value)
        : doc(parseXml(value ? std::string("<e v=\"") + value + "\"/>" : std::string("<e/>")))
    {
    }
    // Nodes returned by node() belong to this document, so they are used only while their Element
    // is alive, which is one loop pass in the tests.
    ~Element() { xmlFreeDoc(doc); }
    xmlNodePtr node() const { return rootOf(doc); }

private:
    xmlDocPtr doc;
};

struct IntegerCase {
    const char* text;
    int value;
};

TEST(LevelFile, IntegersReadAsTheStandardDecimalConversion)
{
    // Conversion skips leading spaces, takes a sign, and stops at the first non-digit, so "10.00"
    // reads 10 and "  -7x" reads -7. Text with no digits still reports VALUE_OK with 0.
    // Out-of-range text clamps to INT_MAX or INT_MIN.
    const IntegerCase cases[] = {
        {"10", 10},    {"10.00", 10},        {"  -7x", -7},       {"+3", 3},
        {"abc", 0},    {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const IntegerCase& c : cases) {
        const Element e(c.text);
        // The sentinel shows that even "abc" overwrites the output, since 0 is written.
        int value = 12345;
        EXPECT_EQ(readInteger(e.node(), "v", &value), VALUE_OK) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

struct RealCase {
    const char* text;
    ValueResult result;
    double value;
};

TEST(LevelFile, RealsReadAsTheStandardConversionAndMustBeFinite)
{
    // Trailing text is ignored and digitless text reads 0 as OK. A result that is not finite
    // ("nan", "inf", or "-1e999", which overflows) is VALUE_INVALID and leaves the output
    // untouched.
    const RealCase cases[] = {
        {"10.75", VALUE_OK, 10.75}, {"1e2", VALUE_OK, 100.0},    {"3.5kg", VALUE_OK, 3.5},
        {"abc", VALUE_OK, 0.0},     {"nan", VALUE_INVALID, -1.0}, {"inf", VALUE_INVALID, -1.0},
        {"-1e999", VALUE_INVALID, -1.0},
    };
    for (const RealCase& c : cases) {
        const Element e(c.text);
        // The sentinel -1.0 is not any case's OK value, so an untouched output is distinguishable
        // from a written one.
        double value = -1.0;
        EXPECT_EQ(readReal(e.node(), "v", &value), c.result) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(LevelFile, AnAbsentAndAnEmptyAttributeAreBothMissing)
{
    // The null entry gives no attribute and the empty string gives v="". Every reader must treat
    // both alike, returning VALUE_MISSING and leaving its output as it was.
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        const Element e(text);
        int i = 1;
        double d = 2.0;
        Point p(3.0f, 4.0f);
        RGBColour c(5, 6, 7);
        Rotation r = ROTATION_ANTICLOCKWISE;
        EXPECT_EQ(readInteger(e.node(), "v", &i), VALUE_MISSING);
        EXPECT_EQ(readReal(e.node(), "v", &d), VALUE_MISSING);
        EXPECT_EQ(readPoint(e.node(), "v", &p), VALUE_MISSING);
        EXPECT_EQ(readColour(e.node(), "v", &c), VALUE_MISSING);
        EXPECT_EQ(readRotation(e.node(), "v", &r), VALUE_MISSING);
        EXPECT_EQ(i, 1);
        EXPECT_EQ(d, 2.0);
        EXPECT_EQ(p.x, 3.0f);
        EXPECT_EQ(c.blue, 7);
        EXPECT_EQ(r, ROTATION_ANTICLOCKWISE);
        EXPECT_TRUE(AttributeText(e.node(), "v").missing());
        EXPECT_STREQ(AttributeText(e.node(), "v").text(), "");
    }
    // A null node counts as missing too, not as an error.
    EXPECT_TRUE(AttributeText(nullptr, "v").missing());
}

struct PointCase {
    const char* text;
    ValueResult result;
    float x;
    float y;
};

TEST(LevelFile, PointsAreTwoRealsAroundTheFirstComma)
{
    // Text is split at the first comma, and each side is read like a real, so ",5" gives x 0 and
    // "1,2,3" ignores the third part. No comma at all is VALUE_IGNORED. A side that is not finite,
    // or is beyond ±8192, is VALUE_INVALID, while exactly 8192 passes.
    const PointCase cases[] = {
        {"160,230", VALUE_OK, 160.0f, 230.0f},
        {"1.5,-2.25", VALUE_OK, 1.5f, -2.25f},
        {",5", VALUE_OK, 0.0f, 5.0f},
        {"a,b", VALUE_OK, 0.0f, 0.0f},
        {"1,2,3", VALUE_OK, 1.0f, 2.0f},
        {"8192,-8192", VALUE_OK, 8192.0f, -8192.0f},
        {"160", VALUE_IGNORED, -1.0f, -1.0f},
        {"nan,1", VALUE_INVALID, -1.0f, -1.0f},
        {"1,inf", VALUE_INVALID, -1.0f, -1.0f},
        {"1e40,0", VALUE_INVALID, -1.0f, -1.0f},
        {"8193,0", VALUE_INVALID, -1.0f, -1.0f},
        {"0,-9000", VALUE_INVALID, -1.0f, -1.0f},
    };
    for (const PointCase& c : cases) {
        const Element e(c.text);
        // In "1,inf" x is valid but must not be written either: an IGNORED or INVALID point leaves
        // both fields at -1.
        Point p(-1.0f, -1.0f);
        EXPECT_EQ(readPoint(e.node(), "v", &p), c.result) << c.text;
        EXPECT_EQ(p.x, c.x) << c.text;
        EXPECT_EQ(p.y, c.y) << c.text;
    }
}

struct ColourCase {
    const char* text;
    ValueResult result;
    int red;
    int green;
    int blue;
};

TEST(LevelFile, ColoursAreSevenCharactersOfHexadecimalPairs)
{
    // Only the length is checked, which must be exactly seven characters. The first character may
    // be anything ("x0a0B0c"). Each pair reads as hexadecimal in either case, up to its first
    // non-hex digit: "ZZ" gives 0, "F " gives 15, "8Z" gives 8 and "0-" gives 0. Six or eight
    // characters are ignored and leave 1,2,3 untouched.
    const ColourCase cases[] = {
        {"#FF8000", VALUE_OK, 255, 128, 0},
        {"#ff8000", VALUE_OK, 255, 128, 0},
        {"x0a0B0c", VALUE_OK, 10, 11, 12},
        {"#ZZ8000", VALUE_OK, 0, 128, 0},
        {"#F 8Z0-", VALUE_OK, 15, 8, 0},
        {"FF8000", VALUE_IGNORED, 1, 2, 3},
        {"#FF80001", VALUE_IGNORED, 1, 2, 3},
    };
    for (const ColourCase& c : cases) {
        const Element e(c.text);
        RGBColour colour(1, 2, 3);
        EXPECT_EQ(readColour(e.node(), "v", &colour), c.result) << c.text;
        EXPECT_EQ(colour.red, c.red) << c.text;
        EXPECT_EQ(colour.green, c.green) << c.text;
        EXPECT_EQ(colour.blue, c.blue) << c.text;
    }
}

TEST(LevelFile, RotationsAreTwoExactWords)
{
    Rotation r = ROTATION_ANTICLOCKWISE;
    EXPECT_EQ(parseRotation("clockwise", &r), VALUE_OK);
    EXPECT_EQ(r, ROTATION_CLOCKWISE);
    EXPECT_EQ(parseRotation("anticlockwise", &r), VALUE_OK);
    EXPECT_EQ(r, ROTATION_ANTICLOCKWISE);
    for (const char* word : {"Clockwise", "clockwise ", "counterclockwise", "1"}) {
        EXPECT_EQ(parseRotation(word, &r), VALUE_INVALID) << word;
    }
    EXPECT_EQ(r, ROTATION_ANTICLOCKWISE);
}

TEST(LevelFile, ElementsAreMatchedByTypeAndExactName)
{
    // libxml2 names text nodes "text", so the third child checks that node type matters, not just
    // the name. The capitalised "Line" checks that name matching is case-sensitive.
    const xmlDocPtr doc = parseXml("<track><line/><Line/>text</track>");
    const xmlNodePtr track = rootOf(doc);
    EXPECT_TRUE(isElement(track, "track"));
    EXPECT_TRUE(isElement(track->children, "line"));
    EXPECT_FALSE(isElement(track->children->next, "line"));
    EXPECT_FALSE(isElement(track->children->next->next, "text"));
    EXPECT_FALSE(isElement(nullptr, "line"));
    EXPECT_STREQ(nodeName(track->children->next), "Line");
    // nodeName gives an empty string rather than null for a missing node.
    EXPECT_STREQ(nodeName(nullptr), "");
    xmlFreeDoc(doc);
}

static std::string attribute(xmlNodePtr node, const char* name)
{
    // Copying into a std::string lets the callers compare with EXPECT_EQ by value.
    const AttributeText text(node, name);
    return text.text();
}

TEST(LevelFile, WritersUseTheReadersSyntax)
{
    const xmlDocPtr doc = parseXml("<level/>");
    const xmlNodePtr node = newChild(rootOf(doc), "train");
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(writePoint(node, "start", Point(10.7f, 20.2f)));
    EXPECT_TRUE(writePoint(node, "negative", Point(-3.9f, -0.5f)));
    EXPECT_TRUE(writePoint(node, "huge", Point(1e30f, -1e30f)));
    EXPECT_TRUE(writePoint(node, "whole", Point(80.0f, -115.0f)));
    EXPECT_TRUE(writePoint(node, "nearly", Point(146.999f, -0.001f)));
    EXPECT_TRUE(writeReal(node, "speed", 10.0));
    EXPECT_TRUE(writeReal(node, "big", 1e20));
    EXPECT_TRUE(writeInteger(node, "number", -42));
    EXPECT_TRUE(writeColour(node, "colour", RGBColour(255, 128, 0)));
    EXPECT_TRUE(writeRotation(node, "cw", ROTATION_CLOCKWISE));
    EXPECT_TRUE(writeRotation(node, "other", static_cast<Rotation>(7)));
    // Points are written with two decimals, except that a value which rounds to a whole number is
    // written without them: 146.999 gives "147" and -0.001 gives "0". Values beyond the int range
    // clamp, so 1e30 gives "2147483647".
    EXPECT_EQ(attribute(node, "start"), "10.70,20.20");
    EXPECT_EQ(attribute(node, "negative"), "-3.90,-0.50");
    EXPECT_EQ(attribute(node, "huge"), "2147483647,-2147483648");
    EXPECT_EQ(attribute(node, "whole"), "80,-115");
    EXPECT_EQ(attribute(node, "nearly"), "147,0");
    // Reals always keep two decimals and are never clamped: 1e20 is written in full.
    EXPECT_EQ(attribute(node, "speed"), "10.00");
    EXPECT_EQ(attribute(node, "big"), "100000000000000000000.00");
    EXPECT_EQ(attribute(node, "number"), "-42");
    EXPECT_EQ(attribute(node, "colour"), "#FF8000");
    EXPECT_EQ(attribute(node, "cw"), "clockwise");
    // Any rotation other than clockwise, including the out-of-range 7, is written as
    // "anticlockwise".
    EXPECT_EQ(attribute(node, "other"), "anticlockwise");
    EXPECT_EQ(newChild(nullptr, "train"), nullptr);
    // Writers report failure with false on a null node.
    EXPECT_FALSE(writeInteger(nullptr, "number", 1));

    RGBColour read;
    // The colour written as "#FF8000" reads back through readColour, which shows the two syntaxes
    // agree.
    EXPECT_EQ(readColour(node, "colour", &read), VALUE_OK);
    EXPECT_EQ(read.red, 255);
    EXPECT_EQ(read.green, 128);
    xmlFreeDoc(doc);
}
