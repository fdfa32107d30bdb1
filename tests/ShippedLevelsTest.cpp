#include <gtest/gtest.h>

#include <dirent.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "frame/WindowManager.h"
#include "screens/Game.h"
#include "tests/support/ScriptedPlayer.h"
#include "tests/support/TestSupport.h"
#include "world/Cannon.h"
#include "world/Level.h"
#include "world/Track.h"
#include "world/TrainStation.h"

// The games and levels the game ships with, read by the game's own readers and played
// from start to end by the scripted player.

static const int PLAY_FRAMES = 3000;
static const unsigned int PLAY_SEED = 1913;
// Level numbers of the easy game that the scripted player must win.
static const int MUST_WIN = 3;
static const char* const EASY_GAME = "Easy Ride.gms";

struct ShippedLevel {
    std::string game;
    std::string src;
    std::string theme;
    int number;
};

// How a level is named in the test's messages and in the list of tests.
static void PrintTo(const ShippedLevel& level, std::ostream* out)
{
    *out << level.game << " level " << level.number << " (" << level.src << ")";
}

static std::string dataFolder()
{
    return std::string(QUENDREL_SOURCE_DIR) + "/data";
}

static std::string attribute(xmlNodePtr node, const char* name)
{
    xmlChar* const value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    const std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

static std::vector<std::string> gameFiles()
{
    std::vector<std::string> files;
    DIR* const dir = opendir((dataFolder() + "/levels").c_str());
    while (dirent* const entry = dir ? readdir(dir) : nullptr) {
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".gms") == 0) {
            files.push_back(name);
        }
    }
    if (dir) {
        closedir(dir);
    }
    return files;
}

// Every level entry of every game file, as the game file lists it.
static std::vector<ShippedLevel> shippedLevels()
{
    std::vector<ShippedLevel> levels;
    for (const std::string& file : gameFiles()) {
        const std::string path = dataFolder() + "/levels/" + file;
        xmlDocPtr const doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
        xmlNodePtr const root = doc ? xmlDocGetRootElement(doc) : nullptr;
        int number = 0;
        for (xmlNodePtr node = root ? root->children : nullptr; node; node = node->next) {
            if (node->type == XML_ELEMENT_NODE
                && std::strcmp(reinterpret_cast<const char*>(node->name), "level") == 0) {
                levels.push_back({file, attribute(node, "src"), attribute(node, "theme"),
                                  ++number});
            }
        }
        xmlFreeDoc(doc);
    }
    return levels;
}

static std::string levelName(const testing::TestParamInfo<ShippedLevel>& info)
{
    std::string name = info.param.src;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

// The shipped data as the game finds it: a working folder with the data folders beside
// it. The levels folder holds links to every shipped file, so that a test can add a game
// file of its own next to them.
class ShippedLevels : public testing::Test {
protected:
    void SetUp() override
    {
        testScreen();
        resetGameState();
        Theme::Instance()->initialise(testScreen());
        for (const char* folder : {"gfx", "snd", "themes"}) {
            const std::string link = tree.path(folder);
            rmdir(link.c_str());
            ASSERT_EQ(symlink((dataFolder() + "/" + folder).c_str(), link.c_str()), 0);
        }
        DIR* const dir = opendir((dataFolder() + "/levels").c_str());
        ASSERT_NE(dir, nullptr);
        while (dirent* const entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name[0] != '.') {
                const std::string target = dataFolder() + "/levels/" + name;
                ASSERT_EQ(symlink(target.c_str(), tree.path("levels/" + name).c_str()), 0);
            }
        }
        closedir(dir);
    }
    void TearDown() override { resetGameState(); }

    std::string log() const { return readFile("log.txt"); }

    TempTree tree;
};

TEST_F(ShippedLevels, TwoGamesOfTwelveLevelsInSeveralThemes)
{
    const std::vector<ShippedLevel> levels = shippedLevels();
    EXPECT_GE(gameFiles().size(), 2u);
    EXPECT_GE(levels.size(), 12u);
    std::vector<std::string> themes;
    std::vector<std::string> sources;
    for (const ShippedLevel& level : levels) {
        SCOPED_TRACE(level.src);
        EXPECT_TRUE(fileExists("../levels/" + level.src));
        EXPECT_TRUE(fileExists("../themes/" + level.theme + "/theme.xml"));
        bool knownTheme = false;
        for (const std::string& theme : themes) {
            knownTheme = knownTheme || theme == level.theme;
        }
        if (!knownTheme) {
            themes.push_back(level.theme);
        }
        for (const std::string& source : sources) {
            EXPECT_NE(source, level.src) << "each level is its own file";
        }
        sources.push_back(level.src);
    }
    EXPECT_GE(themes.size(), 2u);
}

TEST_F(ShippedLevels, EveryGameLoadsWithItsFirstLevel)
{
    for (const std::string& file : gameFiles()) {
        SCOPED_TRACE(file);
        Game game(testScreen());
        game.load("../levels/", file.c_str());
        int expected = 0;
        for (const ShippedLevel& level : shippedLevels()) {
            expected += level.game == file ? 1 : 0;
        }
        EXPECT_EQ(game.getLevelCount(), expected);
        EXPECT_EQ(game.getLevel()->getState(), LEVEL_READY);
        EXPECT_EQ(game.getLevel()->getNum(), 1);
    }
    EXPECT_EQ(log(), "");
}

// Walks a point from the track's start to its end in small steps, as a carriage goes.
static void expectTrackInPlayArea(Track* track, const Point cannon)
{
    Point p = track->getTrackStartPosition();
    int steps = 0;
    double nearest = 1e9;
    do {
        // The whole bubble on the screen and above the HUD strip along the bottom.
        EXPECT_GE(p.x, 6.0f);
        EXPECT_LE(p.x, 314.0f);
        EXPECT_GE(p.y, 6.0f);
        ASSERT_LE(p.y, 240.0f - 14.0f - 6.0f) << "at x " << p.x;
        nearest = std::fmin(nearest, std::hypot(p.x - cannon.x, p.y - cannon.y));
        steps++;
    } while (track->move(&p, DIRECTION_FORWARD, 2.0) != TRACK_RAN_OFF_END && steps < 5000);
    EXPECT_LT(steps, 5000) << "the track has an end";
    EXPECT_GT(steps, 100) << "the track is long enough to hold a train";
    EXPECT_GE(nearest, 50.0) << "the track keeps away from the cannon";
}

TEST_F(ShippedLevels, EveryLevelLoadsWithTracksInsideThePlayArea)
{
    for (const ShippedLevel& shipped : shippedLevels()) {
        SCOPED_TRACE(shipped.src);
        Level level(testScreen());
        level.load("../levels/", shipped.src.c_str());
        ASSERT_GE(level.getCannonCount(), 1);
        ASSERT_GE(level.getStationCount(), 1);
        const Point cannon = level.getCannon(0)->getPosition();
        EXPECT_FLOAT_EQ(cannon.x, 160.0f);
        EXPECT_LT(cannon.y, 226.0f);
        for (int s = 0; s < level.getStationCount(); s++) {
            TrainStation* const station = level.getStation(s);
            EXPECT_GE(station->getCarriageFactory()->count(), 10u);
            expectTrackInPlayArea(station->getTrack(), cannon);
        }
    }
    EXPECT_EQ(log(), "");
}

class ShippedLevelPlay : public ShippedLevels,
                         public testing::WithParamInterface<ShippedLevel> {
};

// One level as a game of its own, so that the player meets it as it waits to start.
static std::string soloGame(const ShippedLevel& level)
{
    return "<game><level src=\"" + level.src + "\" theme=\"" + level.theme + "\"/></game>\n";
}

static const char* outcomeName(const LevelState state)
{
    switch (state) {
    case LEVEL_WON:
        return "won";
    case LEVEL_LOST:
        return "lost";
    case LEVEL_PLAYING:
        return "open";
    default:
        return "waiting";
    }
}

// With QUENDREL_SHOTS naming a folder, a picture of the level in play is kept there.
static void keepPicture(const ShippedLevel& level)
{
    const char* const folder = std::getenv("QUENDREL_SHOTS");
    if (!folder) {
        return;
    }
    char name[512];
    std::snprintf(name, sizeof(name), "%s/%s.bmp", folder, level.src.c_str());
    SDL_SaveBMP(SDL_GetVideoSurface(), name);
}

TEST_P(ShippedLevelPlay, ScriptedPlayerPlaysWithoutWarnings)
{
    const ShippedLevel& shipped = GetParam();
    tree.write("levels/solo.gms", soloGame(shipped));
    std::srand(PLAY_SEED);
    Game* const game = new Game(testScreen());
    game->load("../levels/", "solo.gms");
    winman->push(game);
    ScriptedPlayer player(game);
    const int pictureFrame = 240;
    player.playLevel(pictureFrame);
    keepPicture(shipped);
    const PlayReport first = player.report();
    const PlayReport report = first.outcome == LEVEL_PLAYING
                                  ? player.playLevel(PLAY_FRAMES - first.frames)
                                  : first;
    // The rest of the frames with the outcome shown and the buttons still held.
    runFrames(PLAY_FRAMES - report.frames);
    std::printf("[ level    ] %-18s %-14s %-5s after %4d frames: %3d shots, %2d swaps, "
                "removed %3u, left %3u (%.0f%% removed)\n",
                shipped.game.c_str(), shipped.src.c_str(), outcomeName(report.outcome),
                report.frames, report.shots, report.swaps, report.removed, report.left,
                100.0 * report.removedShare());
    EXPECT_EQ(log(), "");
    EXPECT_GT(report.shots, 0);
    EXPECT_GT(report.removed, 0u);
    if (shipped.game == EASY_GAME && shipped.number <= MUST_WIN) {
        EXPECT_EQ(report.outcome, LEVEL_WON);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevelPlay, testing::ValuesIn(shippedLevels()),
                         levelName);
