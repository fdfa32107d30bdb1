#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "frame/Font.h"
#include "frame/General.h"
#include "frame/Theme.h"
#include "tests/support/PixelSupport.h"
#include "tests/support/TestSupport.h"
#include "world/FastestTime.h"

// The shipped data as the game finds it: a working folder beside data/'s own folders.
class ShippedData : public testing::Test {
protected:
    void SetUp() override
    {
        testScreen();
        Theme::Instance()->initialise(testScreen());
        const std::string data = std::string(QUENDREL_SOURCE_DIR) + "/data";
        for (const char* folder : {"gfx", "snd", "themes", "levels"}) {
            const std::string link = tree.path(folder);
            rmdir(link.c_str());
            ASSERT_EQ(symlink((data + "/" + folder).c_str(), link.c_str()), 0) << folder;
        }
    }
    TempTree tree;
};

static int countEntries(const std::string& folder, bool folders)
{
    DIR* const dir = opendir(folder.c_str());
    int count = 0;
    while (dirent* const entry = dir ? readdir(dir) : nullptr) {
        const std::string name = entry->d_name;
        if (name[0] != '.' && (entry->d_type == DT_DIR) == folders) {
            count++;
        }
    }
    if (dir) {
        closedir(dir);
    }
    return count;
}

// The names of the themes shipped in data/themes, as the game loads them.
static std::vector<std::string> shippedThemes()
{
    std::vector<std::string> themes;
    DIR* const dir = opendir((std::string(QUENDREL_SOURCE_DIR) + "/data/themes").c_str());
    while (dirent* const entry = dir ? readdir(dir) : nullptr) {
        if (entry->d_name[0] != '.' && entry->d_type == DT_DIR) {
            themes.push_back(entry->d_name);
        }
    }
    if (dir) {
        closedir(dir);
    }
    std::sort(themes.begin(), themes.end());
    return themes;
}

TEST_F(ShippedData, EveryThemeGivesEveryGraphicFontAndSound)
{
    DIR* const dir = opendir("../themes");
    ASSERT_NE(dir, nullptr);
    int themes = 0;
    while (dirent* const entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name[0] == '.') {
            continue;
        }
        SCOPED_TRACE(name);
        themes++;
        Theme::Instance()->load("", name.c_str());
        for (int g = 0; g < GFX_COUNT; g++) {
            SDL_Surface* const graphic = Theme::Instance()->getGraphic(static_cast<GfxRes>(g));
            ASSERT_NE(graphic, nullptr) << g;
            if (g == GFX_BACKGROUND) {
                EXPECT_EQ(graphic->w, 320);
                EXPECT_EQ(graphic->h, 240);
            } else if (g == GFX_HUD) {
                EXPECT_EQ(graphic->w, 320);
                EXPECT_EQ(graphic->h, 14);
            } else if (g != GFX_CANNON) {
                EXPECT_EQ(graphic->w, 13) << g;
                EXPECT_EQ(graphic->h, 13) << g;
            }
        }
        for (int f = 0; f < FONT_COUNT; f++) {
            Font* const font = Theme::Instance()->getFont(static_cast<FontRes>(f));
            ASSERT_NE(font, nullptr) << f;
            EXPECT_EQ(font->glyphCount(), GLYPH_COUNT) << f;
        }
        for (int s = 0; s < SND_COUNT; s++) {
            EXPECT_NE(Theme::Instance()->getSound(static_cast<SndRes>(s)), nullptr) << s;
        }
    }
    closedir(dir);
    EXPECT_GE(themes, 2);
    EXPECT_EQ(readFile("log.txt"), "");
}

// The fastest-times table draws in the menu font, whose ring makes it wider than a shadowed
// font: the widest initials and every heading must still show whole in their columns.
TEST_F(ShippedData, TheTablesWidestTextsFitTheirColumns)
{
    struct Fit {
        FastestTime::Column column;
        const char* text;
    };
    const Fit fits[] = {{FastestTime::COLUMN_NAME, "WWW"}, {FastestTime::COLUMN_NAME, "MMM"},
                        {FastestTime::COLUMN_NAME, "Name"}, {FastestTime::COLUMN_GAME, "Game"},
                        {FastestTime::COLUMN_LEVEL, "Lvl"}, {FastestTime::COLUMN_LEVEL, "99"},
                        {FastestTime::COLUMN_TIME, "Time"}, {FastestTime::COLUMN_RANK, "10)"}};
    for (const char* theme : {"default", "ember", "frost"}) {
        Theme::Instance()->load("", theme);
        for (const Fit& fit : fits) {
            unsigned int w = 0;
            unsigned int h = 0;
            Theme::Instance()->textSize(FONT_MENU, &w, &h, "%s", fit.text);
            const float room =
                FastestTime::COLUMN_RIGHT[fit.column] - FastestTime::COLUMN_LEFT[fit.column];
            EXPECT_LE(static_cast<float>(w), room) << theme << " " << fit.text;
        }
    }
}

// Every shipped game's name shows whole in the table's game column, as the table shows it
// (without its extension), in every theme: the column is the table's, the names are ours.
TEST_F(ShippedData, TheShippedGamesNamesFitTheTablesGameColumn)
{
    std::vector<std::string> games;
    DIR* const dir = opendir("../levels");
    ASSERT_NE(dir, nullptr);
    while (dirent* const entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".gms") == 0) {
            games.push_back(name);
        }
    }
    closedir(dir);
    EXPECT_GE(games.size(), 2u);
    const float room = FastestTime::COLUMN_RIGHT[FastestTime::COLUMN_GAME]
                       - FastestTime::COLUMN_LEFT[FastestTime::COLUMN_GAME];
    for (const std::string& theme : shippedThemes()) {
        Theme::Instance()->load("", theme.c_str());
        for (const std::string& game : games) {
            char shown[FastestTime::GAME_TEXT_SIZE];
            FastestTime::gameColumnText(game.c_str(), shown, sizeof(shown));
            unsigned int w = 0;
            Theme::Instance()->textSize(FONT_MENU, &w, nullptr, "%s", shown);
            EXPECT_LE(static_cast<float>(w), room) << theme << " " << shown;
        }
    }
}

// The score font, which every text box and the strip under the game write in: the longest
// texts they show must show whole, the values the strip's slots and the editor's boxes were
// made for among them. The font stops before a glyph that would pass the right edge, and a
// text's width counts one blank column after its last glyph.
TEST_F(ShippedData, TheScoreFontsLongestTextsFitTheirBoxes)
{
    struct Fit {
        const char* text;
        float left;
        float right;
    };
    // A text box of x1..x2 writes from x1 + 2 to x2 - 4.
    const auto box = [](const char* text, float x1, float x2) {
        return Fit{text, x1 + 2, x2 - 4};
    };
    const Fit fits[] = {
        // The initials, the credits.
        box("WWW", 55, 95), box("MMM", 55, 95), box("9", 68, 82),
        // The editor: a coordinate, a bullet speed at its limit, a spiral's turns.
        box("1999", 70, 98), box("-999", 70, 98), box("50.00", 120, 155),
        box("9999.99", 70, 126),
        // The strip under the game.
        {"Time 9999", 4, 60}, {"Sum 999999", 71, 130}, {"Level 100", 194, 246},
        {"Lives 100", 262, 314}, {"Infinite", 262, 314}};
    for (const std::string& theme : shippedThemes()) {
        Theme::Instance()->load("", theme.c_str());
        // Written 2 below a 15-high box's top, and centred on the strip's row 233.
        EXPECT_LE(Theme::Instance()->getFont(FONT_SCORE)->height(), 13) << theme;
        for (const Fit& fit : fits) {
            unsigned int w = 0;
            Theme::Instance()->textSize(FONT_SCORE, &w, nullptr, "%s", fit.text);
            EXPECT_LE(static_cast<float>(w) - 1, fit.right - fit.left) << theme << " " << fit.text;
        }
    }
    EXPECT_GE(shippedThemes().size(), 3u);
}

struct PictureCase {
    const char* file;
    int width;
    int height;
};

TEST_F(ShippedData, FixedPicturesAndEditorFacesHaveTheirSizes)
{
    const PictureCase cases[] = {
        {"../gfx/intro.png", 320, 240},     {"../gfx/menu.png", 320, 240},
        {"../gfx/endgame.png", 320, 240},   {"../gfx/menubutton.png", 104, 26},
        {"../gfx/aboutus.png", 300, 200},   {"../gfx/options.png", 240, 160},
        {"../gfx/FastestTime.png", 240, 160},
    };
    for (const PictureCase& c : cases) {
        SDL_Surface* const picture = DisplayFormat_IMG_Load(c.file);
        ASSERT_NE(picture, nullptr) << c.file;
        EXPECT_EQ(picture->w, c.width) << c.file;
        EXPECT_EQ(picture->h, c.height) << c.file;
        SDL_FreeSurface(picture);
    }
    EXPECT_EQ(countEntries("../gfx/leveleditor", false), 19);
    DIR* const dir = opendir("../gfx/leveleditor");
    ASSERT_NE(dir, nullptr);
    while (dirent* const entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name[0] == '.') {
            continue;
        }
        SDL_Surface* const face = DisplayFormat_IMG_Load(("../gfx/leveleditor/" + name).c_str());
        ASSERT_NE(face, nullptr) << name;
        EXPECT_EQ(face->w, 28) << name;
        EXPECT_EQ(face->h, 28) << name;
        SDL_FreeSurface(face);
    }
    closedir(dir);
    EXPECT_TRUE(fileExist("../snd/mainmenu.ogg"));
}
