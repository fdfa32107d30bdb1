#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "frame/General.h"
#include "frame/Theme.h"
#include "tests/support/FixtureMedia.h"
#include "tests/support/PixelSupport.h"
#include "tests/support/TestSupport.h"

typedef std::set<std::pair<int, int>> Pixels;

static const Uint32 INK = 0xffff;

// A cleared surface in the screen's 16-bit format.
static SDL_Surface* canvas(const int w, const int h)
{
    return screenCanvas(w, h);
}

static Pixels inked(SDL_Surface* s)
{
    Pixels found;
    forEachPixel(s, [&found](int x, int y, Uint32 value) {
        if (value != 0) {
            found.insert(std::make_pair(x, y));
        }
    });
    return found;
}

struct LineCase {
    int x1, y1, x2, y2;
    Pixels expected;
};

TEST(Draw, LinesStepTheMajorAxisInFixedPoint)
{
    const LineCase cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {10, 10, 4, 5, {{10, 10}, {9, 9}, {8, 8}, {7, 8}, {6, 7}, {5, 6}, {4, 5}}},
        {4, 5, 10, 10, {{10, 10}, {9, 9}, {8, 8}, {7, 7}, {6, 7}, {5, 6}, {4, 5}}},
        {3, 3, 3, 3, {{3, 3}}},
        {2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
        {-3, 1, 2, 1, {{0, 1}, {1, 1}, {2, 1}}}, // only the inside of the surface
        {18, 2, 25, 2, {{18, 2}, {19, 2}}},
    };
    for (const LineCase& c : cases) {
        SDL_Surface* const s = canvas(20, 20);
        Theme::Instance()->drawLine(s, INK, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(inked(s), c.expected) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        SDL_FreeSurface(s);
    }
    SDL_Surface* const s = canvas(20, 20);
    Theme::Instance()->drawLine(s, INK, Point(0.9f, 0.9f), Point(5.99f, 2.5f));
    EXPECT_EQ(inked(s), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
    SDL_FreeSurface(s);
}

static Pixels arcPixels(const double a1, const double a2, const Rotation rotation)
{
    SDL_Surface* const s = canvas(24, 24);
    Theme::Instance()->drawArc(s, INK, Point(10.7f, 10.2f), a1, a2, 8.0, rotation);
    const Pixels found = inked(s);
    SDL_FreeSurface(s);
    return found;
}

TEST(Draw, ArcsRunTheirWayRoundInOneDegreeChords)
{
    SDL_Surface* const s = canvas(20, 20);
    Theme::Instance()->drawArc(s, INK, Point(10, 10), 0.0, 2.0 * M_PI, 3.0,
                               ROTATION_ANTICLOCKWISE);
    Pixels circle;
    for (int d = 0; d <= 360; d++) {
        const double t = d * M_PI / 180.0;
        circle.insert(std::make_pair(10 + static_cast<int>(std::floor(3 * std::cos(t) + 0.5)),
                                     10 - static_cast<int>(std::floor(3 * std::sin(t) + 0.5))));
    }
    const Pixels full = inked(s);
    EXPECT_TRUE(full.count(std::make_pair(13, 10)));
    for (const auto& p : circle) {
        EXPECT_TRUE(full.count(p)) << p.first << "," << p.second;
    }
    SDL_FreeSurface(s);

    EXPECT_TRUE(arcPixels(1.0, 1.0, ROTATION_ANTICLOCKWISE).empty());
    EXPECT_TRUE(arcPixels(1.0, 1.01, ROTATION_ANTICLOCKWISE).empty()); // under one degree

    // Clockwise from 0 to a quarter turn is the long way: through pi and 3pi/2.
    const Pixels longWay = arcPixels(0.0, M_PI / 2.0, ROTATION_CLOCKWISE);
    EXPECT_TRUE(longWay.count(std::make_pair(2, 10)));  // angle pi, centre (10, 10)
    EXPECT_TRUE(longWay.count(std::make_pair(10, 18))); // angle 3pi/2
    EXPECT_FALSE(longWay.count(std::make_pair(16, 4))); // angle pi/4 is not on it
    EXPECT_EQ(longWay, arcPixels(M_PI / 2.0, 0.0, ROTATION_ANTICLOCKWISE));
    const Pixels shortWay = arcPixels(0.0, M_PI / 2.0, ROTATION_ANTICLOCKWISE);
    EXPECT_TRUE(shortWay.count(std::make_pair(16, 4)));
    EXPECT_FALSE(shortWay.count(std::make_pair(2, 10)));
}

TEST(Draw, CirclesAndDiscs)
{
    SDL_Surface* const s = canvas(20, 20);
    Theme::Instance()->drawCircle(s, INK, Point(10.9f, 10.9f), 3);
    const Pixels ring = inked(s);
    EXPECT_EQ(ring.size(), 16u);
    for (const auto& p : Pixels{{10, 13}, {13, 10}, {12, 12}, {8, 12}, {12, 8}, {8, 8}}) {
        EXPECT_TRUE(ring.count(p)) << p.first << "," << p.second;
    }
    SDL_FillRect(s, nullptr, 0);
    Theme::Instance()->drawCircle(s, INK, Point(5, 6), 0);
    EXPECT_EQ(inked(s), (Pixels{{5, 6}}));
    SDL_FillRect(s, nullptr, 0);
    Theme::Instance()->drawDisc(s, INK, Point(5, 6), 0);
    EXPECT_EQ(inked(s), (Pixels{{5, 6}}));
    SDL_FillRect(s, nullptr, 0);
    Theme::Instance()->drawDisc(s, INK, Point(5, 6), -1);
    EXPECT_TRUE(inked(s).empty());
    Theme::Instance()->drawDisc(s, INK, Point(10, 10), 2);
    // Rows of half widths 0, 2 (nearest of sqrt 3), 2, 2, 0: 17 pixels.
    EXPECT_EQ(inked(s).size(), 1u + 5u + 5u + 5u + 1u);
    EXPECT_TRUE(inked(s).count(std::make_pair(10, 12)));
    EXPECT_FALSE(inked(s).count(std::make_pair(9, 12)));
    SDL_FreeSurface(s);
}

TEST(Draw, NewSurfacesTakeTheFormatAndKeyOfTheirSource)
{
    SDL_Surface* const source = canvas(4, 4);
    SDL_SetColorKey(source, SDL_SRCCOLORKEY, 0x1234);
    SDL_Surface* const made = Theme::Instance()->newsurf_fromsurf(source, 7, 3);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->w, 7);
    EXPECT_EQ(made->h, 3);
    EXPECT_EQ(made->format->BitsPerPixel, 16);
    EXPECT_EQ(made->format->Gmask, source->format->Gmask);
    EXPECT_TRUE(made->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(made->format->colorkey, 0x1234u);
    SDL_FreeSurface(made);
    SDL_FreeSurface(source);
}

// A 20 by 10 image whose every pixel is distinct: value 1 + x + 20 y.
static SDL_Surface* numbered(const int w, const int h)
{
    SDL_Surface* const s = canvas(w, h);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            putPixel(s, x, y, static_cast<Uint32>(1 + x + w * y));
        }
    }
    return s;
}

TEST(Draw, QuarterTurnsAreExact)
{
    SDL_Surface* const source = numbered(20, 10);
    for (const float degrees : {90.0f, 90.9f}) {
        SDL_Surface* const turned = Theme::Instance()->rotate(source, degrees);
        ASSERT_NE(turned, nullptr);
        ASSERT_EQ(turned->w, 10);
        ASSERT_EQ(turned->h, 20);
        for (int y = 0; y < 20; y++) {
            for (int x = 0; x < 10; x++) {
                // q = 1: column W - 1 - y of row x; the top row is the rightmost column.
                ASSERT_EQ(getPixel(turned, x, y), getPixel(source, 19 - y, x)) << x << "," << y;
            }
        }
        SDL_FreeSurface(turned);
    }
    struct Quarter {
        int degrees;
        int x, y; // the source pixel that lands on the copy's top-left corner
    };
    for (const Quarter q : {Quarter{0, 0, 0}, Quarter{180, 19, 9}, Quarter{270, 0, 9},
                            Quarter{-90, 0, 9}, Quarter{450, 19, 0}}) {
        SDL_Surface* const turned = Theme::Instance()->rotate90(source, q.degrees);
        ASSERT_NE(turned, nullptr);
        EXPECT_EQ(getPixel(turned, 0, 0), getPixel(source, q.x, q.y)) << q.degrees;
        SDL_FreeSurface(turned);
    }
    SDL_Surface* const copy = Theme::Instance()->rotate(source, 0.5f);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->w, 20);
    for (int y = 0; y < 10; y++) {
        for (int x = 0; x < 20; x++) {
            ASSERT_EQ(getPixel(copy, x, y), getPixel(source, x, y));
        }
    }
    SDL_FreeSurface(copy);
    SDL_FreeSurface(source);
}

TEST(Draw, OtherAnglesSampleIntoTheBoundingBox)
{
    SDL_Surface* const source = canvas(10, 10);
    SDL_FillRect(source, nullptr, 0x0f0f);
    putPixel(source, 0, 0, 0x00aa); // the top-left pixel is the background
    SDL_Surface* const turned = Theme::Instance()->rotate(source, 45.0f);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->w, 14);
    EXPECT_EQ(turned->h, 14);
    EXPECT_EQ(getPixel(turned, 0, 0), 0x00aau);
    EXPECT_EQ(getPixel(turned, 13, 0), 0x00aau);
    EXPECT_EQ(getPixel(turned, 0, 13), 0x00aau);
    EXPECT_EQ(getPixel(turned, 13, 13), 0x00aau);
    EXPECT_EQ(getPixel(turned, 7, 7), 0x0f0fu);
    SDL_FreeSurface(turned);

    SDL_SetColorKey(source, SDL_SRCCOLORKEY, 0x0123); // a colour key wins over the corner
    SDL_Surface* const keyed = Theme::Instance()->rotate(source, 30.0f);
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(getPixel(keyed, 0, 0), 0x0123u);
    EXPECT_TRUE(keyed->flags & SDL_SRCCOLORKEY);
    SDL_FreeSurface(keyed);
    SDL_FreeSurface(source);
}

class PlacedGraphics : public testing::Test {
protected:
    void SetUp() override
    {
        resetGameState();
        testScreen();
        // White (the top-left colour, so see-through), a red mark at (1, 1), blue below it.
        SDL_Surface* const cannon = blankImage(13, 13);
        SDL_Rect mark = {1, 1, 1, 1};
        SDL_FillRect(cannon, &mark, SDL_MapRGB(cannon->format, 255, 0, 0));
        mark = {2, 2, 11, 11};
        SDL_FillRect(cannon, &mark, SDL_MapRGB(cannon->format, 0, 0, 255));
        const std::string folder = "themes/placed-" + testName() + "/";
        tree.write(folder + "theme.xml", "<theme><graphics><graphic id=\"GFX_CANNON\" "
                                         "src=\"c.bmp\"/></graphics></theme>");
        saveImage(tree.path(folder + "c.bmp"), cannon);
        SDL_FreeSurface(cannon);
        Theme::Instance()->load("", ("placed-" + testName()).c_str());
        target = canvas(200, 200);
        Theme::Instance()->initialise(target);
        red = SDL_MapRGB(target->format, 255, 0, 0);
    }
    void TearDown() override
    {
        Theme::Instance()->initialise(nullptr);
        SDL_FreeSurface(target);
    }
    static std::string testName()
    {
        return testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    // Where the unturned graphic's top-left corner landed (found by its red mark).
    std::pair<int, int> corner() const
    {
        const std::pair<int, int> mark = findPixel(target, red);
        return mark.first < 0 ? mark : std::make_pair(mark.first - 1, mark.second - 1);
    }

    TempTree tree;
    SDL_Surface* target = nullptr;
    Uint32 red = 0;
};

TEST_F(PlacedGraphics, PercentagesPlaceThePointOfTheGraphicOnThePosition)
{
    struct Case {
        int ox, oy;
        std::pair<int, int> expected;
    };
    for (const Case& c : {Case{50, 50, {95, 94}}, Case{0, 0, {101, 100}},
                          Case{150, -20, {88, 100}}, Case{100, 0, {88, 100}}}) {
        SDL_FillRect(target, nullptr, 0);
        Theme::Instance()->drawOffsetSurface(GFX_CANNON, Point(100.5f, 100.4f), 0.0f, c.ox,
                                             c.oy);
        EXPECT_EQ(corner(), c.expected) << c.ox << "," << c.oy;
    }
    SDL_FillRect(target, nullptr, 0);
    Theme::Instance()->drawSurface(GFX_CANNON, Point(20.5f, 30.49f), 0.0f);
    EXPECT_EQ(corner(), std::make_pair(21, 30));
    SDL_FillRect(target, nullptr, 0);
    Theme::Instance()->drawOffsetSurface(GFX_CANNON, Point(20, 30), 0.0f, Point(5, 6));
    EXPECT_EQ(corner(), std::make_pair(15, 24));
    // The colour key comes from the top-left pixel: white around the mark is see-through.
    EXPECT_EQ(getPixel(target, 15, 36), 0u);
}

TEST_F(PlacedGraphics, RotatedGraphicsComeFromTheCache)
{
    SDL_Surface* const graphic = Theme::Instance()->getGraphic(GFX_CANNON);
    const int before = Theme::Instance()->getRotatedCacheCount();
    SDL_Surface* const first = Theme::Instance()->getRotatedGraphic(GFX_CANNON, 0.123f, graphic);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Theme::Instance()->getRotatedGraphic(GFX_CANNON, 0.129f, graphic), first);
    EXPECT_EQ(Theme::Instance()->getRotatedCacheCount(), before + 1);
    SDL_Surface* const near0 = Theme::Instance()->getRotatedGraphic(GFX_CANNON, -0.005f, graphic);
    EXPECT_EQ(Theme::Instance()->getRotatedGraphic(GFX_CANNON, 0.005f, graphic), near0);
    EXPECT_EQ(Theme::Instance()->getRotatedCacheCount(), before + 2);

    // Drawing at a quarter turn uses the cache too, and the turned image is exact.
    Theme::Instance()->drawSurface(GFX_CANNON, Point(50, 50), static_cast<float>(M_PI / 2));
    const int afterDraw = Theme::Instance()->getRotatedCacheCount();
    EXPECT_EQ(afterDraw, before + 3);
    // A quarter turn anticlockwise takes the mark at (1, 1) to (1, 11).
    EXPECT_EQ(getPixel(target, 51, 61), red);
    Theme::Instance()->drawSurface(GFX_CANNON, Point(50, 50), static_cast<float>(M_PI / 2));
    EXPECT_EQ(Theme::Instance()->getRotatedCacheCount(), afterDraw);
}

// The graphic drawn plain, cut by the edges and turned (a rotation reads the pixels of a
// run-length coded image), over a pattern in which no two neighbours match; every pixel.
static std::vector<Uint32> placedOverPattern(SDL_Surface* target)
{
    paintPattern(target);
    Theme* const theme = Theme::Instance();
    theme->drawSurface(GFX_CANNON, Point(50, 50), 0.0f);
    theme->drawSurface(GFX_CANNON, Point(-5, -6), 0.0f);
    theme->drawSurface(GFX_CANNON, Point(193, 194), 0.0f);
    theme->drawSurface(GFX_CANNON, Point(100, 100), 1.0f);
    theme->drawSurface(GFX_CANNON, Point(120, 20), 0.0f);
    return pixelsOf(target);
}

TEST_F(PlacedGraphics, RunLengthGraphicsLandTheSamePixelsAsPlainKeyedCopies)
{
    const std::vector<Uint32> coded = placedOverPattern(target);
    SDL_Surface* const graphic = Theme::Instance()->getGraphic(GFX_CANNON);
    SDL_Surface* const turned = Theme::Instance()->getRotatedGraphic(GFX_CANNON, 1.0f, graphic);
    for (SDL_Surface* const image : {graphic, turned}) {
        EXPECT_TRUE(image->flags & SDL_RLEACCEL);
        // The same key without the code: a plain keyed copy, pixel by pixel.
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, image->format->colorkey);
    }
    const std::vector<Uint32> plain = placedOverPattern(target);
    ASSERT_EQ(plain.size(), coded.size());
    int differing = 0;
    for (size_t i = 0; i < plain.size(); i++) {
        differing += plain[i] == coded[i] ? 0 : 1;
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(PlacedGraphics, TheRotatedOffsetKeepsOnlyTheLengthPointingDownTheImage)
{
    // Offset (50, 100) of a 13 by 13 graphic is (0, 7) from its centre, length 7; turned by
    // a quarter it points 7 across and 0 down, plus the halves of the 13 by 13 turned image:
    // the turned image's corner lands at (100 - 13, 100 - 6), its mark (1, 11) within it.
    Theme::Instance()->drawOffsetSurface(GFX_CANNON, Point(100, 100),
                                         static_cast<float>(M_PI / 2), 50, 100);
    EXPECT_EQ(getPixel(target, 88, 105), red);
}

TEST_F(PlacedGraphics, AFailedRotationDrawsNothing)
{
    // A source of a depth no rotation handles cannot be turned; the cache keeps no surface
    // for it and drawing at that angle draws nothing.
    SDL_Surface* const odd = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 16, 0, 0, 0, 0);
    odd->format->BytesPerPixel = 5;
    EXPECT_EQ(Theme::Instance()->rotate(odd, 30.0f), nullptr);
    EXPECT_EQ(Theme::Instance()->newsurf_fromsurf(odd, 2, 2), nullptr);
    EXPECT_EQ(Theme::Instance()->getRotatedGraphic(GFX_CANNON, 0.5f, odd), nullptr);
    odd->format->BytesPerPixel = 2;
    SDL_FreeSurface(odd);
    Theme::Instance()->drawSurface(GFX_CANNON, Point(50, 50), 0.5f);
    EXPECT_TRUE(inked(target).empty());
    Theme::Instance()->drawSurface(GFX_CANNON, Point(50, 50), 0.6f); // another key draws
    EXPECT_FALSE(inked(target).empty());
}
