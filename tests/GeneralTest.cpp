/*
 * Checks the frame library's free helpers: angle folding, name-to-ID maps, key names, bounded
 * filename joining, case-blind comparison, clipped pixel access, and the XML loader with its byte
 * bound and its refusal of files that are not regular. Each test that compares log.txt as a whole
 * first creates a TempTree, and then expects the log to hold only the lines that test caused. The
 * death test runs each lookup in a child process, because an unknown graphics, font or sound name
 * ends the process.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "frame/General.h"
#include "frame/Options.h"
#include "frame/SafeFile.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/TestSupport.h"

// One row of the quadrantise table. In each row x,y is the offset and invertY negates y, so 0,1
// gives pi/2 plain and 3pi/2 inverted.
struct AngleCase {
    double x;
    double y;
    bool invertY;
    // Held as a double, but every non-zero row stores a value first rounded to float, because the
    // function's results compare exactly at float precision.
    double expected;
};

TEST(General, QuadrantiseGivesAnglesInFloatPrecision)
{
    // Pi is rounded to float so the -1,0 row expects the same float the function returns.
    const float pi = static_cast<float>(M_PI);
    // Every expected angle lies in [0, 2pi). The origin gives 0 with or without inversion, and
    // 1,-1 gives 7pi/4 plain but pi/4 inverted.
    const AngleCase cases[] = {
        {0, 0, false, 0},
        {0, 0, true, 0},
        {-1, 0, false, pi},
        {0, 1, false, static_cast<float>(M_PI / 2)},
        {0, 1, true, static_cast<float>(3 * M_PI / 2)},
        {1, -1, false, static_cast<float>(7 * M_PI / 4)},
        {1, -1, true, static_cast<float>(M_PI / 4)},
        {-1, 1, false, static_cast<float>(3 * M_PI / 4)},
        {-1, -1, false, static_cast<float>(5 * M_PI / 4)},
        {2, 0, true, 0},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " invert " << c.invertY);
        // Exact equality, not a tolerance: the angles must match the float-rounded values bit for
        // bit.
        EXPECT_EQ(quadrantise(c.x, c.y, c.invertY), c.expected);
    }
    // The two-point form measures the second point from the first. Here 10,10 to 10,20 is an
    // offset of 0,10, which gives pi/2 without inversion.
    EXPECT_EQ(quadrantise(Point(10, 10), Point(10, 20), false), static_cast<float>(M_PI / 2));
}

// Just below the positive x axis the angle is 2 pi less a little, which rounds to the float
// above 2 pi: it is angle 0 again, so the result stays in its range.
TEST(General, QuadrantiseJustBelowAngleZeroIsAngleZero)
{
    // The smallest float above 100. With inversion, the point 250,below sits 150 across and one
    // float step off the axis on the negative side, like the two 1e-9 cases.
    const float below = std::nextafter(100.0f, 101.0f);
    const double angles[] = {
        quadrantise(1.0, -1e-9, false),
        quadrantise(1.0, 1e-9, true),
        quadrantise(Point(100, 100), Point(250, below), true),
    };
    // Each of the three must be exactly 0, which also keeps it inside [0, 2pi).
    for (const double a : angles) {
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, 2 * M_PI);
        EXPECT_EQ(a, 0.0);
    }
}

TEST(General, NameMaps)
{
    TempTree tree;
    EXPECT_EQ(mapColour("orange"), COLOUR_ORANGE);
    EXPECT_EQ(mapColour("blue"), COLOUR_BLUE);
    // Colour names match with case, so "Red" misses, logs the line checked below and falls back to
    // red.
    EXPECT_EQ(mapColour("Red"), COLOUR_RED);
    EXPECT_EQ(readFile("log.txt"), "MapColour: colour Red not found defaulting to red\n");
    EXPECT_EQ(mapSfxResourceID("SFX_COLOUR_BOMB"), SFX_COLOUR_BOMB);
    // An empty sound-effect name maps to SFX_NONE instead of ending the process, unlike the
    // unknown names in the death test.
    EXPECT_EQ(mapSfxResourceID(""), SFX_NONE);
    EXPECT_EQ(mapGfxResourceID("GFX_HUD"), GFX_HUD);
    EXPECT_EQ(mapFontResourceID("FONT_DIALOG"), FONT_DIALOG);
    EXPECT_EQ(mapSndResourceID("SND_CLICK"), SND_CLICK);
}

TEST(GeneralDeathTest, UnknownResourceNamesEndTheProcess)
{
    // The empty pattern accepts any output. Only the exit code 1 is checked, and the child process
    // keeps the test binary alive.
    EXPECT_EXIT(mapGfxResourceID("GFX_NOPE"), testing::ExitedWithCode(1),
                "");
    EXPECT_EXIT(mapFontResourceID("FONT_NOPE"), testing::ExitedWithCode(1), "");
    EXPECT_EXIT(mapSndResourceID("SND_NOPE"), testing::ExitedWithCode(1), "");
}

TEST(General, KeyNames)
{
    // Key names are pinned exactly as the table spells them, spacing included.
    EXPECT_STREQ(getKeyText(41), "RIGH TPAREN");
    EXPECT_STREQ(getKeyText(120), "x");
    EXPECT_STREQ(getKeyText(276), "LEFT Arrow");
    EXPECT_STREQ(getKeyText(296), "F15");
    // Codes with no entry, gaps inside the table, negative values and huge values all give an
    // empty string rather than null, so STREQ can compare them.
    EXPECT_STREQ(getKeyText(65), "");
    EXPECT_STREQ(getKeyText(315), "");
    EXPECT_STREQ(getKeyText(-1), "");
    EXPECT_STREQ(getKeyText(1 << 30), "");
}

TEST(General, MergeFilenameRefusesWhatDoesNotFit)
{
    // Thirteen bytes: "../gfx/a.png" is twelve characters plus the terminator, an exact fit.
    char out[13];
    EXPECT_TRUE(mergeFilename("../gfx/", "a.png", out, sizeof(out)));
    EXPECT_STREQ(out, "../gfx/a.png");
    // One more character does not fit. The merge returns false and leaves out empty rather than
    // holding a cut-off path.
    EXPECT_FALSE(mergeFilename("../gfx/", "ab.png", out, sizeof(out)));
    EXPECT_STREQ(out, "");
}

TEST(General, CaseBlindComparison)
{
    EXPECT_EQ(stricmp("alpha", "ALPHA"), 0);
    // The comparison ignores case: "alpha" sorts before "Zeta" even though 'Z' comes before 'a' in
    // plain byte order.
    EXPECT_LT(stricmp("alpha", "Zeta"), 0);
    const char* names[] = {"b.xml", "A.xml"};
    // compareChars takes pointers to the name pointers, the shape a qsort comparator gets.
    EXPECT_GT(compareChars(&names[0], &names[1]), 0);
}

TEST(General, PixelsOutsideTheSurfaceAreSkipped)
{
    // A 4x3 surface of 16-bit 565 pixels, so x runs 0..3 and y runs 0..2.
    SDL_Surface* const s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 3, 16, 0xF800, 0x07E0, 0x1F, 0);
    SDL_FillRect(s, nullptr, 0);
    // The last pixel in range. Each write after it is out by one on a single side: right, bottom,
    // left.
    putPixel(s, 3, 2, 0xABCD);
    putPixel(s, 4, 0, 0xFFFF);
    putPixel(s, 0, 3, 0xFFFF);
    putPixel(s, -1, 0, 0xFFFF);
    EXPECT_EQ(getPixel(s, 3, 2), 0xABCDu);
    // Exactly one non-zero pixel shows that the three out-of-range writes were dropped, not
    // wrapped onto another pixel.
    int set = 0;
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 4; x++) {
            set += getPixel(s, x, y) != 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(set, 1);
    SDL_FreeSurface(s);
}

// Files are read as plain bytes up to the bound: nothing is unpacked, nothing longer is read.
TEST(General, XmlFilesAreReadAsPlainBytesWithABound)
{
    TempTree tree;
    // Sixteen comments of a MiB each, less the root's seven bytes: the parser itself
    // refuses any one piece of over 10 MB.
    std::string atBound = "<a>";
    for (int i = 0; i < 16; i++) {
        // Each comment's "<!--" and "-->" take seven bytes, so it holds size - 7 x's and fills its
        // whole share of the limit.
        const size_t size = XML_FILE_LIMIT / 16 - (i == 0 ? 7 : 0);
        atBound += "<!--" + std::string(size - 7, 'x') + "-->";
    }
    atBound += "</a>";
    // The loop must land exactly on the bound, or the two files below would not test its two
    // sides.
    ASSERT_EQ(atBound.size(), XML_FILE_LIMIT);
    tree.write("work/bound.xml", atBound);
    // One byte past the bound must be refused.
    tree.write("work/over.xml", atBound + " ");
    // The loader reads raw bytes, so a gzip stream is not unpacked and fails as XML.
    tree.write("work/packed.xml", gzipped("<a/>"));
    const xmlDocPtr doc = loadXMLDocument("bound.xml");
    EXPECT_NE(doc, nullptr);
    xmlFreeDoc(doc);
    EXPECT_EQ(loadXMLDocument("over.xml"), nullptr);
    EXPECT_EQ(loadXMLDocument("packed.xml"), nullptr);
    // One line for each refused file, in load order. The file at the bound logs nothing.
    EXPECT_EQ(readFile("log.txt"), "loadXMLDocument failed loading file over.xml\n"
                                   "loadXMLDocument failed loading file packed.xml\n");
}

TEST(General, XmlDocumentsAndXPath)
{
    TempTree tree;
    // Two sound elements under the root, so the relative search below finds two nodes.
    tree.write("work/a.xml", "<options>\n  <sound enabled=\"1\"/>\n  <sound/>\n</options>\n");
    xmlDocPtr const doc = loadXMLDocument("a.xml");
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(checkRootNode(doc, "options"));
    EXPECT_FALSE(checkRootNode(doc, "level"));
    xmlNodePtr const root = xmlDocGetRootElement(doc);
    // The XPath is evaluated from the root node, so a bare element name finds its children.
    xmlXPathObjectPtr result = searchDocXpath(doc, root, "sound");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->nodesetval->nodeNr, 2);
    xmlXPathFreeObject(result);
    result = searchDocXpath(doc, root, "nothing");
    ASSERT_NE(result, nullptr);
    // A search that matches nothing still returns an object, whose node set may be null or empty.
    // Both are accepted.
    EXPECT_TRUE(!result->nodesetval || result->nodesetval->nodeNr == 0);
    xmlXPathFreeObject(result);
    xmlFreeDoc(doc);
    EXPECT_EQ(loadXMLDocument("missing.xml"), nullptr);
    // A root-name mismatch logs one line, and a match logs nothing.
    EXPECT_EQ(readFile("log.txt"), "checkRootNode failed [root node not level]\n"
                                   "loadXMLDocument failed loading file missing.xml\n");
}

// A file that is no regular file (a FIFO left by anyone under a name the game reads) is
// refused at once by every reader, never waited on: the XML reader with its own line, an
// image as one that does not load, the options file kept aside.
TEST(General, FilesThatAreNoRegularFilesAreRefusedWithoutWaiting)
{
    TempTree tree;
    testScreen();
    const std::vector<std::string> fifos = {"pipe.xml", "pipe.png", "configuration.xml"};
    for (const std::string& name : fifos) {
        // A FIFO opened for reading with no writer can block, which is why the readers must refuse
        // it before waiting.
        ASSERT_EQ(mkfifo(name.c_str(), 0644), 0) << name;
    }
    {
        const FifoWatchdog watchdog(fifos);
        EXPECT_EQ(loadXMLDocument("pipe.xml"), nullptr);
        // The refused pipe is left where it was, not removed.
        EXPECT_TRUE(fileExist("pipe.xml"));
        EXPECT_EQ(DisplayFormat_IMG_Load("pipe.png"), nullptr);
        // forget() before and after makes Instance read configuration.xml again here and leaves no
        // cached instance for later tests. The refused file gives the default of 3 credits.
        Options::forget();
        EXPECT_EQ(Options::Instance()->getCredits(), 3);
        Options::forget();
        // Checked inside the block, while the watchdog still exists.
        EXPECT_FALSE(watchdog.hadToRelease());
    }
    // The options reader moves the FIFO aside under one name starting
    // "configuration.xml.unreadable", which frees the original name.
    EXPECT_EQ(filesStartingWith("configuration.xml.unreadable").size(), 1u);
    EXPECT_FALSE(pathTaken("configuration.xml"));
    const std::string log = readFile("log.txt");
    // Only the lines before the options reader's "Could not read" line are compared exactly.
    EXPECT_EQ(log.substr(0, log.find("Could not read")),
              "loadXMLDocument failed loading file pipe.xml\n"
              "loadXMLDocument failed loading file configuration.xml\n");
}
