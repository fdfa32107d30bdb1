/*
 * Checks Track, an ordered list of line, arc and spiral sections joined end to start. Track::move
 * hands the leftover distance of one section on to the next or previous one and reports whether
 * the point stayed on the track. sectionHolding and bulletInsertPosition ask the sections which of
 * them holds a point. Loading builds the sections in document order and gives them the track's
 * colour, and drawing goes through each section's cached surface. The last tests compare
 * run-length coded drawing with plain keyed copies, pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/General.h"
#include "tests/support/PixelSupport.h"
#include "tests/support/ReadingSupport.h"
#include "tests/support/TestSupport.h"
#include "world/Track.h"
#include "world/TrackArc.h"
#include "world/TrackLine.h"
#include "world/TrackSpiral.h"

// A track made of the given lines, joined end to start.
static void appendLines(Track* track, const Point* points, const int count)
{
    // count points give count - 1 sections, and fewer than two points give none.
    for (int i = 0; i + 1 < count; i++) {
        track->sections.append(new TrackLine(points[i], points[i + 1]));
    }
}

// Two lines meeting at a right angle at (10,0): right along y=0, then down along x=10.
static const Point CORNER[] = {Point(0, 0), Point(10, 0), Point(10, 10)};

struct TrackMoveCase {
    const char* name;
    Point from;
    Direction dir;
    double distance;
    int result;
    Point to;
};

TEST(Track, MovesCarryTheRestAcrossJointsAndStopAtTheEnds)
{
    const Point shortLines[] = {Point(0, 0), Point(2, 0), Point(4, 0), Point(6, 0), Point(8, 0)};
    // move returns 1 when the point ends on the track, 0 when it would run off the end and 2 when
    // it would run back past the start; in those two cases the point stays where it was. A zero or
    // negative distance returns 1 without moving the point. At the joint (10,0) the direction
    // picks the section: forward continues down the later line, backward runs along the earlier
    // one.
    const TrackMoveCase corner[] = {
        {"joint forward: the later section", Point(10, 0), DIRECTION_FORWARD, 3.0, 1,
         Point(10, 3)},
        {"joint backward: the earlier section", Point(10, 0), DIRECTION_BACKWARD, 3.0, 1,
         Point(7, 0)},
        {"round the corner", Point(8, 0), DIRECTION_FORWARD, 5.0, 1, Point(10, 3)},
        {"back round the corner", Point(10, 2), DIRECTION_BACKWARD, 5.0, 1, Point(7, 0)},
        {"exactly to a joint", Point(4, 0), DIRECTION_FORWARD, 6.0, 1, Point(10, 0)},
        {"exactly to the end", Point(10, 4), DIRECTION_FORWARD, 6.0, 1, Point(10, 10)},
        {"off the end", Point(10, 4), DIRECTION_FORWARD, 6.5, 0, Point(10, 4)},
        {"back past the start", Point(8, 0), DIRECTION_BACKWARD, 8.5, 2, Point(8, 0)},
        {"no distance", Point(5, 0), DIRECTION_FORWARD, 0.0, 1, Point(5, 0)},
        {"negative distance", Point(5, 0), DIRECTION_BACKWARD, -2.0, 1, Point(5, 0)},
    };
    for (const TrackMoveCase& c : corner) {
        Track track;
        appendLines(&track, CORNER, 3);
        Point p = c.from;
        EXPECT_EQ(track.move(&p, c.dir, c.distance), c.result) << c.name;
        EXPECT_FLOAT_EQ(p.x, c.to.x) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.to.y) << c.name;
    }
    Track lines;
    appendLines(&lines, shortLines, 5);
    // From x=1, 6 pixels forward crosses the joints at 2, 4 and 6 and stops at 7. Then 6.5 back
    // reaches 0.5.
    Point p(1, 0);
    EXPECT_EQ(lines.move(&p, DIRECTION_FORWARD, 6.0), 1); // through three short sections
    EXPECT_FLOAT_EQ(p.x, 7.0f);
    EXPECT_EQ(lines.move(&p, DIRECTION_BACKWARD, 6.5), 1);
    EXPECT_FLOAT_EQ(p.x, 0.5f);
}

TEST(Track, AtAJointTheNextForwardMoveGoesOnInTheFollowingSection)
{
    Track track;
    appendLines(&track, CORNER, 3);
    Point p(5, 0);
    ASSERT_EQ(track.move(&p, DIRECTION_FORWARD, 5.0), 1);
    // After the point lands exactly on the joint, sectionHolding gives the later section forward
    // and the earlier one backward, so the next forward move goes down to (10,1).
    EXPECT_EQ(track.sectionHolding(p, DIRECTION_FORWARD), track.sections.tail->data);
    EXPECT_EQ(track.sectionHolding(p, DIRECTION_BACKWARD), track.sections.head->data);
    EXPECT_EQ(track.move(&p, DIRECTION_FORWARD, 1.0), 1);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
}

TEST(Track, InsertionIsAnsweredByTheLastSectionThatHoldsTheCarriage)
{
    Track track;
    appendLines(&track, CORNER, 3);
    // At the joint the vertical line answers: above is behind on a line running down.
    EXPECT_TRUE(track.bulletInsertPosition(Point(10, -1), Point(10, 0)));
    EXPECT_TRUE(track.bulletInsertPosition(Point(4, 0), Point(5, 0)));
    EXPECT_FALSE(track.bulletInsertPosition(Point(6, 0), Point(5, 0)));
    EXPECT_FALSE(track.bulletInsertPosition(Point(0, 0), Point(50, 50))); // on no section
    EXPECT_FLOAT_EQ(track.getTrackStartPosition().x, 0.0f);
}

TEST(Track, AnEmptyTrackStartsAtTheOriginAndMovesNothing)
{
    // The failed move is only logged. move still returns 1 with the point unmoved, and drawing the
    // empty track must not fail.
    TempTree tree;
    Track track;
    EXPECT_FLOAT_EQ(track.getTrackStartPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(track.getTrackStartPosition().y, 0.0f);
    EXPECT_FALSE(track.bulletInsertPosition(Point(1, 1), Point(2, 2)));
    Point p(3.5f, 4.0f);
    EXPECT_EQ(track.move(&p, DIRECTION_FORWARD, 2.0), 1);
    EXPECT_FLOAT_EQ(p.x, 3.5f);
    EXPECT_EQ(readFile("log.txt"), "Moving Carriage Failed, Couldn't find which track carriage is "
                                   "on, position (3.500000, 4.000000)\n");
    track.draw(testScreen());
}

// Only the three section elements become sections; the comment and the signal element are skipped.
static const char* const MIXED_TRACK =
    "<track colour=\"#FF0000\">"
    "<line startpos=\"20,200\" endpos=\"100,200\"/>"
    "<!-- a comment and an unknown element are skipped -->"
    "<signal pos=\"1,1\"/>"
    "<arc startpos=\"100,200\" endpos=\"140,160\" centre=\"100,160\" rotation=\"anticlockwise\"/>"
    "<spiral startpos=\"140,160\" endpos=\"160,120\" centre=\"180,160\" rotation=\"clockwise\"/>"
    "</track>";

TEST(Track, ReadsItsSectionsInOrderAndGivesThemItsColour)
{
    testScreen();
    const xmlDocPtr doc = parseXml(MIXED_TRACK);
    Track track;
    track.load(doc, rootOf(doc));
    xmlFreeDoc(doc);
    ASSERT_EQ(track.sections.count, 3);
    const ListNode<TrackSection*>* node = track.sections.head;
    const int kinds[] = {SECTION_LINE, SECTION_ARC, SECTION_SPIRAL};
    // The track's #FF0000 becomes the screen format's mapped red in every section.
    const Uint32 red = SDL_MapRGB(SDL_GetVideoSurface()->format, 255, 0, 0);
    for (const int kind : kinds) {
        EXPECT_EQ(node->data->sectionType, kind);
        EXPECT_EQ(node->data->colour, red);
        EXPECT_EQ(node->data->cachedSurface, nullptr);
        node = node->next;
    }
    EXPECT_FLOAT_EQ(track.getTrackStartPosition().x, 20.0f);

    // A drawn section is drawn again in the new colour.
    track.draw(testScreen());
    ASSERT_NE(track.sections.head->data->cachedSurface, nullptr);
    // applyColour discards each cached drawing, so the next draw uses the new colour.
    track.applyColour(SDL_MapRGB(SDL_GetVideoSurface()->format, 0, 0, 255));
    EXPECT_EQ(track.sections.head->data->cachedSurface, nullptr);
}

TEST(Track, AColourThatIsNotSevenCharactersLeavesTheDefault)
{
    testScreen();
    // Values of six and eight characters and an empty value are all ignored, leaving the default
    // colour 20.
    for (const char* colour : {"FF0000", "#FF00001", ""}) {
        const std::string xml = std::string("<track colour=\"") + colour
                                + "\"><line startpos=\"0,0\" endpos=\"5,0\"/></track>";
        const xmlDocPtr doc = parseXml(xml);
        Track track;
        track.load(doc, rootOf(doc));
        xmlFreeDoc(doc);
        EXPECT_EQ(track.sections.head->data->colour, 20u) << colour;
    }
}

struct TrackFatalCase {
    const char* xml;
    const char* message;
};

TEST(TrackDeathTest, EachFatalReadingCaseEndsWithItsMessage)
{
    // The first three tracks end up with no section: the first has no children, the second only
    // text, and in the third neither signal nor Line counts, since element names match with case.
    // The last two show that a section's own fatal message ends the whole load.
    const TrackFatalCase cases[] = {
        {"<track colour=\"#FF0000\"/>", "Track: Need at least one track section for a track"},
        {"<track>text only</track>", "Track: Need at least one track section for a track"},
        {"<track><signal/><Line startpos=\"0,0\" endpos=\"1,1\"/></track>",
         "Track: Need at least one track section for a track"},
        {"<track><line startpos=\"0,0\" endpos=\"1,1\"/><arc startpos=\"1,1\"/></track>",
         "Track Arc: End position not found"},
        {"<track><spiral startpos=\"0,0\" endpos=\"1,1\" centre=\"2,2\" rotation=\"left\"/>"
         "</track>",
         "Track Spiral: Incorrect value [left] for Rotation "},
    };
    for (const TrackFatalCase& c : cases) {
        EXPECT_EXIT(readElementLoudly<Track>(c.xml), testing::ExitedWithCode(1),
                    loggedLine(c.message))
            << c.xml;
    }
}

// Arc, spiral, line, arc, line: every kind, and every kind of joint.
static void buildMixedTrack(Track* track)
{
    // The later sections are placed from the spiral's computed end e, so they join it wherever the
    // half turn ends.
    track->sections.append(
        new TrackArc(Point(80, 200), Point(120, 160), Point(120, 200), ROTATION_CLOCKWISE));
    TrackSpiral* const spiral =
        new TrackSpiral(Point(120, 160), Point(120, 210), 0.5, ROTATION_CLOCKWISE);
    track->sections.append(spiral);
    const Point e = spiral->endPosition;
    track->sections.append(new TrackLine(e, Point(60, e.y)));
    track->sections.append(new TrackArc(Point(60, e.y), Point(20, e.y - 40),
                                        Point(60, e.y - 40), ROTATION_CLOCKWISE));
    track->sections.append(new TrackLine(Point(20, e.y - 40), Point(20, 120)));
}

TEST(Track, ManySmallStepsForwardThenBackReturnToTheStart)
{
    Track track;
    buildMixedTrack(&track);
    // The start sits 5 pixels into the first arc, so the backward run ends inside the track rather
    // than on its first point.
    Point p(80, 200);
    ASSERT_EQ(track.move(&p, DIRECTION_FORWARD, 5.0), 1);
    const Point start = p;
    // A spiral turns each step by the angle at the point's radius when the step begins, so a
    // round trip over its half turn drifts by about 0.1 * step * pi: small steps keep that
    // below a hundredth of a pixel.
    const double step = 0.02;
    // 17750 steps of 0.02 cover 355 pixels.
    const int steps = 17750; // into the last line
    int unheld = 0;
    for (const Direction dir : {DIRECTION_FORWARD, DIRECTION_BACKWARD}) {
        for (int i = 0; i < steps; i++) {
            ASSERT_EQ(track.move(&p, dir, step), 1) << dir << " step " << i;
            // Counts positions that no section holds in the direction of travel; a gap at any
            // joint would show here.
            unheld += track.sectionHolding(p, dir) ? 0 : 1;
        }
        if (dir == DIRECTION_FORWARD) {
            EXPECT_EQ(track.sectionHolding(p, dir), track.sections.tail->data);
        }
    }
    EXPECT_EQ(unheld, 0);
    EXPECT_LT(std::hypot(p.x - start.x, p.y - start.y), 0.01);
}

static const char* const PICTURE_TRACK =
    "<track colour=\"#FFD040\">"
    "<line startpos=\"-20,200\" endpos=\"80,200\"/>"
    "<arc startpos=\"80,200\" endpos=\"120,160\" centre=\"80,160\" rotation=\"anticlockwise\"/>"
    "<line startpos=\"120,160\" endpos=\"120,70\"/>"
    "<arc startpos=\"120,70\" endpos=\"200,70\" centre=\"160,70\" rotation=\"clockwise\"/>"
    "<line startpos=\"200,70\" endpos=\"200,120\"/>"
    "<spiral startpos=\"200,120\" endpos=\"246,120\" centre=\"250,120\" rotation=\"anticlockwise\"/>"
    "</track>";

TEST(Track, DrawsATrackOfAllThreeKindsOnTheScreen)
{
    SDL_Surface* const screen = testScreen();
    SDL_FillRect(screen, nullptr, 0);
    const xmlDocPtr doc = parseXml(PICTURE_TRACK);
    Track track;
    track.load(doc, rootOf(doc));
    xmlFreeDoc(doc);
    track.draw(screen);
    track.draw(screen);
    const Uint32 ink = SDL_MapRGB(screen->format, 0xFF, 0xD0, 0x40);
    EXPECT_EQ(getPixel(screen, 0, 200), ink);   // the line cut at the left edge
    EXPECT_EQ(getPixel(screen, 120, 100), ink); // a vertical line
    EXPECT_EQ(getPixel(screen, 160, 30), ink);  // the top of the clockwise arc
    EXPECT_EQ(getPixel(screen, 200, 100), ink);
    EXPECT_EQ(getPixel(screen, 160, 120), 0u);  // nothing but the track
    // Setting QUENDREL_SCREENSHOTS to a folder keeps a picture of the drawn screen.
    const char* const folder = std::getenv("QUENDREL_SCREENSHOTS");
    if (folder) {
        const std::string path = std::string(folder) + "/track.bmp";
        SDL_SaveBMP(screen, path.c_str());
    }
}

// Arcs cut by the top, right and bottom edges, beside the picture track's left one.
static const char* const EDGE_TRACK =
    "<track colour=\"#40D0FF\">"
    "<arc startpos=\"305,10\" endpos=\"325,10\" centre=\"315,10\" rotation=\"clockwise\"/>"
    "<arc startpos=\"150,235\" endpos=\"170,235\" centre=\"160,235\" rotation=\"clockwise\"/>"
    "<spiral startpos=\"300,200\" endpos=\"254,200\" centre=\"250,200\" rotation=\"clockwise\"/>"
    "</track>";

// Every pixel of the screen, after the tracks were drawn over a pattern in which no two
// neighbours match, so that a pixel copied or skipped wrongly shows.
static std::vector<Uint32> drawnOverPattern(SDL_Surface* screen, Track* const* tracks, int n)
{
    paintPattern(screen);
    for (int i = 0; i < n; i++) {
        tracks[i]->draw(screen);
    }
    return pixelsOf(screen);
}

TEST(Track, RunLengthDrawingsLandTheSamePixelsAsPlainKeyedCopies)
{
    SDL_Surface* const screen = testScreen();
    Track picture;
    Track edges;
    Track* const tracks[] = {&picture, &edges};
    const char* const texts[] = {PICTURE_TRACK, EDGE_TRACK};
    for (int i = 0; i < 2; i++) {
        const xmlDocPtr doc = parseXml(texts[i]);
        tracks[i]->load(doc, rootOf(doc));
        xmlFreeDoc(doc);
    }
    // The first pass creates each section's cached drawing. The second draws from those caches,
    // which by then carry SDL_RLEACCEL.
    drawnOverPattern(screen, tracks, 2); // makes the drawings and their run-length codes
    const std::vector<Uint32> coded = drawnOverPattern(screen, tracks, 2);
    for (Track* const track : tracks) {
        // In SDL 1.2, setting the key again without SDL_RLEACCEL drops the run-length coding, so
        // the third pass copies pixels plainly.
        for (ListNode<TrackSection*>* node = track->sections.head; node; node = node->next) {
            SDL_Surface* const drawing = node->data->cachedSurface;
            ASSERT_NE(drawing, nullptr);
            EXPECT_TRUE(drawing->flags & SDL_RLEACCEL) << node->data->sectionType;
            // The same key without the code: a plain keyed copy, pixel by pixel.
            SDL_SetColorKey(drawing, SDL_SRCCOLORKEY, drawing->format->colorkey);
        }
    }
    const std::vector<Uint32> plain = drawnOverPattern(screen, tracks, 2);
    ASSERT_EQ(plain.size(), coded.size());
    int differing = 0;
    for (size_t i = 0; i < plain.size(); i++) {
        differing += plain[i] == coded[i] ? 0 : 1;
    }
    // Any pixel the coded drawing placed or skipped wrongly would differ from the plain copy here.
    EXPECT_EQ(differing, 0);
}
