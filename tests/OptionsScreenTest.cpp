/*
 * Drives the options panel through the window manager with mouse clicks, key presses and handheld
 * button presses, then checks three things after each step: the panel's widgets, the stored
 * Options values and the configuration.xml text. OptionsProbe reaches controls by their position
 * in the panel's control list, so its fixed indices depend on the order in which the panel adds
 * them. The fixture writes the panel's picture, and it resets the Options singleton after each
 * test so no stored value leaks across tests. Key capture is checked step by step, from step 1
 * (fire) through 4 (right), and back to 0 when capture ends.
 */
#include <gtest/gtest.h>

#include <SDL/SDL_mixer.h>

#include <string>
#include <vector>

#include "frame/GP2X.h"
#include "frame/General.h"
#include "frame/Handheld.h"
#include "frame/Options.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "screens/MainMenu.h"
#include "screens/OptionsScreen.h"
#include "tests/GameFixture.h"
#include "tests/support/PixelSupport.h"
#include "tests/support/TestSupport.h"
#include "widgets/CheckBox.h"
#include "widgets/Label.h"
#include "widgets/MessageBox.h"
#include "widgets/Slider.h"
#include "widgets/TextBox.h"

// Reads the panel's controls in the order they were added.
class OptionsProbe : public OptionsScreen {
public:
    explicit OptionsProbe(SDL_Surface* target) : OptionsScreen(target) {}
    IWidget* control(int index)
    {
        // Walks the list from its head, so a call costs index steps; an index past the end leaves
        // the iterator invalid and yields nullptr instead of a widget.
        DListIterator<IWidget*> it(&controls);
        it.toFirst();
        for (int i = 0; i < index && it.isValid(); i++) {
            it.next();
        }
        return it.isValid() ? it.current() : nullptr;
    }
    TextBox* credits() { return dynamic_cast<TextBox*>(control(2)); }
    const char* keyName(int row)
    {
        // Each key row holds two controls with the name label second, so row 0 reads control 13
        // and row 3 reads control 19, the last two-step slot below the count of 22.
        return dynamic_cast<Label*>(control(13 + 2 * row))->getLabelText();
    }
};

// Screen positions of the controls (the panel sits at (40, 40)).
static const int CREDITS_X = 115, CREDITS_Y = 82;
// Each point falls inside the control the tests click; moving a control on the panel means
// updating its point here.
static const int SOUND_X = 110, SOUND_Y = 98;
static const int MUSIC_RIGHT_X = 193, MUSIC_LEFT_X = 109, MUSIC_Y = 123;
static const int EFFECTS_RIGHT_X = 193, EFFECTS_Y = 134;
static const int KEYS_X = 210, KEYS_Y = 183;
static const int OK_X = 250, OK_Y = 183;

class OptionsScreenTest : public gamefixture::MenuWorldTest {
protected:
    void SetUp() override
    {
        MenuWorldTest::SetUp();
        // Writes a 240 by 160 picture, which is the width and height the first test expects the
        // panel to take on.
        gamefixture::writePicture(tree.path("gfx/options.png"), 240, 160, 90, 90, 140);
    }
    void TearDown() override
    {
        MenuWorldTest::TearDown();
        // Runs after the fixture's own teardown so the next test builds Options from the file
        // afresh.
        Options::forget();
    }
    OptionsProbe* open()
    {
        OptionsProbe* const panel = new OptionsProbe(screen);
        winman->push(panel);
        // One frame lets the panel settle before a test sends it input or reads its pixels.
        runFrames(1);
        return panel;
    }
    static std::string config() { return readFile("configuration.xml"); }
};

using gamefixture::pressAndRelease;

TEST_F(OptionsScreenTest, ThePanelIsCentredAndShowsTheStoredSettings)
{
    Options::Instance()->setCredits(5);
    Options::Instance()->setSoundEnabled(false);
    Options::Instance()->setMusicVolume(96);
    // The slider tops out at 128, so it shows 0 for this value while the stored 200 is left as it
    // is.
    Options::Instance()->setEffectVolume(200); // out of the slider's range
    Options::Instance()->setFireKey(400);      // a code without a name
    OptionsProbe* const panel = open();
    EXPECT_EQ(panel->position.x, 40.0f);
    EXPECT_EQ(panel->position.y, 40.0f);
    EXPECT_EQ(panel->getWidth(), 240);
    EXPECT_EQ(panel->getHeight(), 160);
    // The index constants used below (2, 5, 8, 10 and 13 onward) assume exactly this many controls
    // in this order.
    ASSERT_EQ(panel->getControlCount(), 22);
    EXPECT_STREQ(panel->credits()->getText(), "5");
    EXPECT_EQ(panel->credits()->getTextLimit(), 1);
    // The cursor sits at the start even though the box holds a digit.
    EXPECT_EQ(panel->credits()->getCursorPos(), 0);
    EXPECT_FALSE(dynamic_cast<CheckBox*>(panel->control(5))->getChecked());
    EXPECT_EQ(dynamic_cast<Slider*>(panel->control(8))->getValue(), 96);
    EXPECT_EQ(dynamic_cast<Slider*>(panel->control(10))->getValue(), 0);
    EXPECT_EQ(dynamic_cast<Slider*>(panel->control(10))->getMaxValue(), 128);
    EXPECT_STREQ(panel->keyName(0), "");
    EXPECT_STREQ(panel->keyName(1), "b");
    EXPECT_STREQ(panel->keyName(2), "LEFT Arrow");
    EXPECT_STREQ(panel->keyName(3), "RIGHT Arrow");
    // Building fired no change: the stored values stand.
    EXPECT_EQ(Options::Instance()->getEffectVolume(), 200);
}

// The credits box holds one digit from 1 to 9; whatever else an edit makes becomes "1".
TEST_F(OptionsScreenTest, TheCreditsBoxTakesOnlyOneToNine)
{
    const struct {
        int stored;
        SDLKey key;
        const char* text;
        int credits;
    } rows[] = {
        {3, SDLK_UP, "4", 4},     {3, SDLK_DOWN, "2", 2},   {9, SDLK_UP, "1", 1},
        {1, SDLK_DOWN, "1", 1},   {-1, SDLK_UP, "1", 1},    {3, SDLK_DELETE, "1", 1},
    };
    // Worked rows: stored 3 with UP becomes 4, and stored 9 with UP would pass 9, so it becomes 1.
    // A stored -1 is outside 1 to 9 and also becomes 1, as does any edit that empties the box.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.stored);
        // Each row starts from a fresh Options so the stored credits value is the only input that
        // differs between rows.
        Options::forget();
        Options::Instance()->setCredits(row.stored);
        OptionsProbe* const panel = open();
        EXPECT_TRUE(winman->mouseDown(CREDITS_X, CREDITS_Y));
        ASSERT_TRUE(panel->credits()->getActive());
        EXPECT_TRUE(winman->keyPress(row.key, KMOD_NONE, 0));
        EXPECT_STREQ(panel->credits()->getText(), row.text);
        EXPECT_EQ(panel->credits()->getCursorPos(), 0);
        EXPECT_EQ(Options::Instance()->getCredits(), row.credits);
        // The edit is saved at once, so the file already holds the new credits value before the
        // panel closes.
        EXPECT_NE(config().find("credits=\"" + std::to_string(row.credits) + "\""),
                  std::string::npos);
        // Every row opens a new panel, so the manager is reset before the next row pushes one.
        winman->reset();
    }
}

TEST_F(OptionsScreenTest, TheSoundBoxPausesAndResumesTheMusic)
{
    // Music has to be playing for the pause and resume checks below to mean anything.
    Theme::Instance()->playMusic("../snd/mainmenu.ogg");
    ASSERT_EQ(Mix_PlayingMusic(), 1);
    OptionsProbe* const panel = open();
    EXPECT_TRUE(winman->mouseDown(SOUND_X, SOUND_Y));
    EXPECT_FALSE(Options::Instance()->getSoundEnabled());
    EXPECT_EQ(Mix_PausedMusic(), 1);
    EXPECT_NE(config().find("<sound enabled=\"0\""), std::string::npos);
    // b toggles the box that has the focus.
    EXPECT_TRUE(winman->keyPress(SDLK_b, KMOD_NONE, 0));
    EXPECT_TRUE(Options::Instance()->getSoundEnabled());
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_NE(config().find("<sound enabled=\"1\""), std::string::npos);
    EXPECT_TRUE(dynamic_cast<CheckBox*>(panel->control(5))->getChecked());
}

TEST_F(OptionsScreenTest, TheSlidersStepBySixteenIntoTheFileAndTheMixer)
{
    Theme::Instance()->playMusic("../snd/mainmenu.ogg");
    // Halts every channel so the later Mix_Playing check counts only the sample that the effect
    // slider plays.
    Mix_HaltChannel(-1);
    open();
    EXPECT_TRUE(winman->mouseDown(MUSIC_RIGHT_X, MUSIC_Y));
    // One click right of the knob raises the default 64 by one step of 16.
    EXPECT_EQ(Options::Instance()->getMusicVolume(), 80);
    // Passing -1 to Mix_VolumeMusic reads the mixer's music volume without changing it.
    EXPECT_EQ(Mix_VolumeMusic(-1), 80);
    EXPECT_NE(config().find("musicvolume=\"80\""), std::string::npos);
    // With the focus, the arrows step it; it stops at 128 and at 0.
    for (int i = 0; i < 5; i++) {
        winman->keyPress(SDLK_RIGHT, KMOD_NONE, 0);
    }
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    EXPECT_NE(config().find("musicvolume=\"128\""), std::string::npos);
    // From 128, eight clicks reach 0 and the last two show that the value stays there.
    for (int i = 0; i < 10; i++) {
        winman->mouseDown(MUSIC_LEFT_X, MUSIC_Y);
    }
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    EXPECT_NE(config().find("musicvolume=\"0\""), std::string::npos);

    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_TRUE(winman->mouseDown(EFFECTS_RIGHT_X, EFFECTS_Y));
    EXPECT_EQ(Options::Instance()->getEffectVolume(), 80);
    EXPECT_NE(config().find("effectvolume=\"80\""), std::string::npos);
    EXPECT_EQ(Mix_Playing(-1), 1); // the sample of the new volume
    // Changing the effect volume must leave the music volume at the 0 set above.
    EXPECT_EQ(Options::Instance()->getMusicVolume(), 0);
}

// The handheld's buttons give the keys: the capture hides the pointer, so the stick and B
// give their own keys rather than the pointer's.
TEST_F(OptionsScreenTest, CaptureTakesFourButtonsAndWritesLeftWithRight)
{
    OptionsProbe* const panel = open();
    EXPECT_TRUE(winman->mouseDown(KEYS_X, KEYS_Y));
    EXPECT_EQ(panel->getCaptureStep(), 1);
    EXPECT_NE(panel->getPrompt(), nullptr);
    // The pointer is switched off for as long as capture runs.
    EXPECT_FALSE(GP2X_MouseIsOn());
    const std::string before = config();

    pressAndRelease(Handheld::BUTTON_A);
    EXPECT_EQ(Options::Instance()->getFireKey(), SDLK_a);
    EXPECT_STREQ(panel->keyName(0), "a");
    EXPECT_NE(config().find("fire=\"97\""), std::string::npos);
    pressAndRelease(Handheld::BUTTON_Y);
    EXPECT_EQ(Options::Instance()->getSwapKey(), SDLK_y);
    EXPECT_STREQ(panel->keyName(1), "y");
    pressAndRelease(Handheld::BUTTON_L);
    EXPECT_EQ(Options::Instance()->getCannonLeftKey(), SDLK_l);
    EXPECT_STREQ(panel->keyName(2), "l");
    // The left key is stored in memory but the file still has the default 276; it is written only
    // together with the right key.
    EXPECT_NE(config().find("left=\"276\""), std::string::npos); // not yet written
    EXPECT_EQ(panel->getCaptureStep(), 4);
    EXPECT_NE(panel->getPrompt(), nullptr);
    pressAndRelease(Handheld::BUTTON_R);
    EXPECT_STREQ(panel->keyName(3), "r");
    EXPECT_NE(config().find("<key fire=\"97\" swap=\"121\" left=\"108\" right=\"114\"/>"),
              std::string::npos);
    EXPECT_EQ(panel->getCaptureStep(), 0);
    EXPECT_EQ(panel->getPrompt(), nullptr);
    EXPECT_TRUE(GP2X_MouseIsOn());
    // Checks that the capture changed the file, not only the values held in memory.
    EXPECT_NE(before, config());

    // Reading the file again proves the left and right keys were saved, not just held in memory.
    Options::forget();
    EXPECT_EQ(Options::Instance()->getCannonLeftKey(), SDLK_l);
    EXPECT_EQ(Options::Instance()->getCannonRightKey(), SDLK_r);
}

// During capture no control sees a key: START (Escape) is stored, the panel stays, and once
// the fourth key is in, START reaches "Ok" again.
TEST_F(OptionsScreenTest, ACapturedEscapeIsStoredAndThePanelStaysOpen)
{
    // The menu below the panel keeps the count at 2 while the panel stays open, so a panel that
    // closed by mistake would drop the count to 1.
    winman->push(new MainMenu(screen));
    OptionsProbe* const panel = open();
    winman->mouseDown(KEYS_X, KEYS_Y);
    const SDLKey keys[] = {SDLK_ESCAPE, SDLK_ESCAPE, SDLK_SPACE, SDLK_RETURN};
    for (const SDLKey key : keys) {
        EXPECT_TRUE(winman->keyPress(key, KMOD_NONE, 0));
        runFrames(1);
        // Escape and Return, which the panel would otherwise take as closing keys, are stored as
        // captured keys instead and leave the panel open.
        ASSERT_EQ(winman->getCount(), 2);
    }
    EXPECT_EQ(Options::Instance()->getFireKey(), 27);
    EXPECT_EQ(Options::Instance()->getSwapKey(), 27);
    EXPECT_STREQ(panel->keyName(0), "ESCAPE");
    EXPECT_STREQ(panel->keyName(2), "SPACE");
    EXPECT_STREQ(panel->keyName(3), "RETURN");
    EXPECT_NE(config().find("<key fire=\"27\" swap=\"27\" left=\"32\" right=\"13\"/>"),
              std::string::npos);
    pressAndRelease(Handheld::BUTTON_START);
    EXPECT_EQ(winman->getCount(), 1);
}

// The key capture step 1 to 4 stores.
static int storedKey(const int step)
{
    const Options* const options = Options::Instance();
    // Steps follow the capture order fire, swap, left, right; any value other than 1 to 3 reads
    // the right key.
    switch (step) {
    case 1:
        return options->getFireKey();
    case 2:
        return options->getSwapKey();
    case 3:
        return options->getCannonLeftKey();
    default:
        return options->getCannonRightKey();
    }
}

// Play reads held keys from the key-state array, which holds only the keys the handheld's
// buttons give: capture waits through every other key (a desktop's f, g, j or k, the Help
// key, and key code 0 of its media keys), so no play key is stored that nothing can press.
TEST_F(OptionsScreenTest, CaptureWaitsThroughKeysPlayCannotRead)
{
    OptionsProbe* const panel = open();
    winman->mouseDown(KEYS_X, KEYS_Y);
    const SDLKey waited[] = {SDLK_f, SDLK_UNKNOWN, SDLK_g, SDLK_j, SDLK_k, SDLK_HELP, SDLK_F1};
    const SDLKey taken[] = {SDLK_y, SDLK_b, SDLK_MINUS, SDLK_RETURN};
    for (int step = 1; step <= 4; step++) {
        SCOPED_TRACE("capture step " + std::to_string(step));
        // The value, label and file are saved before the ignored keys are sent, so the checks
        // afterwards show that none of them changed anything.
        const int kept = storedKey(step);
        const std::string name = panel->keyName(step - 1);
        const std::string saved = config();
        for (const SDLKey key : waited) {
            gamefixture::queueKeyRelease(key);
            runFrames(1);
            // The step stays put after each ignored key; the key code is printed when this check
            // fails.
            EXPECT_EQ(panel->getCaptureStep(), step) << key;
        }
        EXPECT_NE(panel->getPrompt(), nullptr);
        EXPECT_EQ(storedKey(step), kept);
        EXPECT_EQ(panel->keyName(step - 1), name);
        EXPECT_EQ(config(), saved);
        gamefixture::queueKeyRelease(taken[step - 1]);
        runFrames(1);
        EXPECT_EQ(storedKey(step), taken[step - 1]);
    }
    EXPECT_EQ(panel->getCaptureStep(), 0);
    EXPECT_STREQ(panel->keyName(0), "y");
    EXPECT_NE(config().find("<key fire=\"121\" swap=\"98\" left=\"45\" right=\"13\"/>"),
              std::string::npos);
}

// Whatever capture waits through, each of the handheld's nineteen buttons still gives a key
// it takes, the stick's diagonals and START among them.
TEST_F(OptionsScreenTest, CaptureTakesTheKeyOfEveryButton)
{
    OptionsProbe* const panel = open();
    for (int button = 0; button < Handheld::BUTTON_COUNT; button++) {
        SCOPED_TRACE("button " + std::to_string(button));
        // Clicking Keys sets the step back to 1, so each button is captured as the fire key and
        // the step then moves to 2.
        winman->mouseDown(KEYS_X, KEYS_Y);
        pressAndRelease(button);
        EXPECT_EQ(panel->getCaptureStep(), 2);
        EXPECT_EQ(Options::Instance()->getFireKey(), GP2X_to_SDLK(button));
    }
}

TEST_F(OptionsScreenTest, KeysAgainRestartsTheCaptureAndOkCanCloseItMidway)
{
    OptionsProbe* const panel = open();
    winman->mouseDown(KEYS_X, KEYS_Y);
    winman->keyPress(SDLK_a, KMOD_NONE, 0);
    winman->keyPress(SDLK_y, KMOD_NONE, 0);
    // Two captured keys move the step from 1 to 3, and the click that follows sets it back to 1
    // rather than resuming.
    EXPECT_EQ(panel->getCaptureStep(), 3);
    winman->mouseDown(KEYS_X, KEYS_Y);
    EXPECT_EQ(panel->getCaptureStep(), 1);
    EXPECT_NE(panel->getPrompt(), nullptr);
    EXPECT_TRUE(winman->mouseDown(OK_X, OK_Y));
    runFrames(1);
    // No menu was pushed underneath, so closing the panel empties the window stack.
    EXPECT_EQ(winman->getCount(), 0); // deleted with its prompt
    // Closing in the middle of capture leaves the pointer off here, unlike the finished capture in
    // the earlier test.
    EXPECT_FALSE(GP2X_MouseIsOn());
}

TEST_F(OptionsScreenTest, ThePromptIsDrawnOverThePanel)
{
    OptionsProbe* const panel = open();
    // The test counts pixels of this one colour; a count over 100 means the prompt is drawn, and 0
    // means it is gone.
    const Uint32 dialog = SDL_MapRGB(screen->format, 154, 53, 104);
    auto dialogPixels = [&]() { return countPixels(screen, dialog); };
    EXPECT_EQ(dialogPixels(), 0);
    winman->mouseDown(KEYS_X, KEYS_Y);
    runFrames(1);
    EXPECT_GT(dialogPixels(), 100);
    // Four presses end capture, and the frame that follows repaints the panel without the prompt.
    for (const SDLKey key : {SDLK_a, SDLK_b, SDLK_x, SDLK_y}) {
        winman->keyPress(key, KMOD_NONE, 0);
    }
    runFrames(1);
    EXPECT_EQ(dialogPixels(), 0);
    EXPECT_EQ(panel->getCaptureStep(), 0);
}

TEST_F(OptionsScreenTest, TheMenusOKeyOpensThePanelAndOkUncoversTheMenu)
{
    MainMenu* const menu = new MainMenu(screen);
    winman->push(menu);
    runFrames(1);
    // The o key on the menu pushes the panel above it, and START then closes the panel and leaves
    // the menu on top.
    EXPECT_TRUE(winman->keyPress(SDLK_o, KMOD_NONE, 0));
    ASSERT_EQ(winman->getCount(), 2);
    EXPECT_NE(dynamic_cast<OptionsScreen*>(winman->getTop()), nullptr);
    pressAndRelease(Handheld::BUTTON_START);
    EXPECT_EQ(winman->getCount(), 1);
    EXPECT_EQ(winman->getTop(), menu);
}

// A settings file with another root still holds the player's settings: the panel shows
// them, and the first change keeps a copy of the file as it was before writing it anew.
TEST_F(OptionsScreenTest, AFileWithAnotherRootIsShownAndCopiedAsideBeforeTheFirstChange)
{
    // The root is not options, yet the panel still shows the credits of 7 read from under it.
    const std::string other = "<?xml version=\"1.0\"?>\n<settings><game credits=\"7\"/>"
                              "<key fire=\"97\"/></settings>\n";
    tree.write("work/configuration.xml", other);
    Options::forget();
    OptionsProbe* const panel = open();
    EXPECT_STREQ(panel->credits()->getText(), "7");
    EXPECT_TRUE(winman->mouseDown(SOUND_X, SOUND_Y));
    // The first change copies the old bytes to a replaced- file, and the rewritten file keeps the
    // values read from the old one.
    const std::vector<std::string> kept = filesStartingWith("configuration.xml.replaced-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), other);
    EXPECT_NE(config().find("<sound enabled=\"0\""), std::string::npos);
    EXPECT_NE(config().find("<game credits=\"7\""), std::string::npos);
    EXPECT_NE(config().find("<key fire=\"97\""), std::string::npos);
}
