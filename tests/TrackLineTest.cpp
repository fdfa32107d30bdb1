/*
 * Checks TrackLine, a straight track section between two points. It covers the shape fields the
 * constructor and setters derive, moving a point along the line with the leftover distance
 * returned, how far off the line onTrack still accepts a point, which side of a carriage counts as
 * behind, reading and writing the line element, and drawing through a cached surface keyed on a
 * transparent colour. Most tests loop over tables of case structs and tag each failure with the
 * case's name or XML. Death tests check that bad elements, a failed save and an undrawable line
 * end the process with exit code 1 and a logged message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frame/General.h"
#include "tests/support/PixelSupport.h"
#include "tests/support/ReadingSupport.h"
#include "tests/support/TestSupport.h"
#include "world/LevelFile.h"
#include "world/TrackLine.h"

// Rounds a double to float precision and back. The stored angles these tests compare against are
// float-rounded, and EXPECT_DOUBLE_EQ allows only a few units in the last place, so the
// expectations must be rounded the same way.
static double inFloat(const double v)
{
    return static_cast<double>(static_cast<float>(v));
}

struct ShapeCase {
    const char* name;
    Point start;
    Point end;
    double angle;
    double gradient;
    double perpGradient;
    double length;
    bool vertical;
};

TEST(TrackLine, DerivedShapeOfHorizontalVerticalAndZeroLengthLines)
{
    // Horizontal lines expect gradient 0 and perpGradient -pi/2, while vertical ones expect
    // +HUGE_VAL or -HUGE_VAL by direction and perpGradient 0. A zero-length line counts as
    // vertical, with angle 0 and gradient 0. The diagonal is a 3-4-5 triangle: gradient 4/3,
    // perpGradient -3/4 (the negative reciprocal) and length 5.
    const ShapeCase cases[] = {
        {"right", Point(0, 0), Point(10, 0), 0.0, 0.0, -M_PI / 2, 10.0, false},
        {"left", Point(10, 0), Point(0, 0), inFloat(M_PI), 0.0, -M_PI / 2, 10.0, false},
        {"down", Point(5, 0), Point(5, 10), inFloat(M_PI / 2), HUGE_VAL, 0.0, 10.0, true},
        {"up", Point(5, 10), Point(5, 0), inFloat(3 * M_PI / 2), -HUGE_VAL, 0.0, 10.0, true},
        {"point", Point(3, 3), Point(3, 3), 0.0, 0.0, -M_PI / 2, 0.0, true},
        {"diagonal", Point(0, 0), Point(3, 4), inFloat(std::atan(4.0 / 3.0)), 4.0 / 3.0, -0.75,
         5.0, false},
    };
    for (const ShapeCase& c : cases) {
        const TrackLine line(c.start, c.end);
        EXPECT_DOUBLE_EQ(line.angle, c.angle) << c.name;
        EXPECT_DOUBLE_EQ(line.gradient, c.gradient) << c.name;
        EXPECT_DOUBLE_EQ(line.perpGradient, c.perpGradient) << c.name;
        EXPECT_DOUBLE_EQ(line.length, c.length) << c.name;
        EXPECT_EQ(line.vertical, c.vertical) << c.name;
        // Every new line also carries the default colour 20 and has no cached drawing yet.
        EXPECT_EQ(line.sectionType, SECTION_LINE);
        EXPECT_EQ(line.colour, 20u);
        EXPECT_EQ(line.cachedSurface, nullptr);
    }
}

struct MoveCase {
    const char* name;
    Point from;
    Direction dir;
    double distance;
    Point to;
    double rest;
};

TEST(TrackLine, MoveStopsInsideOrLandsOnTheEndWithTheRest)
{
    const TrackLine line(Point(0, 0), Point(10, 0));
    // move leaves the point on the end it reaches and returns the distance left over past it. For
    // example, 7.5 forward from x=4 on this line of length 10 stops at x=10 with 1.5 left. A point
    // beside the line moves parallel to it and keeps its offset of 1.
    const MoveCase cases[] = {
        {"forward exactly to the end", Point(4, 0), DIRECTION_FORWARD, 6.0, Point(10, 0), 0.0},
        {"forward past the end", Point(4, 0), DIRECTION_FORWARD, 7.5, Point(10, 0), 1.5},
        {"forward inside", Point(4, 0), DIRECTION_FORWARD, 2.0, Point(6, 0), 0.0},
        {"back exactly to the start", Point(4, 0), DIRECTION_BACKWARD, 4.0, Point(0, 0), 0.0},
        {"back past the start", Point(4, 0), DIRECTION_BACKWARD, 5.0, Point(0, 0), 1.0},
        {"back inside", Point(4, 0), DIRECTION_BACKWARD, 1.0, Point(3, 0), 0.0},
        {"beside, parallel", Point(4, 1), DIRECTION_FORWARD, 2.0, Point(6, 1), 0.0},
    };
    for (const MoveCase& c : cases) {
        TrackLine l(line.startPosition, line.endPosition);
        Point p = c.from;
        EXPECT_DOUBLE_EQ(l.move(&p, c.dir, c.distance), c.rest) << c.name;
        EXPECT_FLOAT_EQ(p.x, c.to.x) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.to.y) << c.name;
    }
    // On the 3-4-5 diagonal, 2.5 pixels is half the length, so the point lands at (1.5, 2);
    // EXPECT_NEAR absorbs the float rounding of the step.
    TrackLine diagonal(Point(0, 0), Point(3, 4));
    Point p(0, 0);
    EXPECT_EQ(diagonal.move(&p, DIRECTION_FORWARD, 2.5), 0.0);
    EXPECT_NEAR(p.x, 1.5, 1e-6);
    EXPECT_NEAR(p.y, 2.0, 1e-6);
}

struct OnTrackCase {
    const char* name;
    Point start;
    Point end;
    Point p;
    bool on;
};

TEST(TrackLine, OnTrackUsesTheVerticalOffsetAndOnePixelBeyondEachEnd)
{
    // For sloped lines the offset is measured in y at the point's x, not perpendicular to the
    // line. On (0,0)-(1,10) the line is at y=7 where x=0.7, so a point at y=5 there is 2 away and
    // off. Vertical lines use the x offset instead. A zero-length line accepts points within 1
    // pixel, so (3.8,3.8), about 1.13 away, is off. Along the line, up to 1 pixel beyond either
    // end still counts.
    const OnTrackCase cases[] = {
        // Length + 1 from the start.
        {"flat, 1 past the end", Point(0, 0), Point(10, 0), Point(11, 0), true},
        {"flat, 1 before the start", Point(0, 0), Point(10, 0), Point(-1, 0), true},
        {"flat, 1.5 past the end", Point(0, 0), Point(10, 0), Point(11.5f, 0), false},
        {"flat, 1 below", Point(0, 0), Point(10, 0), Point(5, 1), true},
        {"flat, 1.01 below", Point(0, 0), Point(10, 0), Point(5, 1.01f), false},
        {"steep, on it", Point(0, 0), Point(1, 10), Point(0.5f, 5), true},
        // 0.2 beside is 2 below.
        {"steep, 0.2 beside", Point(0, 0), Point(1, 10), Point(0.7f, 5), false},
        {"vertical, 1 beside", Point(5, 0), Point(5, 10), Point(6, 5), true},
        {"vertical, 1.1 beside", Point(5, 0), Point(5, 10), Point(6.1f, 5), false},
        {"vertical, 1 past the end", Point(5, 0), Point(5, 10), Point(5, 11), true},
        {"vertical, 1.5 past the end", Point(5, 0), Point(5, 10), Point(5, 11.5f), false},
        {"point, on it", Point(3, 3), Point(3, 3), Point(3, 3), true},
        {"point, 1 right", Point(3, 3), Point(3, 3), Point(4, 3), true},
        {"point, 1 up", Point(3, 3), Point(3, 3), Point(3, 2), true},
        {"point, 0.8 diagonally", Point(3, 3), Point(3, 3), Point(3.8f, 3.8f), false},
        {"point, 1.1 right", Point(3, 3), Point(3, 3), Point(4.1f, 3), false},
    };
    for (const OnTrackCase& c : cases) {
        TrackLine line(c.start, c.end);
        EXPECT_EQ(line.onTrack(c.p), c.on) << c.name;
    }
}

struct InsertCase {
    const char* name;
    Point start;
    Point end;
    Point bullet;
    Point carriage;
    bool behind;
};

TEST(TrackLine, BulletsBehindTheCarriageAlongTheDirectionOfTravel)
{
    // The coordinate that decides follows the direction of travel: x on horizontal lines, y on
    // vertical ones, both on the diagonals. A bullet level with the carriage counts as behind on a
    // line running down, but not on one running right or up. On a zero-length line, a bullet left
    // of the carriage is behind.
    const InsertCase cases[] = {
        {"right, smaller x", Point(0, 0), Point(10, 0), Point(4, 0), Point(5, 0), true},
        {"right, larger x", Point(0, 0), Point(10, 0), Point(6, 0), Point(5, 0), false},
        {"right, same x", Point(0, 0), Point(10, 0), Point(5, 3), Point(5, 0), false},
        {"left, larger x", Point(10, 0), Point(0, 0), Point(6, 0), Point(5, 0), true},
        {"left, smaller x", Point(10, 0), Point(0, 0), Point(4, 0), Point(5, 0), false},
        {"down, above", Point(5, 0), Point(5, 10), Point(5, 3), Point(5, 6), true},
        {"down, below", Point(5, 0), Point(5, 10), Point(5, 8), Point(5, 6), false},
        {"down, level", Point(5, 0), Point(5, 10), Point(7, 6), Point(5, 6), true},
        {"up, above", Point(5, 10), Point(5, 0), Point(5, 3), Point(5, 6), false},
        {"up, below", Point(5, 10), Point(5, 0), Point(5, 8), Point(5, 6), true},
        {"up, level", Point(5, 10), Point(5, 0), Point(7, 6), Point(5, 6), false},
        {"down-right", Point(0, 0), Point(4, 4), Point(1, 1), Point(2, 2), true},
        {"up-left", Point(4, 4), Point(0, 0), Point(1, 1), Point(2, 2), false},
        {"point", Point(3, 3), Point(3, 3), Point(2, 3), Point(3, 3), true},
    };
    for (const InsertCase& c : cases) {
        TrackLine line(c.start, c.end);
        EXPECT_EQ(line.bulletInsertPosition(c.bullet, c.carriage), c.behind) << c.name;
    }
}

TEST(TrackLine, SettersDeriveTheShapeAgainAndDropTheDrawing)
{
    // Drawing first creates a cached surface, so each setter can be seen to discard it and derive
    // the shape again. After setStartPosition the line runs from (0,4) to (0,10), which gives
    // length 6.
    TrackLine line(Point(0, 0), Point(10, 0));
    line.draw(testScreen());
    ASSERT_NE(line.cachedSurface, nullptr);
    line.setEndPosition(Point(0, 10));
    EXPECT_EQ(line.cachedSurface, nullptr);
    EXPECT_TRUE(line.vertical);
    line.draw(testScreen());
    line.setStartPosition(Point(0, 4));
    EXPECT_EQ(line.cachedSurface, nullptr);
    EXPECT_DOUBLE_EQ(line.length, 6.0);
}

TEST(TrackLine, ReadsItsElementAndWritesItBack)
{
    // The first start has fractional coordinates, which exercise parsing and the two-decimal save
    // format. The second start has no comma, so the length of 5 is measured from the origin to
    // (3,4).
    const xmlDocPtr doc = parseXml("<track><line startpos=\"10.7,20.2\" endpos=\"100,20\"/>"
                                   "<line startpos=\"5\" endpos=\"3,4\"/></track>");
    const xmlNodePtr first = rootOf(doc)->children;
    TrackLine line;
    line.load(doc, first);
    EXPECT_FLOAT_EQ(line.startPosition.x, 10.7f);
    EXPECT_FLOAT_EQ(line.startPosition.y, 20.2f);
    EXPECT_FLOAT_EQ(line.endPosition.x, 100.0f);
    EXPECT_NEAR(line.length, std::hypot(89.3, 0.2), 1e-4);
    TrackLine withoutComma;
    withoutComma.load(doc, first->next);
    EXPECT_EQ(withoutComma.startPosition.x, 0.0f); // no comma: the point stays
    EXPECT_DOUBLE_EQ(withoutComma.length, 5.0);

    const xmlDocPtr out = parseXml("<track/>");
    // save appends a line element under the given parent, writing whole coordinates without
    // decimals and fractional ones with two.
    line.save(out, rootOf(out));
    const xmlNodePtr written = rootOf(out)->children;
    ASSERT_TRUE(LevelFile::isElement(written, "line"));
    EXPECT_STREQ(LevelFile::AttributeText(written, "startpos").text(), "10.70,20.20");
    EXPECT_STREQ(LevelFile::AttributeText(written, "endpos").text(), "100,20");
    EXPECT_EQ(written->properties->next->next, nullptr); // nothing but the two points
    xmlFreeDoc(out);
    xmlFreeDoc(doc);
}

struct FatalCase {
    const char* xml;
    const char* message;
};

TEST(TrackLineDeathTest, EachFatalReadingCaseEndsWithItsMessage)
{
    // Each entry holds one fault: a different element name, a start that is missing, empty or NaN,
    // or an end that is missing or at x=9000. A start at -4000 raises no start message, but the
    // pair with an end at 4000 still fails with the end's message.
    const FatalCase cases[] = {
        {"<arc startpos=\"0,0\" endpos=\"1,1\"/>",
         "Track Line: node trying to load is not line but arc"},
        {"<line endpos=\"1,1\"/>", "Track Line: Start position not found"},
        {"<line startpos=\"\" endpos=\"1,1\"/>", "Track Line: Start position not found"},
        {"<line startpos=\"nan,0\" endpos=\"1,1\"/>", "Track Line: Start position not found"},
        {"<line startpos=\"0,0\"/>", "Track Line: End position not found"},
        {"<line startpos=\"0,0\" endpos=\"9000,0\"/>", "Track Line: End position not found"},
        {"<line startpos=\"-4000,0\" endpos=\"4000,0\"/>", "Track Line: End position not found"},
    };
    for (const FatalCase& c : cases) {
        EXPECT_EXIT(readElementLoudly<TrackLine>(c.xml), testing::ExitedWithCode(1),
                    loggedLine(c.message))
            << c.xml;
    }
}

// With no document and no parent the element cannot be created. The log is sent to the console
// first so the death test can match the message.
static void saveUnder(xmlNodePtr parent)
{
    logToConsole();
    TrackLine line(Point(0, 0), Point(1, 1));
    line.save(nullptr, parent);
}

TEST(TrackLineDeathTest, AnElementThatCannotBeMadeEndsTheSave)
{
    EXPECT_EXIT(saveUnder(nullptr), testing::ExitedWithCode(1),
                loggedLine("Problem saving trackline[Failed to create node]"));
}

// A cleared surface in the screen's format.
static SDL_Surface* canvas()
{
    return screenCanvas(64, 48);
}

struct DrawCase {
    const char* name;
    Point start;
    Point end;
    Uint32 colour;
    int width;
    int height;
    Sint16 x;
    Sint16 y;
    int inked; // pixels that differ from the cleared canvas
};

// Each case draws twice: the first draw builds the cached surface, the second reuses it, and the
// unchanged inked count shows that both land on the same pixels. The surface spans the bounding
// box plus one in each direction, so the slope (10,20)-(30,25) gives 21 by 6, with one inked pixel
// per column, placed at its top-left end. Cut at the left, the 16-wide surface starts at x=-5 and
// only x=0 to 10 reach the canvas, 11 pixels. White 0xFFFF needs the transparent key that steps
// downwards.
TEST(TrackLine, DrawsFromAKeyedCacheAtTheSamePlaceEveryFrame)
{
    const DrawCase cases[] = {
        {"slope", Point(10, 20), Point(30, 25), 0x1234, 21, 6, 10, 20, 21},
        {"point", Point(3, 3), Point(3, 3), 0x1234, 2, 2, 3, 3, 1},
        {"white", Point(5, 5), Point(5, 15), 0xFFFF, 2, 11, 5, 5, 11},
        {"cut at the left", Point(-5, 10), Point(10, 10), 0x0F0F, 16, 2, -5, 10, 11},
    };
    for (const DrawCase& c : cases) {
        SDL_Surface* const target = canvas();
        TrackLine line(c.start, c.end);
        line.colour = c.colour;
        line.draw(target);
        line.draw(target);
        ASSERT_NE(line.cachedSurface, nullptr) << c.name;
        EXPECT_EQ(line.cachedSurface->w, c.width) << c.name;
        EXPECT_EQ(line.cachedSurface->h, c.height) << c.name;
        EXPECT_EQ(line.destRect.x, c.x) << c.name;
        EXPECT_EQ(line.destRect.y, c.y) << c.name;
        EXPECT_EQ(inkedPixels(target), c.inked) << c.name;
        const int endX = static_cast<int>(c.end.x);
        // The end pixel keeps the line's exact colour, so the transparent key did not take its
        // place.
        EXPECT_EQ(getPixel(target, endX, static_cast<int>(c.end.y)), c.colour) << c.name;
        SDL_FreeSurface(target);
    }
}

// The key is the colour plus 10, unless that passes 0xFFFF, in which case it is the colour minus
// 10. So 20 gives 30, and 0xFFF5 just fits at 0xFFFF. 0xFFF6 would reach 0x10000, so it gives
// 0xFFEC, and 0xFFFF gives 0xFFF5. The assertion pins the format to 16 bits, where these limits
// apply.
TEST(TrackLine, TheTransparentKeyDiffersFromTheColourWithoutOverflow)
{
    const SDL_PixelFormat* const f = testScreen()->format;
    ASSERT_EQ(f->BitsPerPixel, 16);
    EXPECT_EQ(TrackSection::transparentKey(20, f), 30u);
    EXPECT_EQ(TrackSection::transparentKey(0xFFF5, f), 0xFFFFu);
    EXPECT_EQ(TrackSection::transparentKey(0xFFF6, f), 0xFFECu);
    EXPECT_EQ(TrackSection::transparentKey(0xFFFF, f), 0xFFF5u);
}

static void drawHugeLine()
{
    logToConsole();
    TrackLine line(Point(0, 0), Point(5000, 0));
    line.draw(testScreen());
}

TEST(TrackLineDeathTest, ALineWhoseDrawingCannotBeMadeEndsTheProcess)
{
    EXPECT_EXIT(drawHugeLine(), testing::ExitedWithCode(1),
                loggedLine("TrackLine:draw failed to create a surface to draw on"));
}
