/*
 * Exercises TrackArc, the circular track section. The centre is derived from a chord, a radius and
 * a flip, and angles wrap through zero when checking bounds and whether a point is on the track.
 * The tests also cover moving a point along the arc and returning any distance left past an end,
 * the order of bullets on the arc, reading and writing the arc element, and the fatal reading
 * cases. Drawing is checked through a cached surface clipped at the screen's left and top edges.
 * Angles are in radians with y pointing up, so at() subtracts the sine from the screen y.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "frame/General.h"
#include "tests/support/PixelSupport.h"
#include "tests/support/ReadingSupport.h"
#include "tests/support/TestSupport.h"
#include "world/LevelFile.h"
#include "world/TrackArc.h"

// Rounds a value through float, so expectations match angles the arc keeps in float; for example
// inFloat(M_PI / 2) is not exactly M_PI / 2.
static double inFloat(const double v)
{
    return static_cast<double>(static_cast<float>(v));
}

// The point at angle t (y up) of the circle about c.
static Point at(const Point c, const double r, const double t)
{
    return Point(static_cast<float>(c.x + r * std::cos(t)), static_cast<float>(c.y - r * std::sin(t)));
}

static const Point CENTRE(100, 100);

// Clockwise from angle 0.5 down through 0 to 5.5.
static TrackArc wrappingArc()
{
    return TrackArc(at(CENTRE, 50, 0.5), at(CENTRE, 50, 5.5), CENTRE, ROTATION_CLOCKWISE);
}

TEST(TrackArc, TheCentreLiesOnTheChordsSideAtTheRadius)
{
    // The half chord is 5 and the radius is √50, so the centre lies √(50 − 25) = 5 from the
    // midpoint, at (5, −5). Seen from there, the start is at 5π/4 and the end at 7π/4.
    const TrackArc above(Point(0, 0), Point(10, 0), 5 * std::sqrt(2.0), ROTATION_ANTICLOCKWISE);
    EXPECT_NEAR(above.centre.x, 5.0, 1e-5);
    EXPECT_NEAR(above.centre.y, -5.0, 1e-5);
    EXPECT_NEAR(above.radius, 5 * std::sqrt(2.0), 1e-5);
    EXPECT_NEAR(above.startAngle, 5 * M_PI / 4, 1e-6);
    EXPECT_NEAR(above.endAngle, 7 * M_PI / 4, 1e-6);
    EXPECT_FALSE(above.wraps);
    EXPECT_EQ(above.sectionType, SECTION_ARC);

    TrackArc arc(Point(0, 0), Point(10, 0), 5 * std::sqrt(2.0), ROTATION_ANTICLOCKWISE);
    // Flipping moves the centre to the other side of the chord, from y = −5 to y = 5.
    arc.setFlip(true);
    EXPECT_NEAR(arc.centre.y, 5.0, 1e-5);
    arc.setRotation(ROTATION_CLOCKWISE);
    EXPECT_NEAR(arc.centre.y, 5.0, 1e-5); // the centre stays
    arc.setEndPosition(Point(0, 10));
    EXPECT_NEAR(arc.getRadius(), 5 * std::sqrt(2.0), 1e-5); // ends move, radius and side stay
    // Shorter than half the chord: a half circle about the middle, whichever side.
    for (const bool flip : {false, true}) {
        TrackArc half(Point(0, 0), Point(10, 0), 2.0, ROTATION_CLOCKWISE);
        half.setFlip(flip);
        half.setRadius(2.0);
        EXPECT_NEAR(half.centre.x, 5.0, 1e-5);
        EXPECT_NEAR(half.centre.y, 0.0, 1e-5);
        EXPECT_NEAR(half.getRadius(), 5.0, 1e-5);
    }
}

struct BoundsCase {
    double angle;
    bool inside;
};

TEST(TrackArc, AClockwiseArcThroughZeroWraps)
{
    TrackArc arc = wrappingArc();
    EXPECT_TRUE(arc.wraps);
    EXPECT_NEAR(arc.startAngle, 0.5, 1e-6);
    // The clockwise arc from 0.5 to 5.5 covers [0, 0.5] and [5.5, 2π]. So 0.4999 is inside, while
    // 0.51 and 5.49 just miss, and 2π counts like 0.
    const BoundsCase cases[] = {{6.0, true}, {3.0, false}, {0.0, true},  {0.4999, true},
                                {0.51, false}, {5.49, false}, {2 * M_PI, true}};
    for (const BoundsCase& c : cases) {
        EXPECT_EQ(arc.inAngleBounds(c.angle), c.inside) << c.angle;
    }
    // A point 1 from the radius is still on the track but one 1.5 away is not. An angle outside
    // the arc fails even at the exact radius.
    EXPECT_TRUE(arc.onTrack(at(CENTRE, 50, 6.0)));
    EXPECT_TRUE(arc.onTrack(at(CENTRE, 51, 6.0)));
    EXPECT_FALSE(arc.onTrack(at(CENTRE, 51.5, 6.0)));
    EXPECT_FALSE(arc.onTrack(at(CENTRE, 50, 3.0)));

    // The same span traced the other way, from 5.5 anticlockwise to 0.5, must also wrap and cover
    // the same angles.
    const TrackArc anticlockwise(at(CENTRE, 50, 5.5), at(CENTRE, 50, 0.5), CENTRE,
                                 ROTATION_ANTICLOCKWISE);
    EXPECT_TRUE(anticlockwise.wraps);
    EXPECT_TRUE(anticlockwise.inAngleBounds(6.0));
    EXPECT_TRUE(anticlockwise.inAngleBounds(0.2));
    EXPECT_FALSE(anticlockwise.inAngleBounds(3.0));
}

struct BoundaryCase {
    double boundary; // a quadrant boundary, in quarter turns
    Rotation rotation;
};

// A point on the circle at a quadrant boundary, then nudged one float step across the axis
// either way, lies on every arc that runs half a radian beyond the boundary on both sides.
// At a radius of 150 the step below angle 0 is small enough to round the angle to 2 pi.
TEST(TrackArc, PointsOneFloatStepEitherSideOfEachQuadrantBoundaryAreOnTheArc)
{
    const BoundaryCase cases[] = {
        {0, ROTATION_CLOCKWISE}, {0, ROTATION_ANTICLOCKWISE}, {1, ROTATION_CLOCKWISE},
        {1, ROTATION_ANTICLOCKWISE}, {2, ROTATION_CLOCKWISE}, {2, ROTATION_ANTICLOCKWISE},
        {3, ROTATION_CLOCKWISE}, {3, ROTATION_ANTICLOCKWISE},
    };
    for (const BoundaryCase& c : cases) {
        const double b = c.boundary * M_PI / 2;
        const bool clockwise = c.rotation == ROTATION_CLOCKWISE;
        // The arc starts half a radian before the boundary in its own direction and ends half a
        // radian after it.
        const double from = clockwise ? b + 0.5 : b - 0.5;
        const double to = clockwise ? b - 0.5 : b + 0.5;
        TrackArc arc(at(CENTRE, 150, from), at(CENTRE, 150, to), CENTRE, c.rotation);
        const bool horizontal = static_cast<int>(c.boundary) % 2 == 0;
        const float r = 150;
        // Quarter 0 gives the point right of the centre, 1 the point above (y − r, since y points
        // down on screen), 2 the point to the left and 3 the point below.
        const Point onAxis = horizontal ? Point(CENTRE.x + (c.boundary == 0 ? r : -r), CENTRE.y)
                                        : Point(CENTRE.x, CENTRE.y + (c.boundary == 1 ? -r : r));
        for (const float toward : {-1000.0f, 1000.0f}) {
            Point p = onAxis;
            float& across = horizontal ? p.y : p.x;
            // Moves the coordinate across the axis by one float step, up or down, toward ±1000.
            across = std::nextafter(across, toward);
            SCOPED_TRACE(testing::Message() << "quarter " << c.boundary << " clockwise "
                                            << clockwise << " toward " << toward);
            EXPECT_TRUE(arc.onTrack(p));
        }
    }
}

// An angle of NAN stands for the end point that the move heads for.
struct ArcMoveCase {
    const char* name;
    Rotation rotation;
    double from;
    Direction dir;
    double distance;
    double toAngle;
    double rest;
};

TEST(TrackArc, MovesThroughAngleZeroInBothRotations)
{
    // From 0.3, the clockwise arc has 0.3 + 2π − 5.5 ≈ 1.0832 rad left, which is 54.16 at radius
    // 50. A move of 100 therefore leaves 50 × (2 − 1.0832) ≈ 45.84.
    const double pastBy = 50.0 * (2.0 - (0.3 + 2 * M_PI - 5.5));
    const ArcMoveCase cases[] = {
        {"cw forward", ROTATION_CLOCKWISE, 0.3, DIRECTION_FORWARD, 25.0, -0.2, 0.0},
        {"cw backward", ROTATION_CLOCKWISE, 6.0, DIRECTION_BACKWARD, 25.0, 6.5, 0.0},
        {"cw past the end", ROTATION_CLOCKWISE, 0.3, DIRECTION_FORWARD, 100.0, NAN, pastBy},
        {"acw forward", ROTATION_ANTICLOCKWISE, 6.0, DIRECTION_FORWARD, 25.0, 6.5, 0.0},
        {"acw backward", ROTATION_ANTICLOCKWISE, 0.3, DIRECTION_BACKWARD, 25.0, -0.2, 0.0},
        {"acw past the start", ROTATION_ANTICLOCKWISE, 0.3, DIRECTION_BACKWARD, 100.0, NAN,
         pastBy},
    };
    for (const ArcMoveCase& c : cases) {
        const bool clockwise = c.rotation == ROTATION_CLOCKWISE;
        // Both rotations get the same span: clockwise runs from 0.5 to 5.5 and anticlockwise from
        // 5.5 to 0.5.
        TrackArc arc(at(CENTRE, 50, clockwise ? 0.5 : 5.5), at(CENTRE, 50, clockwise ? 5.5 : 0.5),
                     CENTRE, c.rotation);
        ASSERT_TRUE(arc.wraps);
        Point p = at(CENTRE, 50, c.from);
        // A distance of 25 at radius 50 turns half a radian, so 0.3 clockwise goes to −0.2 and 6.0
        // anticlockwise goes to 6.5.
        EXPECT_NEAR(arc.move(&p, c.dir, c.distance), c.rest, 1e-3) << c.name;
        const Point end = c.dir == DIRECTION_FORWARD ? arc.endPosition : arc.startPosition;
        const Point expected = std::isnan(c.toAngle) ? end : at(CENTRE, 50, c.toAngle);
        EXPECT_NEAR(p.x, expected.x, 2e-3) << c.name;
        EXPECT_NEAR(p.y, expected.y, 2e-3) << c.name;
        if (std::isnan(c.toAngle)) {
            // When a move passes an end, the point is set exactly to the stored end position, not
            // computed from an angle.
            EXPECT_EQ(p.x, end.x) << c.name;
            EXPECT_EQ(p.y, end.y) << c.name;
        }
    }
}

TEST(TrackArc, AStepEndingExactlyOnTheTargetAngleIsNoPass)
{
    // Radius 2 and a start at angle 0 make the step and the remaining angle the same float.
    TrackArc arc(Point(2, 0), Point(0, -2), Point(0, 0), ROTATION_ANTICLOCKWISE);
    ASSERT_DOUBLE_EQ(arc.radius, 2.0);
    Point p(2, 0);
    // The remaining angle times the radius equals the step exactly, so nothing is left over, and
    // the point is placed from cos and sin of the target angle.
    EXPECT_EQ(arc.move(&p, DIRECTION_FORWARD, 2.0 * inFloat(M_PI / 2)), 0.0);
    EXPECT_NE(p.x, 0.0f); // placed by the formula, not on the stored end point
    EXPECT_NEAR(p.x, 0.0, 1e-6);
    EXPECT_FLOAT_EQ(p.y, -2.0f);
}

TEST(TrackArc, AnEndOffTheCircleIsReachedFromTheStartsCircle)
{
    TrackArc arc(Point(150, 100), Point(100, 51), CENTRE, ROTATION_ANTICLOCKWISE);
    Point p = arc.startPosition;
    // 70 at radius 50 turns 1.4 rad from angle 0, which keeps the point on the start's circle even
    // though the end lies 49 from the centre.
    EXPECT_EQ(arc.move(&p, DIRECTION_FORWARD, 70.0), 0.0);
    EXPECT_NEAR(TrackSection::distance(CENTRE, p), 50.0, 1e-4);
    // Only π/2 − 1.4 ≈ 0.1708 rad remain, so 50 × (0.2 − 0.1708) ≈ 1.46 is returned and the point
    // is set to the stored end, (100, 51).
    EXPECT_NEAR(arc.move(&p, DIRECTION_FORWARD, 10.0), 50.0 * (0.2 - (M_PI / 2 - 1.4)), 1e-3);
    EXPECT_EQ(p.x, 100.0f);
    EXPECT_EQ(p.y, 51.0f);
}

TEST(TrackArc, ACentreOnTheStartIsASectionOfNoLength)
{
    TrackArc arc(Point(10, 10), Point(20, 10), Point(10, 10), ROTATION_ANTICLOCKWISE);
    EXPECT_EQ(arc.radius, 0.0);
    for (const Direction dir : {DIRECTION_FORWARD, DIRECTION_BACKWARD}) {
        Point p(10, 10);
        // With a radius of 0 the whole distance comes back unused. Forward leaves the point at the
        // end, backward at the start.
        EXPECT_EQ(arc.move(&p, dir, 5.0), 5.0);
        EXPECT_EQ(p.x, dir == DIRECTION_FORWARD ? 20.0f : 10.0f);
        EXPECT_EQ(p.y, 10.0f);
    }
}

struct ArcInsertCase {
    const char* name;
    bool wrapping;
    double bullet;
    double carriage;
    bool behind;
};

TEST(TrackArc, BulletsAreOrderedByScreenAngleAcrossAngleZero)
{
    // On the clockwise wrapping arc, angle 0.2 comes before −0.2 in travel order, so a bullet
    // there is behind the carriage. On the plain anticlockwise arc a smaller angle is behind, and
    // an equal angle counts as behind.
    const ArcInsertCase cases[] = {
        {"wrapping, before 0", true, 0.2, -0.2, true},
        {"wrapping, after 0", true, -0.2, 0.2, false},
        {"wrapping, same side", true, 0.4, 0.3, true},
        {"plain, behind", false, 1.2, 1.5, true},
        {"plain, in front", false, 1.8, 1.5, false},
        {"plain, same angle", false, 1.5, 1.5, true},
    };
    for (const ArcInsertCase& c : cases) {
        TrackArc arc = c.wrapping ? wrappingArc()
                                  : TrackArc(at(CENTRE, 50, 1.0), at(CENTRE, 50, 2.0), CENTRE,
                                             ROTATION_ANTICLOCKWISE);
        EXPECT_EQ(arc.bulletInsertPosition(at(CENTRE, 50, c.bullet), at(CENTRE, 50, c.carriage)),
                  c.behind)
            << c.name;
    }
}

TEST(TrackArc, ReadsItsElementAndWritesItBack)
{
    const xmlDocPtr doc = parseXml("<arc startpos=\"150,100\" endpos=\"100,50.5\" "
                                   "centre=\"100,100\" rotation=\"anticlockwise\"/>");
    TrackArc arc;
    arc.load(doc, rootOf(doc));
    EXPECT_EQ(arc.getRotation(), ROTATION_ANTICLOCKWISE);
    EXPECT_EQ(arc.getCentrePosition().x, 100.0f);
    EXPECT_DOUBLE_EQ(arc.radius, 50.0);
    // The end lies 49.5 from the centre, but the radius of 50 comes from the start, and the end
    // angle is π/2 as stored in float.
    EXPECT_DOUBLE_EQ(arc.endAngle, inFloat(M_PI / 2));
    EXPECT_FALSE(arc.getFlip());

    const xmlDocPtr out = parseXml("<track/>");
    // save appends an arc child to the given parent element.
    arc.save(out, rootOf(out));
    const xmlNodePtr written = rootOf(out)->children;
    ASSERT_TRUE(LevelFile::isElement(written, "arc"));
    EXPECT_STREQ(LevelFile::AttributeText(written, "startpos").text(), "150,100");
    // Whole values are written without decimals and fractions with two places, so 50.5 comes back
    // as "50.50".
    EXPECT_STREQ(LevelFile::AttributeText(written, "endpos").text(), "100,50.50");
    EXPECT_STREQ(LevelFile::AttributeText(written, "centre").text(), "100,100");
    EXPECT_STREQ(LevelFile::AttributeText(written, "rotation").text(), "anticlockwise");
    xmlFreeDoc(out);
    xmlFreeDoc(doc);
}

struct FatalCase {
    const char* xml;
    const char* message;
};

TEST(TrackArcDeathTest, EachFatalReadingCaseEndsWithItsMessage)
{
    // Each entry is run below in its own child process. A centre of "inf" or "3000,0" is refused
    // like an empty one, and the rotation value is case-sensitive.
    const FatalCase cases[] = {
        {"<line startpos=\"0,0\" endpos=\"1,1\"/>",
         "Track Arc: node trying to load is not arc but line"},
        {"<arc endpos=\"1,1\" centre=\"0,1\" rotation=\"clockwise\"/>",
         "Track Arc: Start position not found"},
        {"<arc startpos=\"0,0\" centre=\"0,1\" rotation=\"clockwise\"/>",
         "Track Arc: End position not found"},
        {"<arc startpos=\"0,0\" endpos=\"1,1\" centre=\"\" rotation=\"clockwise\"/>",
         "Track Arc: Centre position not found"},
        {"<arc startpos=\"0,0\" endpos=\"1,1\" centre=\"inf,1\" rotation=\"clockwise\"/>",
         "Track Arc: Centre position not found"},
        {"<arc startpos=\"0,0\" endpos=\"1,1\" centre=\"3000,0\" rotation=\"clockwise\"/>",
         "Track Arc: Centre position not found"},
        {"<arc startpos=\"0,0\" endpos=\"1,1\" centre=\"0,1\"/>", "Track Arc: Rotation not found"},
        {"<arc startpos=\"0,0\" endpos=\"1,1\" centre=\"0,1\" rotation=\"\"/>",
         "Track Arc: Rotation not found"},
        {"<arc startpos=\"0,0\" endpos=\"1,1\" centre=\"0,1\" rotation=\"Clockwise\"/>",
         "Track Arc: Incorrect value [Clockwise] for Rotation "},
    };
    for (const FatalCase& c : cases) {
        EXPECT_EXIT(readElementLoudly<TrackArc>(c.xml), testing::ExitedWithCode(1),
                    loggedLine(c.message))
            << c.xml;
    }
}

static void saveUnder(xmlNodePtr parent)
{
    // Sends the log to the console, the output EXPECT_EXIT matches its pattern against.
    logToConsole();
    TrackArc arc(Point(0, 0), Point(1, 1), 5.0, ROTATION_CLOCKWISE);
    // With no document and no parent, the arc element cannot be created.
    arc.save(nullptr, parent);
}

TEST(TrackArcDeathTest, AnElementThatCannotBeMadeEndsTheSave)
{
    EXPECT_EXIT(saveUnder(nullptr), testing::ExitedWithCode(1),
                loggedLine("Problem saving trackarc[Failed to create node]"));
}

static SDL_Surface* canvas()
{
    return screenCanvas(64, 48);
}

TEST(TrackArc, DrawsOnlyItsArcOverTheKey)
{
    SDL_Surface* const target = canvas();
    // The quarter of a circle of radius 10 about (32, 24), from angle 0 at (42, 24) anticlockwise
    // to π/2 at (32, 14).
    TrackArc quarter(Point(42, 24), Point(32, 14), Point(32, 24), ROTATION_ANTICLOCKWISE);
    quarter.colour = 0xFFFF;
    quarter.draw(target);
    // The drawing is 2r + 4 pixels on a side: 24 here for r = 10, and 6004 for r = 3000 in the
    // huge-arc test below.
    EXPECT_EQ(quarter.cachedSurface->w, 24);
    EXPECT_EQ(getPixel(target, 42, 24), 0xFFFFu);
    EXPECT_EQ(getPixel(target, 32, 14), 0xFFFFu);
    // Angles π and 3π/2 lie outside the quarter, so those circle points stay blank.
    EXPECT_EQ(getPixel(target, 22, 24), 0u);
    EXPECT_EQ(getPixel(target, 32, 34), 0u);
    EXPECT_EQ(getPixel(target, 32, 24), 0u); // the key, not the colour, fills the rest
    SDL_FreeSurface(target);

}

// The destination position and source size the draw must produce after cutting at the left and top
// edges.
struct CutCase {
    Point centre;
    Sint16 x, y;
    Uint16 w, h;
    bool draws;
};

TEST(TrackArc, DrawingsBeyondTheLeftOrTopEdgeAreCutAtTheSamePlaceEveryFrame)
{
    // The drawing's top-left corner is the centre minus the radius; for centre (10, 20) that is
    // (−20, −10). Cutting 20 columns and 10 rows from the 64-pixel drawing leaves 44 by 54, placed
    // at (0, 0).
    const CutCase cuts[] = {
        {Point(10, 20), 0, 0, 44, 54, true},    // radius 30: cut at both edges
        {Point(-100, 30), 0, 0, 0, 64, false},  // wholly beyond the left edge
        {Point(40, 10), 10, 0, 64, 44, true},
    };
    for (const CutCase& c : cuts) {
        SDL_Surface* const s = canvas();
        // Clockwise from angle 0 to pi: the lower half of the circle.
        TrackArc arc(Point(c.centre.x + 30, c.centre.y), Point(c.centre.x - 30, c.centre.y),
                     c.centre, ROTATION_CLOCKWISE);
        arc.colour = 0x1111;
        // Drawn twice so the second frame is shown to produce the same cut as the first.
        for (int frame = 0; frame < 2; frame++) {
            arc.draw(s);
            EXPECT_EQ(arc.destRect.x, c.x) << c.centre.x;
            EXPECT_EQ(arc.destRect.y, c.y) << c.centre.x;
            EXPECT_EQ(arc.srcRect.w, c.w) << c.centre.x;
            EXPECT_EQ(arc.srcRect.h, c.h) << c.centre.x;
        }
        EXPECT_EQ(inkedPixels(s) > 0, c.draws) << c.centre.x;
        SDL_FreeSurface(s);
    }
    SDL_Surface* const s = canvas();
    // Radius 30 about (10, 20), clockwise from 0 to π, so only the lower half of the circle is
    // drawn.
    TrackArc cut(Point(40, 20), Point(-20, 20), Point(10, 20), ROTATION_CLOCKWISE);
    cut.colour = 0x1111;
    cut.draw(s);
    EXPECT_EQ(getPixel(s, 40, 21), 0x1111u); // the last whole degree before angle 0
    // 315 degrees gives 10 + 30 cos 315° ≈ 31.2 and 20 + 21.2 ≈ 41.2, which is pixel (31, 41).
    EXPECT_EQ(getPixel(s, 31, 41), 0x1111u); // 315 degrees, where the circle puts it
    EXPECT_EQ(getPixel(s, 40, 15), 0u);      // 10 degrees: the upper half is not drawn
    SDL_FreeSurface(s);
}

TEST(TrackArc, ADrawingTooLargeToMakeIsNeverDrawnAndLoggedOnce)
{
    TempTree tree;
    SDL_Surface* const s = canvas();
    // The editor can make any radius; a reader refuses this one.
    TrackArc huge(Point(0, 0), Point(10, 0), Point(0, 3000), ROTATION_CLOCKWISE);
    huge.draw(s);
    // A second draw neither retries nor logs again, so log.txt holds exactly one line.
    huge.draw(s);
    EXPECT_EQ(huge.cachedSurface, nullptr);
    EXPECT_EQ(inkedPixels(s), 0);
    EXPECT_EQ(readFile("log.txt"), "TrackSection: no drawing of 6004 by 6004 pixels is made\n");
    // Changing the radius gives a new shape, which is tried again and this time drawn.
    huge.setRadius(20.0); // a new shape is tried again
    huge.draw(s);
    EXPECT_NE(huge.cachedSurface, nullptr);
    SDL_FreeSurface(s);
}
