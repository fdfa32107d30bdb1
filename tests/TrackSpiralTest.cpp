/*
 * Checks TrackSpiral, a section that winds about a centre. Its radius shrinks by the factor
 * e^(-0.1) for every radian turned, so n turns end at radius r0 * e^(-0.2 pi n). Tests cover the
 * angles and turns derived on construction, the clamping of turns, the search that finds which
 * winding a radius belongs to, moving a point along the law with the rest past an end returned,
 * onTrack tolerances, bullet ordering by screen angle, reading and writing the spiral element with
 * its fatal cases, and drawing. Spirals are built either from start, centre and a number of turns,
 * or from start, end and centre, from which the turns are derived.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "frame/General.h"
#include "tests/support/PixelSupport.h"
#include "tests/support/ReadingSupport.h"
#include "tests/support/TestSupport.h"
#include "world/LevelFile.h"
#include "world/TrackSpiral.h"

// Angles are measured anticlockwise on a screen whose y grows downwards, so a point straight above
// the centre is at pi/2.
static const Point CENTRE(160, 120);
static const Point ABOVE(160, 40); // 80 pixels above the centre: start angle pi/2

static double inFloat(const double v)
{
    return static_cast<double>(static_cast<float>(v));
}

TEST(TrackSpiral, TwoAnticlockwiseTurnsFromAbove)
{
    // Two anticlockwise turns add 4 pi to the start angle and shrink the radius to 80 * e^(-0.4
    // pi), about 22.76, so the end lies straight above the centre at y near 97.24.
    const TrackSpiral spiral(ABOVE, CENTRE, 2.0, ROTATION_ANTICLOCKWISE);
    EXPECT_EQ(spiral.sectionType, SECTION_SPIRAL);
    EXPECT_NEAR(spiral.endPosition.x, 160.0, 1e-4);
    EXPECT_NEAR(spiral.endPosition.y, 120.0 - 80.0 * std::exp(-0.4 * M_PI), 1e-4); // 22.76 up
    EXPECT_DOUBLE_EQ(spiral.startAngle, inFloat(M_PI / 2));
    EXPECT_NEAR(spiral.endAngle, M_PI / 2 + 4 * M_PI, 1e-6);
    EXPECT_NEAR(spiral.getNumberOfTurns(), 2.0, 1e-6);
    EXPECT_DOUBLE_EQ(spiral.getRadius(), 80.0);
    EXPECT_NEAR(spiral.endRadius, 80.0 * std::exp(-0.4 * M_PI), 1e-4);
}

struct TurnsCase {
    double asked;
    double turns;
};

TEST(TrackSpiral, TurnsBelowZeroBecomeOneAndAboveTwentyBecomeTwenty)
{
    // Asked turns below zero become 1 and those above 20 become 20, while 0 is kept. With 0 turns
    // the end coincides with the start, as the spiral built with 0 turns shows.
    const TurnsCase cases[] = {{-3.0, 1.0}, {0.0, 0.0}, {0.5, 0.5}, {20.0, 20.0}, {25.0, 20.0}};
    for (const TurnsCase& c : cases) {
        TrackSpiral spiral(ABOVE, CENTRE, 1.0, ROTATION_ANTICLOCKWISE);
        spiral.setNumberOfTurns(c.asked);
        EXPECT_NEAR(spiral.getNumberOfTurns(), c.turns, 1e-6) << c.asked;
        const double r = 80.0 * std::exp(-0.2 * M_PI * c.turns);
        EXPECT_NEAR(TrackSection::distance(CENTRE, spiral.endPosition), r, 1e-4) << c.asked;
    }
    TrackSpiral none(ABOVE, CENTRE, 0.0, ROTATION_CLOCKWISE);
    EXPECT_EQ(none.endPosition.x, ABOVE.x);
    EXPECT_EQ(none.endPosition.y, ABOVE.y);
}

TEST(TrackSpiral, AClockwiseSpiralsAnglesLieBelowZero)
{
    // A clockwise spiral's start angle is lowered by a full turn, to pi/2 - 2 pi, and its angles
    // decrease from there, so 1.5 turns end 3 pi lower.
    const TrackSpiral spiral(ABOVE, CENTRE, 1.5, ROTATION_CLOCKWISE);
    EXPECT_DOUBLE_EQ(spiral.startAngle, inFloat(M_PI / 2) - 2 * M_PI);
    EXPECT_NEAR(spiral.endAngle, M_PI / 2 - 2 * M_PI - 3 * M_PI, 1e-5);
    EXPECT_NEAR(spiral.getNumberOfTurns(), 1.5, 1e-5);
}

TEST(TrackSpiral, AMovedEndChangesTheTurnsAndKeepsTheRest)
{
    // setEndPosition derives the turns again from the winding the new end lies on and drops the
    // cached drawing, keeping start, centre and rotation. Here the end is at radius 80 * e^(-0.3
    // pi), and pi/2 + 3 pi points straight down.
    TrackSpiral spiral(ABOVE, CENTRE, 2.0, ROTATION_ANTICLOCKWISE);
    spiral.draw(testScreen());
    // One and a half turns in: below the centre.
    spiral.setEndPosition(Point(160, static_cast<float>(120 + 80 * std::exp(-0.3 * M_PI))));
    EXPECT_EQ(spiral.cachedSurface, nullptr);
    EXPECT_NEAR(spiral.getNumberOfTurns(), 1.5, 1e-5);
    EXPECT_EQ(spiral.startPosition.y, ABOVE.y);
    EXPECT_EQ(spiral.getCentrePosition().y, CENTRE.y);
    EXPECT_EQ(spiral.getRotation(), ROTATION_ANTICLOCKWISE);
    spiral.setRadius(5.0); // does nothing
    EXPECT_DOUBLE_EQ(spiral.getRadius(), 80.0);
}

TEST(TrackSpiral, TheWindingSearchFindsTheTurnOfAPointAndStopsOnTheCentre)
{
    const TrackSpiral spiral(ABOVE, CENTRE, 2.0, ROTATION_ANTICLOCKWISE);
    const double start = inFloat(M_PI / 2);
    // Straight up from the centre the windings lie at radii 80, about 42.7 and about 22.8. A
    // radius of 79 or 100 maps to the first winding, 40 to the second and 30 to the third, and
    // each winding passed adds 2 pi.
    EXPECT_DOUBLE_EQ(spiral.adjustAngleFromRadius(start, 79.0), start);
    EXPECT_DOUBLE_EQ(spiral.adjustAngleFromRadius(start, 40.0), start + 2 * M_PI);
    EXPECT_DOUBLE_EQ(spiral.adjustAngleFromRadius(start, 30.0), start + 4 * M_PI);
    EXPECT_DOUBLE_EQ(spiral.adjustAngleFromRadius(start, 100.0), start);
    // A start due right of the centre lies on the first winding, at angle 0.
    const TrackSpiral fromTheRight(Point(200, 120), CENTRE, 1.0, ROTATION_ANTICLOCKWISE);
    EXPECT_EQ(fromTheRight.startAngle, 0.0);
    EXPECT_DOUBLE_EQ(fromTheRight.adjustAngleFromRadius(0.0, 40.0), 0.0);
    // No winding holds the centre: the search gives up after its limit.
    EXPECT_NEAR(spiral.adjustAngleFromRadius(start, 0.0),
                start + TrackSpiral::MAX_WINDINGS * 2 * M_PI, 1e-9);
}

struct StartAngleCase {
    double degrees;
    double nudge; // radians added to the start angle
    Rotation rotation;
};

// Whatever the start's angle, due right of the centre and a hair either side included, a
// spiral of one and a half turns has them, holds its own start, and a carriage entering it
// runs along it to its end without ever leaving it.
TEST(TrackSpiral, EveryStartAngleGivesItsTurnsAndATrackFromStartToEnd)
{
    // Twenty-four cases: two rotations times four quarter angles, each taken exactly and one hair
    // either side.
    const double hair = 1e-6;
    StartAngleCase cases[24];
    int n = 0;
    for (const Rotation rotation : {ROTATION_ANTICLOCKWISE, ROTATION_CLOCKWISE}) {
        for (const double degrees : {0.0, 90.0, 180.0, 270.0}) {
            for (const double nudge : {-hair, 0.0, hair}) {
                cases[n++] = {degrees, nudge, rotation};
            }
        }
    }
    for (const StartAngleCase& c : cases) {
        const double t = c.degrees * M_PI / 180 + c.nudge;
        // The start lies 40 pixels from the centre, with y subtracted because screen y grows
        // downwards.
        const Point start(static_cast<float>(CENTRE.x + 40 * std::cos(t)),
                          static_cast<float>(CENTRE.y - 40 * std::sin(t)));
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees " << c.nudge << " anticlockwise "
                                        << (c.rotation == ROTATION_ANTICLOCKWISE));
        TrackSpiral spiral(start, CENTRE, 1.5, c.rotation);
        EXPECT_NEAR(spiral.getNumberOfTurns(), 1.5, 1e-4);
        // Built again from start and end, the spiral must recover the same 1.5 turns.
        const TrackSpiral loaded(start, spiral.endPosition, CENTRE, c.rotation);
        EXPECT_NEAR(loaded.getNumberOfTurns(), 1.5, 1e-4);
        EXPECT_TRUE(spiral.onTrack(start));
        Point p = start;
        double rest = 0.0;
        int steps = 0;
        // Takes 2-pixel steps until move reports a rest past the end. The cap of 1000 steps stops
        // the loop if the carriage never arrives.
        for (; rest == 0.0 && steps < 1000; steps++) {
            const double before = TrackSection::distance(CENTRE, p);
            rest = spiral.move(&p, DIRECTION_FORWARD, 2.0);
            // Each step of 2 pixels takes the carriage a little inwards, never a turn in.
            const double least = before * std::exp(-0.1 * 2.0 / before) - 0.01;
            if (!spiral.onTrack(p) || TrackSection::distance(CENTRE, p) < least) {
                ADD_FAILURE() << "off the spiral after " << steps << " steps";
                break;
            }
        }
        EXPECT_GT(rest, 0.0);
        EXPECT_EQ(p.x, spiral.endPosition.x);
        EXPECT_EQ(p.y, spiral.endPosition.y);
        // From radius 40, 1.5 turns measure about 40 * (1 - e^(-0.3 pi)) / 0.1 pixels, so the run
        // needs well over 100 steps of 2.
        EXPECT_GT(steps, 100); // about 244 pixels of track
    }
}

TEST(TrackSpiral, AnEndOnTheCentreGivesADefinedSpiral)
{
    // An end on the centre means radius 0, which no finite number of turns reaches. The turns
    // therefore come out at the search limit less a quarter, and the spiral stays usable.
    TrackSpiral spiral(ABOVE, CENTRE, CENTRE, ROTATION_ANTICLOCKWISE);
    EXPECT_EQ(spiral.endRadius, 0.0);
    EXPECT_NEAR(spiral.getNumberOfTurns(), TrackSpiral::MAX_WINDINGS - 0.25, 1e-6);
    Point p = ABOVE;
    // Moving 10 pixels from the start turns 10 / 80 radians at the start's radius.
    EXPECT_EQ(spiral.move(&p, DIRECTION_FORWARD, 10.0), 0.0);
    EXPECT_NEAR(TrackSection::distance(CENTRE, p), 80.0 * std::exp(-0.1 * 10.0 / 80.0), 1e-3);
    EXPECT_TRUE(spiral.onTrack(p));
    EXPECT_TRUE(spiral.onTrack(CENTRE));
    // From the centre nothing can be turned: the point is through at once.
    for (const Direction dir : {DIRECTION_FORWARD, DIRECTION_BACKWARD}) {
        Point q = CENTRE;
        // The whole distance comes back as rest. Forward, the point is put on the end, which is
        // the centre; backward, it is put on the start.
        EXPECT_EQ(spiral.move(&q, dir, 3.0), 3.0);
        EXPECT_EQ(q.y, dir == DIRECTION_FORWARD ? CENTRE.y : ABOVE.y);
    }
    spiral.draw(testScreen()); // and it can be drawn
    EXPECT_NE(spiral.cachedSurface, nullptr);
}

TEST(TrackSpiral, MovesAlongTheLawAndLandsOnTheStoredEnds)
{
    TrackSpiral spiral(ABOVE, CENTRE, 2.0, ROTATION_ANTICLOCKWISE);
    Point p = ABOVE;
    // 80 * pi / 2 turns a quarter at the start's radius: to the left of the centre.
    EXPECT_EQ(spiral.move(&p, DIRECTION_FORWARD, 40.0 * M_PI), 0.0);
    const double r = 80.0 * std::exp(-0.1 * M_PI / 2);
    EXPECT_NEAR(p.x, 160.0 - r, 1e-3);
    EXPECT_NEAR(p.y, 120.0, 1e-3);
    EXPECT_TRUE(spiral.onTrack(p));
    // Far beyond the end: put on the stored end, the rest measured at the point's radius.
    const double d = TrackSection::distance(CENTRE, p);
    const double a = spiral.adjustAngleFromRadius(quadrantise(CENTRE, p, true), d);
    const double rest = spiral.move(&p, DIRECTION_FORWARD, 1000.0);
    EXPECT_EQ(p.x, spiral.endPosition.x);
    EXPECT_EQ(p.y, spiral.endPosition.y);
    // The rest is 1000 less the angle left to the end times d, that is, the remaining angle
    // converted to pixels at the point's radius.
    EXPECT_NEAR(rest, d * (1000.0 / d - (spiral.endAngle - a)), 1e-6);
    // And back past the start.
    EXPECT_GT(spiral.move(&p, DIRECTION_BACKWARD, 1000.0), 0.0);
    EXPECT_EQ(p.y, ABOVE.y);
}

struct SpiralOnTrackCase {
    const char* name;
    double angle;    // along the spiral, from the start
    double offset;   // pixels farther from the centre than the law
    bool on;
};

TEST(TrackSpiral, OnTrackTestsTheRadiiTheAngleRangeAndTheLaw)
{
    TrackSpiral spiral(ABOVE, CENTRE, 2.0, ROTATION_ANTICLOCKWISE);
    // The tolerance across the law lies between 2.5 and 3.5 pixels. At the start, 1.5 outside its
    // radius is off while 0.9 is on; at the end, 1.5 inside the end's radius is off.
    const SpiralOnTrackCase cases[] = {
        {"on the law", 3.0, 0.0, true},
        {"2.5 outside", 3.0, 2.5, true},
        {"2.5 inside", 3.0, -2.5, true},
        {"3.5 outside", 3.0, 3.5, false},
        {"beyond the start's radius", 0.0, 1.5, false},
        {"within a pixel of it", 0.0, 0.9, true},
        {"nearer than the end's radius", 4 * M_PI, -1.5, false},
    };
    for (const SpiralOnTrackCase& c : cases) {
        const double t = M_PI / 2 + c.angle;
        const double r = 80.0 * std::exp(-0.1 * c.angle) + c.offset;
        const Point p(static_cast<float>(160 + r * std::cos(t)), static_cast<float>(120 - r * std::sin(t)));
        EXPECT_EQ(spiral.onTrack(p), c.on) << c.name;
    }
    // This spiral stops near radius 22.8, so its centre is off the track. A move from there still
    // returns the whole 2 pixels as rest and puts the point on the end.
    EXPECT_FALSE(spiral.onTrack(CENTRE));
    Point p = CENTRE; // a point on the centre of a spiral that does not reach it
    EXPECT_EQ(spiral.move(&p, DIRECTION_FORWARD, 2.0), 2.0);
    EXPECT_EQ(p.y, spiral.endPosition.y);
}

TEST(TrackSpiral, BulletsAreOrderedByScreenAngle)
{
    // Anticlockwise, up (pi/2) is reached before left (pi), so up is behind left; clockwise
    // reverses this. Equal points count as behind.
    TrackSpiral anticlockwise(ABOVE, CENTRE, 2.0, ROTATION_ANTICLOCKWISE);
    TrackSpiral clockwise(ABOVE, CENTRE, 2.0, ROTATION_CLOCKWISE);
    const Point up(160, 100);
    const Point left(140, 120);
    const Point right(180, 120);
    const Point belowRight(180, 121);
    // Anticlockwise the spiral reaches the top before the left.
    EXPECT_TRUE(anticlockwise.bulletInsertPosition(up, left));
    EXPECT_FALSE(anticlockwise.bulletInsertPosition(left, up));
    EXPECT_TRUE(anticlockwise.bulletInsertPosition(up, up));
    EXPECT_TRUE(clockwise.bulletInsertPosition(left, up));
    EXPECT_FALSE(clockwise.bulletInsertPosition(up, left));
    // Across the screen angle 0 the smaller angle counts one turn more.
    EXPECT_TRUE(anticlockwise.bulletInsertPosition(belowRight, Point(180, 119)));
    EXPECT_FALSE(anticlockwise.bulletInsertPosition(Point(180, 119), belowRight));
    EXPECT_TRUE(clockwise.bulletInsertPosition(Point(180, 119), right));
}

TEST(TrackSpiral, ReadsItsElementKeepingTheEndAndWritesItBack)
{
    // The end at y=97.5 has radius 22.5, near the two-turn radius of 22.76. It is kept as written
    // rather than moved onto the law.
    const xmlDocPtr doc = parseXml("<spiral startpos=\"160,40\" endpos=\"160,97.5\" "
                                   "centre=\"160,120\" rotation=\"anticlockwise\"/>");
    TrackSpiral spiral;
    spiral.load(doc, rootOf(doc));
    EXPECT_EQ(spiral.endPosition.y, 97.5f);
    EXPECT_NEAR(spiral.getNumberOfTurns(), 2.0, 1e-6); // from the winding the end lies on

    const xmlDocPtr out = parseXml("<track/>");
    // Whole coordinates are written without decimals and 97.5 as 97.50, the same format as the
    // line's.
    spiral.save(out, rootOf(out));
    const xmlNodePtr written = rootOf(out)->children;
    ASSERT_TRUE(LevelFile::isElement(written, "spiral"));
    EXPECT_STREQ(LevelFile::AttributeText(written, "startpos").text(), "160,40");
    EXPECT_STREQ(LevelFile::AttributeText(written, "endpos").text(), "160,97.50");
    EXPECT_STREQ(LevelFile::AttributeText(written, "centre").text(), "160,120");
    EXPECT_STREQ(LevelFile::AttributeText(written, "rotation").text(), "anticlockwise");
    xmlFreeDoc(out);
    xmlFreeDoc(doc);
}

struct FatalCase {
    const char* xml;
    const char* message;
};

TEST(TrackSpiralDeathTest, EachFatalReadingCaseEndsWithItsMessage)
{
    // Each entry holds one fault: wrong element, empty start, missing or NaN end, missing centre
    // or one at y=2500, missing rotation, or a rotation other than the two known words. The last
    // message keeps its trailing space.
    const FatalCase cases[] = {
        {"<arc startpos=\"0,0\" endpos=\"1,1\"/>",
         "Track Spiral: node trying to load is not spiral but arc"},
        {"<spiral startpos=\"\" endpos=\"1,1\" centre=\"0,1\" rotation=\"clockwise\"/>",
         "Track Spiral: Start position not found"},
        {"<spiral startpos=\"0,0\" centre=\"0,1\" rotation=\"clockwise\"/>",
         "Track Spiral: End position not found"},
        {"<spiral startpos=\"0,0\" endpos=\"nan,nan\" centre=\"0,1\" rotation=\"clockwise\"/>",
         "Track Spiral: End position not found"},
        {"<spiral startpos=\"0,0\" endpos=\"1,1\" rotation=\"clockwise\"/>",
         "Track Spiral: Centre position not found"},
        {"<spiral startpos=\"0,0\" endpos=\"1,1\" centre=\"0,2500\" rotation=\"clockwise\"/>",
         "Track Spiral: Centre position not found"},
        {"<spiral startpos=\"0,0\" endpos=\"1,1\" centre=\"0,1\"/>",
         "Track Spiral: Rotation not found"},
        {"<spiral startpos=\"0,0\" endpos=\"1,1\" centre=\"0,1\" rotation=\"widdershins\"/>",
         "Track Spiral: Incorrect value [widdershins] for Rotation "},
    };
    for (const FatalCase& c : cases) {
        EXPECT_EXIT(readElementLoudly<TrackSpiral>(c.xml), testing::ExitedWithCode(1),
                    loggedLine(c.message))
            << c.xml;
    }
}

// With no document and no parent the element cannot be created. The log goes to the console so the
// death test can match the message.
static void saveUnder(xmlNodePtr parent)
{
    logToConsole();
    TrackSpiral spiral(ABOVE, CENTRE, 2.0, ROTATION_CLOCKWISE);
    spiral.save(nullptr, parent);
}

TEST(TrackSpiralDeathTest, AnElementThatCannotBeMadeEndsTheSave)
{
    EXPECT_EXIT(saveUnder(nullptr), testing::ExitedWithCode(1),
                loggedLine("Problem saving trackSpiral[Failed to create node]"));
}

TEST(TrackSpiral, DrawsAPolylineCutAtTheLeftEdge)
{
    SDL_Surface* const s = screenCanvas(64, 48);
    // Radius 20 about (10,24), starting straight above. The 42-wide surface has its left edge at
    // x=-10, so destRect starts at x=0 and srcRect keeps the remaining 32 columns.
    TrackSpiral spiral(Point(10, 4), Point(10, 24), 1.0, ROTATION_ANTICLOCKWISE);
    spiral.colour = 0x2222;
    spiral.draw(s);
    spiral.draw(s);
    EXPECT_EQ(spiral.cachedSurface->w, 42);
    EXPECT_EQ(spiral.destRect.x, 0);
    EXPECT_EQ(spiral.destRect.y, 4);
    EXPECT_EQ(spiral.srcRect.w, 32);
    EXPECT_EQ(getPixel(s, 10, 4), 0x2222u);  // the start
    EXPECT_EQ(getPixel(s, 10, 24), 0u);      // the centre stays see-through
    // Three quarters in, to the right of the centre at 20 * e^(-0.15 pi).
    EXPECT_EQ(getPixel(s, static_cast<int>(10 + 20 * std::exp(-0.15 * M_PI)), 24), 0x2222u);
    SDL_FreeSurface(s);
}
