#include <SDL/SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame/Log.h"
#include "frame/QuendrelWorld.h"
#include "frame/Theme.h"
#include "frame/Types.h"
#include "fuzz/FuzzEntries.h"
#include "tests/support/ScratchFolder.h"

#ifdef QUENDREL_FUZZING
#include "fuzz/FuzzDeath.h"
#endif

static std::string treeRoot;

const char* fuzzTreeRoot()
{
    return treeRoot.c_str();
}

static void removeFuzzTree()
{
    removeTree(treeRoot);
}

static void makeFolder(const std::string& relative)
{
    const std::string path = treeRoot + "/" + relative;
    if (mkdir(path.c_str(), 0755) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

static void writeText(const std::string& relative, const std::string& text)
{
    const std::string path = treeRoot + "/" + relative;
    FILE* const file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        std::perror(path.c_str());
        std::abort();
    }
    std::fclose(file);
}

static void saveBitmap(SDL_Surface* image, const std::string& relative)
{
    const std::string path = treeRoot + "/" + relative;
    if (!image || SDL_SaveBMP(image, path.c_str()) != 0) {
        std::fprintf(stderr, "cannot make %s\n", path.c_str());
        std::abort();
    }
    SDL_FreeSurface(image);
}

static SDL_Surface* whiteImage(const int width, const int height)
{
    SDL_Surface* const image =
        SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 24, 0xff0000, 0xff00, 0xff, 0);
    if (image) {
        SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 255, 255, 255));
    }
    return image;
}

// A bubble-sized picture on a white (see-through) ground.
static void makeGraphic(const std::string& relative, const Uint8 shade)
{
    SDL_Surface* const image = whiteImage(13, 13);
    SDL_Rect inner = {1, 1, 11, 11};
    SDL_FillRect(image, &inner, SDL_MapRGB(image->format, shade, 40, 255 - shade));
    saveBitmap(image, relative);
}

// Every glyph a black run one to three columns wide, runs split by white columns.
static void makeFont(const std::string& relative)
{
    int width = 1;
    for (int n = 0; n < 94; n++) {
        width += 1 + n % 3 + 1;
    }
    SDL_Surface* const image = whiteImage(width, 7);
    int x = 1;
    for (int n = 0; n < 94; n++) {
        SDL_Rect glyph = {static_cast<Sint16>(x), 0, static_cast<Uint16>(1 + n % 3), 7};
        SDL_FillRect(image, &glyph, SDL_MapRGB(image->format, 0, 0, 0));
        x += glyph.w + 1;
    }
    saveBitmap(image, relative);
}

static void putLittleEndian(std::string& out, const unsigned value, const int bytes)
{
    for (int i = 0; i < bytes; i++) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

// A short mono 16-bit click at 22050 Hz.
static void makeSound(const std::string& relative)
{
    const unsigned frames = 256;
    std::string wav = "RIFF";
    putLittleEndian(wav, 36 + frames * 2, 4);
    wav += "WAVEfmt ";
    putLittleEndian(wav, 16, 4);
    putLittleEndian(wav, 1, 2);
    putLittleEndian(wav, 1, 2);
    putLittleEndian(wav, 22050, 4);
    putLittleEndian(wav, 44100, 4);
    putLittleEndian(wav, 2, 2);
    putLittleEndian(wav, 16, 2);
    wav += "data";
    putLittleEndian(wav, frames * 2, 4);
    for (unsigned i = 0; i < frames; i++) {
        putLittleEndian(wav, (i / 16) % 2 ? 0x2000 : 0xe000, 2);
    }
    writeText(relative, wav);
}

static const char* const GRAPHIC_IDS[GFX_COUNT] = {
    "GFX_BUBBLE_RED",  "GFX_BUBBLE_ORANGE",     "GFX_BUBBLE_GREEN", "GFX_BUBBLE_BLUE",
    "GFX_BUBBLE_YELLOW", "GFX_BUBBLE_BOMB", "GFX_BUBBLE_COLOURBOMB", "GFX_BUBBLE_SPEED",
    "GFX_CANNON", "GFX_BACKGROUND", "GFX_HUD"};
static const char* const FONT_IDS[FONT_COUNT] = {
    "FONT_DEFAULT_LARGE", "FONT_DEFAULT", "FONT_DEFAULT_SMALL", "FONT_SCORE",
    "FONT_MENU",          "FONT_BUTTON",  "FONT_DIALOG"};
static const char* const SOUND_IDS[SND_COUNT] = {
    "SND_FIREBULLET", "SND_CANNONMOVE", "SND_CANNONRELOAD", "SND_REMOVEDGROUP", "SND_GAMEOVER",
    "SND_GAMEWON",    "SND_BOMB",       "SND_COLOURBOMB",   "SND_CLICK"};

// "default": every graphic, font and sound, and one music track; "clean": a theme that
// names nothing, loaded to drop whatever a fuzzed theme left behind.
static void makeThemes()
{
    makeFolder("themes/default");
    std::string xml = "<theme>\n<graphics>\n";
    for (int i = 0; i < GFX_COUNT; i++) {
        const std::string file = "g" + std::to_string(i) + ".bmp";
        makeGraphic("themes/default/" + file, static_cast<Uint8>(20 * i));
        xml += std::string("<graphic id=\"") + GRAPHIC_IDS[i] + "\" src=\"" + file + "\"/>\n";
    }
    xml += "</graphics>\n<fonts>\n";
    makeFont("themes/default/font.bmp");
    for (int i = 0; i < FONT_COUNT; i++) {
        xml += std::string("<font id=\"") + FONT_IDS[i] + "\" src=\"font.bmp\"/>\n";
    }
    xml += "</fonts>\n<sounds>\n";
    makeSound("themes/default/click.wav");
    for (int i = 0; i < SND_COUNT; i++) {
        xml += std::string("<sound id=\"") + SOUND_IDS[i] + "\" src=\"click.wav\"/>\n";
    }
    makeSound("themes/default/music.wav");
    xml += "</sounds>\n<music>\n<track src=\"music.wav\"/>\n</music>\n</theme>\n";
    writeText("themes/default/theme.xml", xml);
    makeFolder("themes/clean");
    writeText("themes/clean/theme.xml", "<theme/>\n");
    makeFolder("themes/fuzz");
}

// The faces of the level editor's buttons, which it loads when it is made.
static void makeEditorFaces()
{
    makeFolder("gfx/leveleditor");
    const char* const faces[] = {
        "load", "save", "quit", "line", "line-a", "arc", "arc-a", "spiral", "spiral-a",
        "removetracksection", "previoustracksection", "nexttracksection", "newtrack",
        "removetrack", "previoustrack", "nexttrack", "trainprops", "cannonprops", "gridprops"};
    Uint8 shade = 0;
    for (const char* face : faces) {
        makeGraphic(std::string("gfx/leveleditor/") + face + ".png", shade);
        shade = static_cast<Uint8>(shade + 13);
    }
}

// The level every game file of the seeds names: one cannon, one short track.
static void makeLevels()
{
    writeText("levels/one.xml",
              "<level>\n<cannons>\n<cannon pos=\"160,214\" bulletreloadtime=\"500\" "
              "bulletspeed=\"8\">\n<bullets random=\"1\" colour-num=\"3\"/>\n</cannon>\n"
              "</cannons>\n<trainstations>\n<train speed=\"0.5\">\n"
              "<track colour=\"#A8BCF0\">\n<line startpos=\"24,204\" endpos=\"24,54\"/>\n"
              "<arc startpos=\"24,54\" endpos=\"58,20\" centre=\"58,54\" "
              "rotation=\"clockwise\"/>\n</track>\n"
              "<carriages random=\"1\" colour-num=\"3\" carriage-num=\"20\"/>\n</train>\n"
              "</trainstations>\n</level>\n");
}

void setUpFuzzing()
{
    if (!treeRoot.empty()) {
        return;
    }
#ifdef QUENDREL_FUZZING
    trackXmlMemory();
#endif
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // In the folder of the build (or TMPDIR), which the next run that takes the build's turn
    // empties of what no live process holds: a target that crashed or was killed leaves its
    // tree nowhere else. An abort here would only have libFuzzer write a crash of an input
    // that was never read.
    std::string failure;
    const std::string root = heldFolder(scratchParent(), "quendrel-fuzz", &failure);
    if (root.empty()) {
        endForLackOfFolder(failure);
    }
    treeRoot = root;
    std::atexit(removeFuzzTree);
    for (const char* folder : {"work", "gfx", "snd", "themes", "levels"}) {
        makeFolder(folder);
    }
    if (chdir((treeRoot + "/work").c_str()) != 0) {
        std::abort();
    }
    Log::Instance()->restartRun();
    startMediaLayer();
    makeThemes();
    makeEditorFaces();
    makeLevels();
    // The first theme read also sets up the XML library's own lasting state.
    Theme::Instance()->initialise(screen);
    Theme::Instance()->load("", "default");
}
