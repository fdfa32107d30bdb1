#include "screens/OptionsScreen.h"

#include <cstdio>

#include "frame/GP2X.h"
#include "frame/General.h"
#include "frame/Options.h"
#include "frame/Theme.h"
#include "frame/WindowManager.h"
#include "widgets/Button.h"
#include "widgets/Callback.h"
#include "widgets/CheckBox.h"
#include "widgets/Label.h"
#include "widgets/MessageBox.h"
#include "widgets/Slider.h"
#include "widgets/TextBox.h"

static const char* const BACKGROUND = "../gfx/options.png";
static const int VOLUME_MAX = 128;
static const int VOLUME_STEP = 16;

// The prompts of key capture, by the step that waits for the key.
static const char* const PROMPTS[] = {"", "Cannon Fire", "Cannon Swap", "Cannon Left",
                                      "Cannon Right"};

static Rect centredRect(const SDL_Surface* target)
{
    const int x1 = (target->w - OptionsScreen::WIDTH) / 2;
    const int y1 = (target->h - OptionsScreen::HEIGHT) / 2;
    const float fx = static_cast<float>(x1);
    const float fy = static_cast<float>(y1);
    return Rect(fx, fy, fx + OptionsScreen::WIDTH, fy + OptionsScreen::HEIGHT);
}

OptionsScreen::OptionsScreen(SDL_Surface* target)
    : Window(target), captureStep(0), soundBox(nullptr), musicSlider(nullptr),
      effectSlider(nullptr), creditsBox(nullptr), fireKeyLabel(nullptr), swapKeyLabel(nullptr),
      leftKeyLabel(nullptr), rightKeyLabel(nullptr), prompt(nullptr)
{
    setSize(centredRect(target));
    loadTransparentBackgroundImage(BACKGROUND);
    const SDL_PixelFormat* const format = target->format;

    addLabel(12, 23, 68, 33, "GAME");
    addLabel(20, 34, 68, 44, "Credits");
    creditsBox = new TextBox(Rect(68, 34, 82, 50));
    Callback0<OptionsScreen> credits(this, &OptionsScreen::creditsChanged);
    creditsBox->addChangeEvent(credits);
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", Options::Instance()->getCredits());
    creditsBox->setText(digits);
    creditsBox->setTextLimit(1);
    creditsBox->setCursorPos(0);
    creditsBox->setActiveColour(mapRGB(format, 8, 8, 8));
    creditsBox->setInActiveColour(mapRGB(format, 153, 153, 153));
    creditsBox->setBevelType(BEVEL_FLAT);
    creditsBox->setBorderColour(mapRGB(format, 240, 240, 240));
    addControl(creditsBox);

    buildSoundControls(format);
    buildKeyControls(format);
}

OptionsScreen::~OptionsScreen()
{
    delete prompt;
}

void OptionsScreen::addLabel(const float x1, const float y1, const float x2, const float y2,
                             const char* text)
{
    Label* const label = new Label(Point(x1, y1), Point(x2, y2));
    label->setLabelText(text);
    addControl(label);
}

// The value column of the key rows.
Label* OptionsScreen::addKeyLabel(const float y, const int key)
{
    Label* const label = new Label(Point(68, y), Point(154, y + 10));
    label->setLabelText(getKeyText(key));
    addControl(label);
    return label;
}

void OptionsScreen::buildSoundControls(const SDL_PixelFormat* format)
{
    Options* const options = Options::Instance();
    addLabel(12, 45, 68, 55, "SOUND");
    addLabel(20, 56, 68, 66, "Enabled");
    soundBox = new CheckBox(Point(68, 56));
    Callback0<OptionsScreen> sound(this, &OptionsScreen::soundChanged);
    soundBox->addChangeEvent(sound);
    soundBox->setChecked(options->getSoundEnabled());
    soundBox->setActiveColour(mapRGB(format, 102, 102, 102));
    soundBox->setInActiveColour(mapRGB(format, 153, 153, 153));
    soundBox->setBevelType(BEVEL_LOWERED);
    addControl(soundBox);

    addLabel(20, 67, 68, 77, "Volume");
    addLabel(20, 78, 68, 88, "Music");
    musicSlider = new Slider(Rect(68, 78, 154, 88));
    Callback0<OptionsScreen> music(this, &OptionsScreen::musicVolumeChanged);
    musicSlider->addChangeEvent(music);
    musicSlider->setActiveColour(mapRGB(format, 51, 51, 51));
    musicSlider->setMaxValue(VOLUME_MAX);
    musicSlider->setStepValue(VOLUME_STEP);
    musicSlider->setValue(options->getMusicVolume());
    addControl(musicSlider);

    addLabel(20, 89, 68, 99, "Effects");
    effectSlider = new Slider(Rect(68, 89, 154, 99));
    Callback0<OptionsScreen> effects(this, &OptionsScreen::effectVolumeChagned);
    effectSlider->addChangeEvent(effects);
    effectSlider->setActiveColour(mapRGB(format, 51, 51, 51));
    effectSlider->setMaxValue(VOLUME_MAX);
    effectSlider->setStepValue(VOLUME_STEP);
    effectSlider->setValue(options->getEffectVolume());
    addControl(effectSlider);
}

void OptionsScreen::buildKeyControls(const SDL_PixelFormat* format)
{
    Options* const options = Options::Instance();
    addLabel(12, 100, 212, 110, "CONTROLS - KEYS");
    addLabel(20, 111, 68, 121, "Fire: ");
    fireKeyLabel = addKeyLabel(111, options->getFireKey());
    addLabel(20, 122, 68, 132, "Swap: ");
    swapKeyLabel = addKeyLabel(122, options->getSwapKey());
    addLabel(20, 133, 68, 143, "Left: ");
    leftKeyLabel = addKeyLabel(133, options->getCannonLeftKey());
    addLabel(20, 144, 68, 154, "Right: ");
    rightKeyLabel = addKeyLabel(144, options->getCannonRightKey());

    const Uint32 buttonColour = mapRGB(format, 112, 183, 254);
    Callback0<OptionsScreen> keys(this, &OptionsScreen::assignKeys);
    Button* const keysButton = new Button(keys, "Keys", Rect(154, 138, 189, 148));
    keysButton->setActiveColour(buttonColour);
    addControl(keysButton);
    Callback0<OptionsScreen> done(this, &OptionsScreen::ok);
    Button* const okButton = new Button(done, "Ok", Rect(193, 138, 228, 148));
    okButton->setAccessKey(SDLK_ESCAPE);
    okButton->setActiveColour(buttonColour);
    addControl(okButton);
}

// One digit, 1 to 9: anything else the stick or a keyboard makes of it (a colon above 9, a
// zero below 1, nothing at all) starts again at 1.
void OptionsScreen::creditsChanged()
{
    const char first = creditsBox->getText()[0];
    int value = first - '0';
    if (first < '1' || first > '9') {
        creditsBox->setText("1");
        creditsBox->setCursorPos(0);
        value = 1;
    }
    Options::Instance()->setCredits(value);
}

void OptionsScreen::soundChanged()
{
    Options* const options = Options::Instance();
    options->setSoundEnabled(soundBox->getChecked());
    Theme::Instance()->pauseMusic(!options->getSoundEnabled());
}

void OptionsScreen::musicVolumeChanged()
{
    Options* const options = Options::Instance();
    options->setMusicVolume(static_cast<unsigned char>(musicSlider->getValue() & 0xff));
    Theme::Instance()->setMusicVolume(options->getMusicVolume());
}

// The fire sound lets the player hear the new volume.
void OptionsScreen::effectVolumeChagned()
{
    Options::Instance()->setEffectVolume(
        static_cast<unsigned char>(effectSlider->getValue() & 0xff));
    Theme::Instance()->playSound(SND_FIREBULLET);
}

void OptionsScreen::mouseChanged()
{
    // The panel has no pointer check box whose state this would store.
}

void OptionsScreen::mouseSensitivityChanged()
{
    // The panel has no sensitivity slider whose value this would store.
}

void OptionsScreen::ok()
{
    WindowManager::Instance()->remove(this);
}

// The pointer goes off so that every handheld button, the stick and B included, gives its
// own key while the four keys are taken.
void OptionsScreen::assignKeys()
{
    GP2X_MouseOff();
    captureStep = 1;
    showPrompt(PROMPTS[captureStep]);
}

void OptionsScreen::showPrompt(const char* text)
{
    delete prompt;
    prompt = new MessageBox(videoSurface(), "%s", text);
}

// The left key is only stored by its setter; the right key's save, one key later, writes it.
void OptionsScreen::storeCapturedKey(const int key)
{
    Options* const options = Options::Instance();
    switch (captureStep) {
    case 1:
        options->setFireKey(key);
        fireKeyLabel->setLabelText(getKeyText(key));
        break;
    case 2:
        options->setSwapKey(key);
        swapKeyLabel->setLabelText(getKeyText(key));
        break;
    case 3:
        options->setCannonLeftKey(key);
        leftKeyLabel->setLabelText(getKeyText(key));
        break;
    default:
        options->setCannonRightKey(key);
        rightKeyLabel->setLabelText(getKeyText(key));
        break;
    }
}

bool OptionsScreen::keyPress(const SDLKey key, const SDLMod mod, const unsigned short unicode)
{
    if (captureStep == 0) {
        return Window::keyPress(key, mod, unicode);
    }
    // Play reads the held keys from the key-state array, which only the handheld's buttons
    // set: any other key (a desktop's f, the Help key, key code 0 of the media keys), once
    // stored, would leave a play key that nothing presses, so capture waits through it.
    if (!GP2X_KeyCanBeHeld(key)) {
        return true;
    }
    storeCapturedKey(key);
    if (captureStep < 4) {
        captureStep++;
        showPrompt(PROMPTS[captureStep]);
        return true;
    }
    captureStep = 0;
    delete prompt;
    prompt = nullptr;
    GP2X_MouseOn();
    return true;
}

void OptionsScreen::draw(SDL_Surface* target)
{
    Window::draw(target);
    if (prompt) {
        prompt->draw(target);
    }
}
