/*
 * Tests a bitmap font. Glyphs are found by scanning an image for runs of ink columns, matched to
 * characters through CHARACTERLIST and CHARACTERMAPPING, measured, drawn into a Rect with
 * alignment and a right-edge cut-off, and shared through Theme. Each test of the fixture starts
 * with a fixture font written into a temporary tree and a 320x240 canvas. glyphAt names the glyph
 * behind a pixel by the fixture's per-glyph colour, and drawnRow turns a whole row into the string
 * of glyphs drawn on it. The death test checks that a font that cannot be loaded logs one line and
 * exits with status 1.
 */
#include <gtest/gtest.h>

#include "frame/Font.h"
#include "frame/General.h"
#include "frame/Theme.h"
#include "tests/support/FixtureMedia.h"
#include "tests/support/PixelSupport.h"
#include "tests/support/TestSupport.h"

// An image of one white column, then runs of the given widths (black), each run followed
// by one white column unless it is the last.
static void saveRuns(const std::string& path, const int* widths, const int count,
                     const bool closeLast)
{
    // Starts at 1 for the leading white column. For widths {3, 5, 2} with closeLast false the
    // total is 1 + 4 + 6 + 2 = 13, and the runs start at 1, 5 and 11.
    int total = 1;
    for (int i = 0; i < count; i++) {
        total += widths[i] + (i + 1 < count || closeLast ? 1 : 0);
    }
    SDL_Surface* const image = blankImage(total, 3);
    int x = 1;
    for (int i = 0; i < count; i++) {
        // Each run fills only row i % 3, so the scan must still give every glyph the image's full
        // height of 3.
        SDL_Rect run = {static_cast<Sint16>(x), static_cast<Sint16>(i % 3), // not full height
                        static_cast<Uint16>(widths[i]), 1};
        SDL_FillRect(image, &run, 0);
        // Steps past the run and its one white separator column.
        x += widths[i] + 1;
    }
    saveImage(path, image);
    SDL_FreeSurface(image);
}

class FontTest : public testing::Test {
protected:
    void SetUp() override
    {
        testScreen();
        saveFixtureFont(tree.path("work/font.bmp"));
        font = new Font("font.bmp");
        target = screenCanvas(320, 240);
        // Every pixel that stays untouched by drawing must match no glyph colour, so that glyphAt
        // gives -1 for it.
        SDL_FillRect(target, nullptr, 0xffff);
    }
    void TearDown() override
    {
        delete font;
        SDL_FreeSurface(target);
    }
    // The glyph whose colour the pixel holds, or -1 for none.
    int glyphAt(const int x, const int y) const
    {
        const Uint32 value = getPixel(target, x, y);
        // Compares the pixel against every glyph colour in order and returns the lowest n that
        // matches.
        for (int n = 0; n < GLYPH_COUNT; n++) {
            Uint8 r;
            Uint8 g;
            Uint8 b;
            fixtureGlyphColour(n, &r, &g, &b);
            if (value == SDL_MapRGB(target->format, r, g, b)) {
                return n;
            }
        }
        return -1;
    }
    int width(const int n) const { return fixtureGlyphWidth(n); }
    // The glyphs drawn along row y, left to right, each counted once per run.
    std::string drawnRow(const int y) const
    {
        std::string glyphs;
        int last = -1;
        for (int x = 0; x < target->w; x++) {
            const int n = glyphAt(x, y);
            // A change of glyph starts a new character, so a glyph several columns wide counts
            // once.
            if (n >= 0 && n != last) {
                glyphs += CHARACTERLIST[n];
            }
            // last is set even to -1, so the one-column gap after a glyph lets a repeated glyph,
            // as in "AA", count twice.
            last = n;
        }
        return glyphs;
    }

    TempTree tree;
    Font* font = nullptr;
    SDL_Surface* target = nullptr;
};

TEST_F(FontTest, TheCharacterListAndItsMapping)
{
    EXPECT_EQ(std::string(CHARACTERLIST).size(), 94u);
    EXPECT_EQ(CHARACTERLIST[9], 'J');
    EXPECT_EQ(CHARACTERLIST[64], 'o');
    // 'o' sits at both 40 and 64 in the list, and the lookup gives 40.
    EXPECT_EQ(font->getCharacterIndex('o'), 40); // the first o; glyph 64 is never drawn
    EXPECT_EQ(font->getCharacterIndex('>'), 93);
    EXPECT_EQ(font->getCharacterIndex('%'), 66);
    int mapped = 0;
    for (int c = 0; c < 256; c++) {
        if (CHARACTERMAPPING[c] >= 0) {
            mapped++;
            EXPECT_EQ(static_cast<unsigned char>(CHARACTERLIST[CHARACTERMAPPING[c]]), c);
        }
    }
    // 94 list entries but only 93 mapped bytes, since both 'o' entries share one byte.
    EXPECT_EQ(mapped, 93);
    for (const char c : {' ', '\t', '\n', '`', static_cast<char>(0xc3), static_cast<char>(0xff)}) {
        EXPECT_EQ(font->getCharacterIndex(c), -1) << static_cast<int>(c);
    }
}

TEST_F(FontTest, TheScanFindsRunsOfInkColumns)
{
    const int widths[] = {3, 5, 2};
    // With closeLast false the image ends right after the run of 2, so the scan must close a run
    // at the image edge.
    saveRuns(tree.path("work/runs.bmp"), widths, 3, false); // the last run meets the edge
    Font runs("runs.bmp");
    ASSERT_EQ(runs.glyphCount(), 3);
    const int expectedX[] = {1, 5, 11};
    for (int n = 0; n < 3; n++) {
        EXPECT_EQ(runs.getGlyph(n).x, expectedX[n]);
        EXPECT_EQ(runs.getGlyph(n).w, widths[n]);
        EXPECT_EQ(runs.getGlyph(n).h, 3);
        EXPECT_EQ(runs.getGlyph(n).y, 0);
        EXPECT_EQ(runs.getGlyph(n).character, CHARACTERLIST[n]);
    }
    EXPECT_EQ(runs.height(), 3);
    // Each glyph takes its width plus one column: 3 + 1 for A and 5 + 1 for B.
    EXPECT_EQ(runs.textWidth("AB"), 3 + 1 + 5 + 1);
    // Characters whose glyphs the image lacks, and the space without a J, take nothing.
    EXPECT_EQ(runs.textWidth("AD E"), 4);
    EXPECT_EQ(runs.getSpaceWidth(), 0);

    int many[100];
    for (int& w : many) {
        w = 1;
    }
    // 100 runs are drawn but 94 glyphs are kept; glyph 93 starts at 1 + 93 * 2 = 187.
    many[93] = 4;
    saveRuns(tree.path("work/many.bmp"), many, 100, true);
    Font full("many.bmp");
    EXPECT_EQ(full.glyphCount(), 94);
    EXPECT_EQ(full.getGlyph(93).x, 1 + 93 * 2);
    EXPECT_EQ(full.getGlyph(93).w, 4);
    // The space takes the width of glyph 9, here 1.
    EXPECT_EQ(full.getSpaceWidth(), 1);
}

TEST_F(FontTest, MeasuringSkipsBytesWithoutGlyphs)
{
    const int a = 26;
    const int b = 27;
    EXPECT_EQ(font->getSpaceWidth(), width(9));
    EXPECT_EQ(font->height(), FIXTURE_FONT_HEIGHT);
    EXPECT_EQ(font->textWidth(""), 0);
    // The space adds width(9) with no gap column, unlike the two glyphs.
    EXPECT_EQ(font->textWidth("a b"), width(a) + 1 + width(9) + width(b) + 1);
    // Tab, newline and the two bytes 0xc3 0xa9 add nothing.
    EXPECT_EQ(font->textWidth("a\tb\n\xc3\xa9"), width(a) + 1 + width(b) + 1);
    EXPECT_EQ(font->textWidth("o"), width(40) + 1);
    EXPECT_NE(width(40), width(64)); // so the line above tells the two apart
}

TEST_F(FontTest, DrawingPlacesGlyphsAndSkipsWhatHasNone)
{
    font->drawText(target, Rect(10, 20, 300, 40), VALIGN_TOP, HALIGN_LEFT, "o a\tb\xc3");
    EXPECT_EQ(drawnRow(20), "oab");
    EXPECT_EQ(glyphAt(10, 20), 40);
    // The 'o' at 10, its gap column, then the space's width(9).
    const int aX = 10 + width(40) + 1 + width(9);
    EXPECT_EQ(glyphAt(aX, 20), 26);
    EXPECT_EQ(glyphAt(aX + width(26) + 1, 20), 27); // the tab and the byte 0xc3 advance nothing
    EXPECT_EQ(glyphAt(10, 20 + FIXTURE_FONT_HEIGHT), -1);
    EXPECT_EQ(glyphAt(9, 20), -1);
}

TEST_F(FontTest, AlignmentInTheRect)
{
    const char* text = "AB"; // widths 1 and 2: 5 pixels in all
    const int w = font->textWidth(text);
    ASSERT_EQ(w, 5);
    struct Case {
        int halign;
        int valign;
        int x;
        int y;
    };
    const Rect rect(10.7f, 30.2f, 41.9f, 60.6f);
    // Expected origins truncate the Rect's floats. Centred: x = 10 + 15 (half of 31.2) - 2 (half
    // of 5) and y = 45 (from 30.2 + 15.2) - 3 (half of 7). Right and bottom: 41 - 5 and 60 - 7.
    const Case cases[] = {
        {HALIGN_LEFT, VALIGN_TOP, 10, 30},
        {2, VALIGN_TOP, 10, 30}, // 2 acts as left
        {HALIGN_CENTRE, VALIGN_CENTRE, 10 + 15 - 2, 45 - 3},
        {HALIGN_RIGHT, VALIGN_BOTTOM, 41 - 5, 60 - 7},
        {7, 9, 0, 0}, // out of range: the origin, which lies outside the Rect: nothing drawn
    };
    for (const Case& c : cases) {
        SDL_FillRect(target, nullptr, 0xffff);
        font->drawText(target, rect, static_cast<VerticalAlign>(c.valign),
                       static_cast<HorizontalAlign>(c.halign), text);
        // Only the out-of-range case starts left of x1 (0 < 10.7), and then nothing may appear.
        if (c.x < rect.x1) {
            EXPECT_EQ(drawnRow(0), "") << c.halign;
            continue;
        }
        // A (glyph 0, width 1) at the origin, its gap, then B (glyph 1) two columns on.
        EXPECT_EQ(glyphAt(c.x, c.y), 0) << c.halign << "/" << c.valign;
        EXPECT_EQ(glyphAt(c.x - 1, c.y), -1) << c.halign << "/" << c.valign;
        EXPECT_EQ(glyphAt(c.x, c.y - 1), -1) << c.halign << "/" << c.valign;
        EXPECT_EQ(glyphAt(c.x + 2, c.y), 1) << c.halign << "/" << c.valign;
    }
    // Centred in a Rect from 230 to 237 a font 7 high starts at 233 - 3.
    SDL_FillRect(target, nullptr, 0xffff);
    font->drawText(target, Rect(0, 230, 100, 237), VALIGN_CENTRE, HALIGN_LEFT, "A");
    EXPECT_EQ(glyphAt(0, 230), 0);
    EXPECT_EQ(glyphAt(0, 229), -1);
}

TEST_F(FontTest, TextStopsAtTheFirstGlyphCrossingTheRect)
{
    // "ABCD": A at 0 (w 1), B at 2 (w 2), C at 5 (w 3), D at 9 (w 4).
    font->drawText(target, Rect(0, 0, 8, 10), VALIGN_TOP, HALIGN_LEFT, "ABCD");
    EXPECT_EQ(drawnRow(0), "ABC"); // C's right edge lies exactly on x2
    SDL_FillRect(target, nullptr, 0xffff);
    // C would end at 8, past x2 = 7, so drawing stops after B and the later " A" is never reached.
    font->drawText(target, Rect(0, 0, 7, 10), VALIGN_TOP, HALIGN_LEFT, "ABCD A");
    EXPECT_EQ(drawnRow(0), "AB");
    for (const HorizontalAlign h : {HALIGN_RIGHT, HALIGN_CENTRE}) {
        SDL_FillRect(target, nullptr, 0xffff);
        // "ABCD" is 14 wide in a Rect 7 wide. Right alignment starts it at 27 - 14 = 13, left of
        // 20, and centring also starts it left of x1, so nothing is drawn.
        font->drawText(target, Rect(20, 0, 27, 10), VALIGN_TOP, h, "ABCD");
        EXPECT_EQ(drawnRow(0), "") << h;
    }
    // The bottom edge does not cut text.
    SDL_FillRect(target, nullptr, 0xffff);
    font->drawText(target, Rect(0, 0, 100, 2), VALIGN_TOP, HALIGN_LEFT, "A");
    // Row 6 lies well below y2 = 2, yet the glyph is drawn there.
    EXPECT_EQ(glyphAt(0, 6), 0);
}

TEST_F(FontTest, ThemeTextIsFormattedOnce)
{
    tree.write("themes/fonts/theme.xml",
               "<theme><fonts><font id=\"FONT_DEFAULT\" src=\"f.bmp\"/>"
               "<font id=\"FONT_MENU\" src=\"f.bmp\"/><font id=\"FONT_SCORE\" src=\"g.bmp\"/>"
               "</fonts></theme>");
    saveFixtureFont(tree.path("themes/fonts/f.bmp"));
    saveFixtureFont(tree.path("themes/fonts/g.bmp"));
    Theme::Instance()->load("", "fonts");
    Theme* const theme = Theme::Instance();
    // Two ids with the same src give the same Font pointer.
    EXPECT_EQ(theme->getFont(FONT_DEFAULT), theme->getFont(FONT_MENU)); // one file, one font
    EXPECT_NE(theme->getFont(FONT_DEFAULT), theme->getFont(FONT_SCORE));

    unsigned w = 0;
    unsigned h = 0;
    // The argument "%s" is not formatted again, so the text is '%' (glyph 66) and 's' (glyph 44).
    theme->textSize(FONT_DEFAULT, &w, &h, "%s", "%s");
    EXPECT_EQ(w, static_cast<unsigned>(width(66) + 1 + width(44) + 1));
    EXPECT_EQ(h, static_cast<unsigned>(FIXTURE_FONT_HEIGHT));
    h = 0;
    // Either out-pointer may be null, and only the other is written.
    theme->textSize(FONT_DEFAULT, nullptr, &h, "%d", 12);
    EXPECT_EQ(h, static_cast<unsigned>(FIXTURE_FONT_HEIGHT));
    theme->textSize(FONT_DEFAULT, &w, nullptr, "%d", 12);
    EXPECT_EQ(w, static_cast<unsigned>(width(53) + 1 + width(54) + 1));

    theme->drawText(target, FONT_DEFAULT, Rect(0, 0, 300, 20), VALIGN_TOP, HALIGN_LEFT, "%s",
                    "100%s");
    EXPECT_EQ(drawnRow(0), "100%s");
    // initialise sets the canvas that the drawText overloads without a target draw on.
    theme->initialise(target);
    theme->drawText(FONT_MENU, Rect(0, 10, 300, 20), VALIGN_TOP, HALIGN_LEFT, "%d%%", 7);
    EXPECT_EQ(drawnRow(10), "7%");
    // Without a target nothing is drawn, on the old target or anywhere, and nothing fails.
    theme->initialise(nullptr);
    theme->drawText(FONT_MENU, Rect(0, 10, 300, 20), VALIGN_TOP, HALIGN_LEFT, "no target");
    EXPECT_EQ(drawnRow(10), "7%");
    // Drawing with no target writes nothing to the log.
    EXPECT_EQ(readFile("log.txt"), "");
}

// One case: the name handed to Font and the exact log line expected before the exit.
struct FontDeath {
    const char* file;
    const char* line;
};

TEST(FontDeathTest, AFontThatCannotBeHadEndsTheProcess)
{
    const FontDeath cases[] = {
        {"", "Font::load unable to load blank filename\n"},
        {"missing.png", "Font::load unable to load file missing.png\n"},
        {"100%s.png", "Font::load unable to load file 100%s.png\n"},
    };
    for (const FontDeath& c : cases) {
        TempTree tree;
        testScreen();
        // Each case gets a fresh tree and screen, so the log holds only that case's line.
        EXPECT_EXIT(Font font(c.file), testing::ExitedWithCode(1), "");
        EXPECT_EQ(readFile("log.txt"), c.line);
    }
    TempTree tree;
    // A null name is reported the same way as a blank one.
    EXPECT_EXIT(Font font(nullptr), testing::ExitedWithCode(1), "");
    EXPECT_EQ(readFile("log.txt"), "Font::load unable to load blank filename\n");
}
