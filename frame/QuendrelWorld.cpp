#include "frame/QuendrelWorld.h"

#include <SDL/SDL_image.h>
#include <SDL/SDL_mixer.h>

#include <cstdlib>
#include <ctime>

#include "frame/Clock.h"
#include "frame/GP2X.h"
#include "frame/General.h"
#include "frame/Handheld.h"
#include "frame/Log.h"
#include "frame/Theme.h"

SDL_Surface* screen = nullptr;
WindowManager* winman = WindowManager::Instance();

// The loop's own state: the pointer as last read and its button in the previous frame.
static int pointerX = 0;
static int pointerY = 0;
static bool wasDown = false;
static bool quit = false;
static ScreenMaker firstScreen = nullptr;
// Set when the last release of the pointer's button gave a key that changed the screen
// stack: the click that same release makes at the top of the next frame belongs to the
// screen that has gone, so it is not offered to the one that took over.
static bool clickSpent = false;

// Far beyond anything the game draws. A bitmap header of a few bytes can claim hundreds of
// millions of pixels, which the loader then hands back blank; converting and scanning
// them would hold the game for many seconds.
static const long MAX_IMAGE_PIXELS = 4096L * 4096L;

// The image loader can hand back a surface that contradicts itself: a bitmap header with
// a bit count above 255 gives a 1-bit format of 1 byte per pixel, without the palette such
// a format needs, and a height of -2^31 stays negative. Converting, measuring or reading
// such a surface would run off its pixels.
static bool isUsableImage(const SDL_Surface* image)
{
    const SDL_PixelFormat* const format = image->format;
    if (!format || image->w < 0 || image->h < 0) {
        return false;
    }
    if (static_cast<long>(image->w) * image->h > MAX_IMAGE_PIXELS) {
        return false;
    }
    const int bits = format->BitsPerPixel;
    const bool knownDepth = bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
    if (!knownDepth || format->BytesPerPixel != (bits + 7) / 8) {
        return false;
    }
    if (bits == 8 && !format->palette) {
        return false;
    }
    const bool empty = image->w <= 0 || image->h <= 0;
    return empty || (image->pixels && image->pitch >= image->w * format->BytesPerPixel);
}

SDL_Surface* DisplayFormat_IMG_Load(const char* path)
{
    SDL_Surface* const loaded = isRegularFile(path) ? IMG_Load(path) : nullptr;
    if (!loaded) {
        return nullptr;
    }
    if (!isUsableImage(loaded)) {
        SDL_FreeSurface(loaded);
        return nullptr;
    }
    SDL_Surface* const converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    return converted;
}

void startMediaLayer()
{
    srandom(static_cast<unsigned int>(std::time(nullptr)));
    srand(static_cast<unsigned int>(std::time(nullptr)));
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK) < 0) {
        Log::Instance()->die(1, SEVERITY_FATAL, "Couldn't initialize SDL: %s", SDL_GetError());
    }
    GP2X_JoystickOpen();
    static bool exitRegistered = false;
    if (!exitRegistered) {
        std::atexit(SDL_Quit);
        exitRegistered = true;
    }
    screen = SDL_SetVideoMode(320, 240, 16, 0);
    if (!screen) {
        Log::Instance()->die(2, SEVERITY_FATAL, "Couldn't set %d x %d x 16 video mode: %s", 320,
                             240, SDL_GetError());
    }
    if (Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 128) == -1) {
        Log::Instance()->die(2, SEVERITY_FATAL, "Mix_OpenAudio: [FAILED INITIALISE] %s",
                             SDL_GetError());
    }
    Mix_VolumeMusic(64);
    Mix_AllocateChannels(8);
    SDL_WM_SetCaption("Quendrel", nullptr);
}

void setFirstScreen(const ScreenMaker maker)
{
    firstScreen = maker;
}

void startUp()
{
    if (!firstScreen) {
        Log::Instance()->die(1, SEVERITY_FATAL,
                             "Start-up: no first screen was handed down (handDownScreens)");
    }
    startMediaLayer();
    Theme::Instance()->load("", "default");
    winman->push(firstScreen(screen));
    GP2X_MouseOn();
}

void resetFrameLoop()
{
    pointerX = 0;
    pointerY = 0;
    wasDown = false;
    quit = false;
    clickSpent = false;
}

static bool isPointerButton(const int button)
{
    return button == Handheld::BUTTON_X || button == Handheld::BUTTON_CLICK;
}

static void offerButton(const int button, const bool down)
{
    Handheld::recordButton(button, down);
    GP2X_SetKeyStates();
    if (down) {
        return;
    }
    const unsigned long changesBefore = winman->getChangeCount();
    winman->keyPress(GP2X_to_SDLK(button), KMOD_NONE, 0);
    if (isPointerButton(button)) {
        clickSpent = winman->getChangeCount() != changesBefore;
    }
}

// A key of the desktop keyboard that stands for a handheld button becomes that button.
static bool handleMappedKey(const SDL_KeyboardEvent& key, const bool down)
{
    if (!Handheld::isMappedKey(key.keysym.sym)) {
        return false;
    }
    Handheld::Transition transitions[2];
    const int count = Handheld::translateKey(key.keysym.sym, down, transitions);
    for (int i = 0; i < count; i++) {
        offerButton(transitions[i].button, transitions[i].down);
    }
    return true;
}

static void handleFocus(const SDL_ActiveEvent& active)
{
    if (active.state == SDL_APPMOUSEFOCUS) {
        return;
    }
    Log::Instance()->log("Paused: because of active event");
    winman->setActive(active.gain != 0);
    if (active.gain == 0) {
        Theme::Instance()->pauseSounds(true);
    }
}

void handleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_ACTIVEEVENT:
        handleFocus(event.active);
        break;
    case SDL_KEYDOWN:
        handleMappedKey(event.key, true);
        break;
    case SDL_KEYUP:
        if (handleMappedKey(event.key, false)) {
            break;
        }
        if (event.key.keysym.sym == SDLK_F11) {
            SDL_WM_ToggleFullScreen(SDL_GetVideoSurface());
        } else {
            winman->keyPress(event.key.keysym.sym, event.key.keysym.mod, 0);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        winman->mouseDown(event.button.x, event.button.y);
        break;
    case SDL_JOYBUTTONDOWN:
        offerButton(event.jbutton.button, true);
        break;
    case SDL_JOYBUTTONUP:
        offerButton(event.jbutton.button, false);
        break;
    case SDL_QUIT:
        quit = true;
        break;
    default:
        break;
    }
}

// A click is made on the release edge of the pointer's button, once. The release was
// handled in the previous frame's events, so a key it gave has been seen by now.
static void offerPointerClick()
{
    const short buttons = GP2X_GetMouseState(&pointerX, &pointerY);
    if (buttons & 1) {
        wasDown = true;
    } else if (wasDown) {
        if (!clickSpent) {
            winman->mouseDown(pointerX, pointerY);
        }
        wasDown = false;
    }
    clickSpent = false;
}

bool runFrame()
{
    offerPointerClick();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handleEvent(event);
    }
    winman->processFrame(screen);
    SDL_Flip(screen);
    return quit;
}

void lockFrameRate()
{
    static Uint32 startTime = 0;
    while (getTicks() - startTime <= 32) {
    }
    startTime = getTicks();
}

void gameCleanup()
{
    Mix_HaltMusic();
    Mix_CloseAudio();
    winman->clear();
}

int quendrelMain()
{
    startUp();
    bool done = false;
    while (!done) {
        done = runFrame();
        lockFrameRate();
    }
    gameCleanup();
    return 0;
}
