/*
 * Checks the Theme singleton against themes written into a temporary tree: it loads the theme XML
 * and then loads graphics, sounds and fonts only on first use, caching each one. It also covers
 * stepping through music tracks, the sound-off switch, and freeing paused effect channels. The
 * fixture resets game state before each test and silences all audio after, because
 * Theme::Instance() persists from one test to the next. Every fatal path runs in a child process
 * through EXPECT_EXIT, and the parent compares the last line of log.txt. The audio test switches
 * SDL to its disk driver so the mixed output can be read back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "frame/Font.h"
#include "frame/General.h"
#include "frame/Options.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/FixtureMedia.h"
#include "tests/support/TestSupport.h"

// Each test uses its running test name as its theme folder, so no two tests share a theme name.
static std::string testName()
{
    return testing::UnitTest::GetInstance()->current_test_info()->name();
}

class ThemeTest : public testing::Test {
protected:
    // The Theme instance and the options outlive each test, so both are reset and a test screen is
    // made before any theme is loaded.
    void SetUp() override
    {
        resetGameState();
        testScreen();
    }
    void TearDown() override
    {
        // Passing -1 to Mix_HaltChannel halts every mixer channel, so no effect started here is
        // still playing in the next test.
        Theme::Instance()->stopMusic();
        Mix_HaltChannel(-1);
    }
    // A theme of its own for each test, so that no test finds its name already loaded.
    std::string loadComplete(const std::string& suffix = "")
    {
        // The suffix lets one test load several distinct themes, such as "-first" next to the
        // plain name.
        const std::string name = testName() + suffix;
        writeCompleteTheme(tree, name);
        // An empty prefix is passed, and file paths then come out as "../themes/<name>/...", the
        // form that track() rebuilds.
        Theme::Instance()->load("", name.c_str());
        return name;
    }
    std::string loadXml(const std::string& xml, const std::string& suffix = "")
    {
        const std::string name = testName() + suffix;
        // Only theme.xml is written. The files it names can be written after the load and still be
        // found, because each resource is read only on first use.
        tree.write("themes/" + name + "/theme.xml", xml);
        Theme::Instance()->load("", name.c_str());
        return name;
    }
    std::string track(const std::string& theme, const std::string& file) const
    {
        // Rebuilds the path the Theme reports for a playing track; theme "X" and file "b.wav" give
        // "../themes/X/b.wav".
        return "../themes/" + theme + "/" + file;
    }
    // Music that was paused is still paused unless something started music anew.
    static bool restartedAfterPause(const std::function<void()>& play)
    {
        Theme::Instance()->pauseMusic(true);
        play();
        // A fresh Mix_PlayMusic starts unpaused, so a zero from Mix_PausedMusic here means play()
        // began music rather than leaving the paused track alone.
        const bool restarted = !Mix_PausedMusic();
        // Unpauses so that the caller's later checks, and TearDown, see ordinary playing music.
        Theme::Instance()->pauseMusic(false);
        return restarted;
    }

    TempTree tree;
};

TEST_F(ThemeTest, ACompleteThemeLoadsEachResourceOnFirstUse)
{
    loadComplete();
    Theme* const theme = Theme::Instance();
    const Uint32 white = SDL_MapRGB(testScreen()->format, 255, 255, 255);
    // Every graphic must be 16 bits per pixel, and a second getGraphic must return the same
    // pointer, which shows the first result was cached.
    for (int i = 0; i < GFX_COUNT; i++) {
        SDL_Surface* const g = theme->getGraphic(static_cast<GfxRes>(i));
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->format->BitsPerPixel, 16);
        EXPECT_EQ(g, theme->getGraphic(static_cast<GfxRes>(i)));
        if (i == GFX_BACKGROUND) {
            EXPECT_FALSE(g->flags & SDL_SRCCOLORKEY); // drawn opaque
        } else {
            // Every graphic other than the background is colour-keyed on white; the index is
            // streamed so a failure names the graphic.
            EXPECT_TRUE(g->flags & SDL_SRCCOLORKEY) << i;
            EXPECT_EQ(g->format->colorkey, white) << i;
        }
    }
    // Each sound is cached, holds data, and is a distinct chunk from every earlier id, which the
    // inner loop checks pair by pair.
    for (int i = 0; i < SND_COUNT; i++) {
        Mix_Chunk* const s = theme->getSound(static_cast<SndRes>(i));
        EXPECT_EQ(s, theme->getSound(static_cast<SndRes>(i))) << i;
        EXPECT_GT(s->alen, 0u) << i;
        for (int j = 0; j < i; j++) {
            EXPECT_NE(s, theme->getSound(static_cast<SndRes>(j))) << i << " " << j;
        }
    }
    // The complete fixture theme names one font file for every font id, and the Theme hands out a
    // single Font for it.
    Font* const font = theme->getFont(FONT_DEFAULT);
    for (int i = 0; i < FONT_COUNT; i++) {
        EXPECT_EQ(theme->getFont(static_cast<FontRes>(i)), font); // one file, one font
    }
    EXPECT_EQ(font->height(), FIXTURE_FONT_HEIGHT);
    EXPECT_EQ(font->glyphCount(), GLYPH_COUNT);

    // Sets the effect volume to 40 before playing; Mix_VolumeChunk with -1 only reads the chunk's
    // volume, which must now be 40.
    Options::Instance()->setEffectVolume(40);
    theme->playSound(SND_CLICK);
    EXPECT_EQ(Mix_Playing(-1), 1);
    EXPECT_EQ(Mix_VolumeChunk(theme->getSound(SND_CLICK), -1), 40);
}

TEST_F(ThemeTest, ASecondLoadOfTheSameNameKeepsTheLoadedTheme)
{
    const std::string name = loadComplete();
    SDL_Surface* const cannon = Theme::Instance()->getGraphic(GFX_CANNON);
    // Overwrites theme.xml with unparsable text, so a real reload would end the process; the
    // unchanged cannon shows the load was skipped.
    tree.write("themes/" + name + "/theme.xml", "<broken");
    Theme::Instance()->load("elsewhere/", name.c_str()); // the prefix takes no part
    EXPECT_EQ(Theme::Instance()->getGraphic(GFX_CANNON), cannon);
    // The paths keep the first prefix: a graphic not loaded yet still comes from there.
    SDL_Surface* const hud = Theme::Instance()->getGraphic(GFX_HUD);
    // The fixture's graphics carry a blue value of 8 times their id, so this pixel shows which
    // file the HUD was read from.
    EXPECT_EQ(getPixel(hud, 6, 6), SDL_MapRGB(hud->format, 0, 0, 8 * GFX_HUD));
}

TEST_F(ThemeTest, LaterEntriesReplaceEarlierOnesAndANewThemeReplacesTheOld)
{
    loadComplete("-first");
    Theme::Instance()->getFont(FONT_DIALOG); // loaded, so the next theme must let it go
    const std::string name = testName();
    // Two entries share the id GFX_BACKGROUND and the later one, blue.bmp, must win. The font
    // source climbs out of the new theme's folder into the first theme's folder.
    loadXml("<theme><graphics><graphic id=\"GFX_BACKGROUND\" src=\"red.bmp\"/>"
            "<graphic id=\"GFX_BACKGROUND\" src=\"blue.bmp\"/></graphics>"
            "<fonts><font id=\"FONT_DIALOG\" src=\"../" + name + "-first/font.bmp\"/></fonts>"
            "</theme>");
    // Both images are written after the load and still found, because the background is read only
    // at the getGraphic call below.
    saveSolidImage(tree.path("themes/" + name + "/red.bmp"), 4, 4, 255, 0, 0);
    saveSolidImage(tree.path("themes/" + name + "/blue.bmp"), 4, 4, 0, 0, 255);
    SDL_Surface* const background = Theme::Instance()->getGraphic(GFX_BACKGROUND);
    EXPECT_EQ(getPixel(background, 2, 2), SDL_MapRGB(background->format, 0, 0, 255));
    // The old theme's image through the new theme's folder: a font of its own.
    const Font* const dialog = Theme::Instance()->getFont(FONT_DIALOG);
    // The font's name keeps the unnormalised path, built from the new theme's folder followed by
    // the relative source.
    const std::string file = "../themes/" + name + "/../" + name + "-first/font.bmp";
    EXPECT_STREQ(dialog->fontName(), file.c_str());
    EXPECT_EQ(dialog->glyphCount(), GLYPH_COUNT);
}

TEST_F(ThemeTest, ThemeMusicStepsThroughTheTracksThatExist)
{
    const std::string name = testName();
    for (const char* file : {"a.wav", "b.wav", "c.wav"}) {
        tree.write("themes/" + name + "/" + file, wavBytes(2205, 1000));
    }
    // Of the six entries only a, b and c exist. A missing file, a track without src and an empty
    // src are all passed over.
    loadXml("<theme><music><track src=\"a.wav\"/><track src=\"gone.wav\"/><track/>"
            "<track src=\"\"/><track src=\"b.wav\"/><track src=\"c.wav\"/></music></theme>");
    // The first call plays b.wav, not a.wav. From there the calls cycle b, c, a, so the fourth
    // call shows the wrap back round.
    const char* const expected[] = {"b.wav", "c.wav", "a.wav", "b.wav"};
    for (const char* file : expected) {
        // Each step must start music anew even though the previous track is still playing.
        EXPECT_TRUE(restartedAfterPause([] { Theme::Instance()->playThemeMusic(); }));
        EXPECT_EQ(Theme::getPlayingFilename(), track(name, file));
        EXPECT_TRUE(Mix_PlayingMusic());
    }

    // One track keeps playing without a restart; a theme whose tracks are all missing
    // leaves the music alone.
    tree.write("themes/" + name + "-one/only.wav", wavBytes(2205, 1000));
    loadXml("<theme><music><track src=\"only.wav\"/></music></theme>", "-one");
    // The first call starts the only track. The loop then checks that further calls neither
    // restart it nor change its name.
    Theme::Instance()->playThemeMusic();
    for (int i = 0; i < 2; i++) {
        EXPECT_FALSE(restartedAfterPause([] { Theme::Instance()->playThemeMusic(); }));
        EXPECT_EQ(Theme::getPlayingFilename(), track(name + "-one", "only.wav"));
    }
    // This theme names only a missing track, so playThemeMusic must leave the "-one" track running
    // untouched.
    loadXml("<theme><music><track src=\"gone.wav\"/></music></theme>", "-none");
    EXPECT_FALSE(restartedAfterPause([] { Theme::Instance()->playThemeMusic(); }));
    EXPECT_EQ(Theme::getPlayingFilename(), track(name + "-one", "only.wav"));
    EXPECT_TRUE(Mix_PlayingMusic());
}

TEST_F(ThemeTest, MusicPlaysOnceAndStartsAgainAfterAStop)
{
    tree.write("snd/menu.wav", wavBytes(22050, 1000));
    tree.write("snd/other.wav", wavBytes(22050, 1000));
    Theme* const theme = Theme::Instance();
    // An empty name starts nothing.
    theme->playMusic("");
    EXPECT_FALSE(Mix_PlayingMusic());
    theme->playMusic("../snd/menu.wav");
    EXPECT_TRUE(Mix_PlayingMusic());
    // Mix_VolumeMusic(-1) only reads the current music volume; 64 is half of SDL_mixer's
    // MIX_MAX_VOLUME of 128.
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    // Asking for the file already playing does not restart it, while a different file does.
    EXPECT_FALSE(restartedAfterPause([theme] { theme->playMusic("../snd/menu.wav"); }));
    EXPECT_TRUE(restartedAfterPause([theme] { theme->playMusic("../snd/other.wav"); }));
    theme->pauseMusic(true);
    EXPECT_TRUE(Mix_PausedMusic());
    theme->pauseMusic(false);
    EXPECT_FALSE(Mix_PausedMusic());
    theme->stopMusic();
    EXPECT_FALSE(Mix_PlayingMusic());
    EXPECT_STREQ(Theme::getPlayingFilename(), "");
    // A second stop must do no harm. After a stop, the file that was last playing starts again
    // when asked for.
    theme->stopMusic();
    theme->playMusic("../snd/other.wav"); // heard again after the stop
    EXPECT_TRUE(Mix_PlayingMusic());

    // A name longer than any path is refused, not cut short.
    const std::string longName = "../snd/" + std::string(Theme::PATH_SIZE, 'x') + ".wav";
    theme->playMusic(longName.c_str());
    EXPECT_EQ(Theme::getPlayingFilename(), std::string("../snd/other.wav"));
    EXPECT_NE(readFile("log.txt").find("Theme::playMusic name too long"), std::string::npos);
}

// A track path may be as long as the theme's paths, and the music name holds all of it.
TEST_F(ThemeTest, ATrackWithAPathOfOverTwoHundredAndFiftyFiveCharactersPlays)
{
    std::string src;
    // Eight folders of 40 letters plus a slash, then "long.wav", make a source of 8 × 41 + 8 = 336
    // characters.
    for (int i = 0; i < 8; i++) {
        src += std::string(40, static_cast<char>('a' + i)) + "/";
    }
    src += "long.wav";
    const std::string name = testName();
    tree.write("themes/" + name + "/" + src, wavBytes(2205, 1000));
    loadXml("<theme><music><track src=\"" + src + "\"/></music></theme>");
    const std::string path = track(name, src);
    // These asserts pin the case the test is about: a path over 255 characters that still fits
    // within PATH_SIZE.
    ASSERT_GT(path.size(), 255u);
    ASSERT_LT(path.size(), static_cast<size_t>(Theme::PATH_SIZE));
    Theme::Instance()->playThemeMusic();
    EXPECT_TRUE(Mix_PlayingMusic());
    EXPECT_EQ(Theme::getPlayingFilename(), path);
}

TEST_F(ThemeTest, WithSoundOffNothingIsLoadedOrPlayed)
{
    // The sound names a missing file, so if it were loaded the process would end; the test running
    // on shows nothing was loaded.
    loadXml("<theme><sounds><sound id=\"SND_CLICK\" src=\"gone.wav\"/></sounds></theme>");
    tree.write("snd/menu.wav", wavBytes(22050, 1000));
    Options::Instance()->setSoundEnabled(false);
    Theme::Instance()->playSound(SND_CLICK); // would end the process if it loaded
    EXPECT_EQ(Mix_Playing(-1), 0);
    Theme::Instance()->playMusic("../snd/menu.wav");
    EXPECT_FALSE(Mix_PlayingMusic());
    // With sound off, playMusic does not even record a name.
    EXPECT_STREQ(Theme::getPlayingFilename(), "");
    Options::Instance()->setSoundEnabled(true);
    Theme::Instance()->playMusic("../snd/menu.wav");
    EXPECT_TRUE(Mix_PlayingMusic());
}

TEST_F(ThemeTest, ChannelsPausedByALostFocusAreFreedForNewEffects)
{
    const std::string name = testName();
    // A longer sound than the other tests use, so all the copies played below are still sounding
    // when the focus changes.
    tree.write("themes/" + name + "/long.wav", wavBytes(22050 * 5, 1000));
    loadXml("<theme><sounds><sound id=\"SND_FIREBULLET\" src=\"long.wav\"/></sounds></theme>");
    for (int i = 0; i < 9; i++) {
        Theme::Instance()->playSound(SND_FIREBULLET); // the ninth finds the mixer full
    }
    // The mixer has SDL_mixer's default of 8 channels, so the ninth play finds no free one.
    EXPECT_EQ(Mix_Playing(-1), 8);
    // A focus-loss activation event, handed to the game's own handleEvent, the same path a real
    // window event would take.
    SDL_Event lost;
    lost.type = SDL_ACTIVEEVENT;
    lost.active.gain = 0;
    lost.active.state = SDL_APPINPUTFOCUS;
    handleEvent(lost);
    EXPECT_EQ(Mix_Paused(-1), 8);
    SDL_Event gained = lost;
    gained.active.gain = 1;
    handleEvent(gained);
    EXPECT_EQ(Mix_Paused(-1), 8); // regaining the focus resumes nothing
    Theme::Instance()->playSound(SND_FIREBULLET);
    // Playing a new effect halted all eight paused channels, leaving only the new one sounding.
    EXPECT_EQ(Mix_Playing(-1), 1); // the paused effects were halted to make room
    Theme::Instance()->playSound(SND_FIREBULLET);
    EXPECT_EQ(Mix_Playing(-1), 2);
}

// One fatal case. The action runs in a child process with the case's theme name, and status is the
// exit code expected from that child.
struct ThemeDeath {
    std::string xml; // empty: no theme file at all
    std::function<void(const std::string& theme)> action;
    int status;
    // The text may hold "{T}", which the test replaces with the case's theme name before
    // comparing.
    std::string line; // the last line the log holds
};

// Has the same signature as ThemeDeath::action, so a case can store it directly when loading is
// all the action does.
static void load(const std::string& theme)
{
    Theme::Instance()->load("", theme.c_str());
}

// The text of the log's last line; a line left empty behind a message is that last line.
static std::string lastLine(const std::string& log)
{
    std::string text = log;
    // One trailing newline is dropped first. With "a\nb\n" the result is "b"; with "a\n\n" the
    // text becomes "a\n" and the result is "".
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    const size_t cut = text.rfind('\n');
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

// Every fatal case of a theme, one test each.
static const std::vector<ThemeDeath>& themeDeaths()
{
    // 520 characters, longer than the Theme's path buffers, so the last two cases must be refused
    // instead of truncated.
    static const std::string longName(520, 'n');
    // Static, so the order stays fixed across calls; the index given by INSTANTIATE_TEST_SUITE_P
    // selects each case from it. Music failures exit with 2, all other cases with 1.
    static const std::vector<ThemeDeath> cases = {
        {"", load, 1, "Theme load failed loading file {T}"},
        {"<theme><graphics>", load, 1, "Theme load failed loading file {T}"},
        {"<them/>", load, 1, "Theme load failed loading file {T} [root node not theme]"},
        {"<theme><graphics><graphic src=\"a.bmp\"/></graphics></theme>", load, 1,
         "Theme: Graphic ResourceID not found"},
        {"<theme><graphics><graphic id=\"\" src=\"a.bmp\"/></graphics></theme>", load, 1,
         "Theme: Graphic ResourceID not found"},
        {"<theme><graphics><graphic id=\"GFX_HUD\"/></graphics></theme>", load, 1,
         "Theme: Graphic ResourceFilename not found"},
        {"<theme><graphics><graphic id=\"GFX_HUD\" src=\"\"/></graphics></theme>", load, 1,
         "Theme: Graphic ResourceFilename not found"},
        {"<theme><graphics><graphic id=\"GFX_NOPE\" src=\"a\"/></graphics></theme>", load, 1,
         "MapGfxResourceID: gfx resource GFX_NOPE not found dying"},
        {"<theme><fonts><font src=\"f.bmp\"/></fonts></theme>", load, 1,
         "Theme: Font ResourceID not found"},
        {"<theme><fonts><font id=\"FONT_MENU\"/></fonts></theme>", load, 1,
         "Theme: Font ResourceFilename not found"},
        {"<theme><sounds><sound src=\"s.wav\"/></sounds></theme>", load, 1,
         "Theme: Sound ResourceID not found"},
        {"<theme><sounds><sound id=\"SND_BOMB\" src=\"\"/></sounds></theme>", load, 1,
         "Theme: Sound ResourceFilename not found"},
        {"<theme/>",
         [](const std::string& t) {
             load(t);
             // An empty theme names no graphics, so the first getGraphic finds no filename for the
             // cannon.
             Theme::Instance()->getGraphic(GFX_CANNON);
         },
         1, "Theme::getGraphic no filename found for resouce 8"},
        {"<theme><graphics><graphic id=\"GFX_CANNON\" src=\"c.bmp\"/></graphics></theme>",
         [](const std::string& t) {
             load(t);
             Theme::Instance()->getGraphic(GFX_CANNON); // named here, and loaded
             // The test body writes the "-next" theme as "<theme/>", so the cannon loaded from the
             // first theme is not carried over.
             load(t + "-next");                          // but not by the next theme
             Theme::Instance()->getGraphic(GFX_CANNON);
         },
         1, "Theme::getGraphic no filename found for resouce 8"},
        {"<theme><graphics><graphic id=\"GFX_HUD\" src=\"gone.bmp\"/></graphics></theme>",
         [](const std::string& t) {
             load(t);
             Theme::Instance()->getGraphic(GFX_HUD);
         },
         1, "Theme::loadTransparentBitmap unable to load file ../themes/{T}/gone.bmp"},
        {"<theme><graphics><graphic id=\"GFX_BACKGROUND\" src=\"gone.png\"/></graphics></theme>",
         [](const std::string& t) {
             load(t);
             // drawSurface reaches the background through getGraphic. The background is loaded
             // opaque, so the failure is reported by getGraphic rather than by the transparent
             // loader.
             Theme::Instance()->drawSurface(GFX_BACKGROUND, Point(0, 0), 0.0f);
         },
         1, "Theme::getGraphic unable to load file ../themes/{T}/gone.png"},
        {"<theme/>",
         [](const std::string& t) {
             load(t);
             Theme::Instance()->playSound(SND_CLICK);
         },
         1, "Theme::getSound no filename found for resouce 8"},
        {"<theme><sounds><sound id=\"SND_BOMB\" src=\"gone.wav\"/></sounds></theme>",
         [](const std::string& t) {
             load(t);
             Theme::Instance()->getSound(SND_BOMB);
         },
         1,
         "Theme::getSound Mix_LoadWAV FAILED Loading (../themes/{T}/gone.wav) Error No such "
         "file or directory"},
        {"<theme/>",
         [](const std::string& t) {
             load(t);
             Theme::Instance()->textSize(FONT_MENU, nullptr, nullptr, "x");
         },
         1, "Theme::getFont no filename found for resouce"},
        {"<theme><fonts><font id=\"FONT_MENU\" src=\"gone.bmp\"/></fonts></theme>",
         [](const std::string& t) {
             load(t);
             Theme::Instance()->drawText(FONT_MENU, Rect(), VALIGN_TOP, HALIGN_LEFT, "x");
         },
         1, "Font::load unable to load file ../themes/{T}/gone.bmp"},
        {"<theme/>",
         [](const std::string&) { Theme::Instance()->playMusic("../snd/gone.ogg"); }, 2,
         "Mix_LoadMUS: [FAILED LOAD ../snd/gone.ogg] No such file or directory"},
        // A FIFO is no file to load: refused at once with the loader's line, never waited on
        // (a loader that reads it is let go with a byte, and fails with another line).
        {"<theme><sounds><sound id=\"SND_BOMB\" src=\"pipe.wav\"/></sounds></theme>",
         [](const std::string& t) {
             // The FIFO is made where the Theme will look, using the same relative path the Theme
             // builds from the working directory.
             const std::string fifo = "../themes/" + t + "/pipe.wav";
             mkfifo(fifo.c_str(), 0644);
             const FifoWatchdog watchdog({fifo});
             load(t);
             Theme::Instance()->getSound(SND_BOMB);
         },
         1, "Theme::getSound Mix_LoadWAV FAILED Loading (../themes/{T}/pipe.wav) Error not a "
         "regular file"},
        {"<theme/>",
         [](const std::string&) {
             mkfifo("../snd/pipe.ogg", 0644);
             const FifoWatchdog watchdog({"../snd/pipe.ogg"});
             Theme::Instance()->playMusic("../snd/pipe.ogg");
         },
         2, "Mix_LoadMUS: [FAILED LOAD ../snd/pipe.ogg] not a regular file"},
        // A path that cannot fit its buffer is refused, never cut short.
        {"<theme/>", [](const std::string&) { load(longName); }, 1,
         "Theme load failed loading file " + longName},
        {"<theme><graphics><graphic id=\"GFX_CANNON\" src=\"" + longName
             + "\"/></graphics></theme>",
         [](const std::string& t) {
             // A src longer than the path buffer is not recorded, so getGraphic later finds no
             // filename at all.
             load(t);
             Theme::Instance()->getGraphic(GFX_CANNON);
         },
         1, "Theme::getGraphic no filename found for resouce 8"},
    };
    return cases;
}

class ThemeDeathTest : public testing::TestWithParam<size_t> {};

TEST_P(ThemeDeathTest, EndsTheProcessWithItsLine)
{
    // Each parameter is an index into themeDeaths(), one test per case.
    const ThemeDeath& c = themeDeaths()[GetParam()];
    TempTree tree;
    testScreen();
    const std::string theme = "death" + std::to_string(GetParam());
    // An empty xml means no theme.xml is written, which is the case that tests a missing theme
    // file.
    if (!c.xml.empty()) {
        tree.write("themes/" + theme + "/theme.xml", c.xml);
        // Only the case that loads a second theme reads this file; the others leave it unused.
        tree.write("themes/" + theme + "-next/theme.xml", "<theme/>");
    }
    tree.write("themes/" + theme + "/c.bmp", "");
    // c.bmp is a real 3 by 3 image, the file the cannon case names, so that case fails only on its
    // second theme.
    saveSolidImage(tree.path("themes/" + theme + "/c.bmp"), 3, 3, 1, 2, 3);
    // The exit message is not matched. The expected line is streamed out only to explain a
    // failure, and the log is checked below instead.
    EXPECT_EXIT(c.action(theme), testing::ExitedWithCode(c.status), "") << c.line;
    std::string expected = c.line;
    const size_t slot = expected.find("{T}");
    // Only the first "{T}" is replaced; every case holds at most one.
    if (slot != std::string::npos) {
        expected.replace(slot, 3, theme);
    }
    // Read in the parent after the child has exited, so the log holds what the child wrote just
    // before it ended.
    const std::string log = readFile("log.txt");
    EXPECT_EQ(lastLine(log), expected) << log;
}

// testing::Range excludes its end, so exactly one test is instantiated per case.
INSTANTIATE_TEST_SUITE_P(EveryFatalCase, ThemeDeathTest,
                         testing::Range<size_t>(0, themeDeaths().size()));

// How many samples of the mixer's output are loud (16 bits, little-endian).
static size_t loudSamples(const std::string& mixed)
{
    size_t loud = 0;
    // Stops before a lone trailing byte, so an odd-sized read never goes past the end of the
    // string.
    for (size_t i = 0; i + 1 < mixed.size(); i += 2) {
        // Bytes 0xE8, 0x03 give 1000, which is not loud; 0xE9, 0x03 give 1001, which is. The cast
        // to Sint16 makes values of 0x8000 and above negative.
        const int sample = static_cast<Sint16>(static_cast<Uint8>(mixed[i])
                                               | (static_cast<Uint8>(mixed[i + 1]) << 8));
        if (sample > 1000 || sample < -1000) {
            loud++;
        }
    }
    return loud;
}

// The effect reaches the mixer's output: the disk driver writes what it mixes to a file,
// which is read until the effect is there (2205 frames of a square wave, in two channels),
// however long the mixer's thread takes on a busy machine; after two minutes without it the
// process ends with status 3.
TEST(ThemeAudio, AnEffectReachesTheMixerOutput)
{
    TempTree tree;
    testScreen();
    writeCompleteTheme(tree, "disk");
    const std::string output = tree.path("work/mixed.raw");
    // The child made by EXPECT_EXIT inherits these variables, so its audio goes to the output file
    // instead of a device.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    EXPECT_EXIT(
        {
            resetGameState();
            Theme::Instance()->load("", "disk");
            Theme::Instance()->playSound(SND_FIREBULLET);
            for (int polls = 0; loudSamples(readFile(output)) <= 1000; polls++) {
                if (polls == 12000) {
                    std::exit(3);
                }
                SDL_Delay(10);
            }
            Mix_CloseAudio();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    // Put back once the child has ended, so later tests in this process open the dummy driver
    // again.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    const std::string mixed = readFile(output);
    // The parent checks the file as well, since only the exit status crosses back from the child.
    ASSERT_GT(mixed.size(), 4096u);
    EXPECT_GT(loudSamples(mixed), 1000u);
}
