#ifndef QUENDREL_THEME_H
#define QUENDREL_THEME_H

#include <SDL/SDL.h>
#include <SDL/SDL_mixer.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include "frame/List.h"
#include "frame/Log.h"
#include "frame/Types.h"

class Font;

// One rotated copy of a theme graphic; the key is the angle in radians times 100,
// truncated, so angles a hundredth of a radian apart share one image.
struct RotatedGraphic {
    GfxRes res;
    int angleKey;
    SDL_Surface* rotated;
};

// The current theme: the files of its graphics, fonts, sounds and music tracks, each loaded
// on first use, plus the audio and the drawing operations that use them. The theme owns
// everything it hands out; nobody keeps a resource across a theme load.
class Theme {
public:
    static Theme* Instance();

    // The target of the drawing operations that take no surface.
    void initialise(SDL_Surface* surface);

    // Reads "PREFIX../themes/NAME/theme.xml"; a theme of the name already loaded is kept.
    void load(const char* prefix, const char* name);
    void loadGraphics(xmlDocPtr doc, xmlNodePtr root);
    void loadFonts(xmlDocPtr doc, xmlNodePtr root);
    void loadSounds(xmlDocPtr doc, xmlNodePtr root);
    void loadMusic(xmlDocPtr doc, xmlNodePtr root);
    void resetGraphics();
    void resetFonts();
    void resetSounds();

    // Never null: a resource that cannot be had ends the process.
    SDL_Surface* getGraphic(GfxRes res);
    Mix_Chunk* getSound(SndRes res);
    Font* getFont(FontRes res);
    // The image in the screen's format with its top-left colour see-through; the caller
    // owns it.
    SDL_Surface* loadTransparentBitmap(const char* path);

    void playSound(SndRes res);
    // Loops a music file; the file already playing is not restarted.
    void playMusic(const char* file);
    // Moves to the theme's next music track (wrapping) and plays it.
    void playThemeMusic();
    void stopMusic();
    // 0 (silent) to 128, for the music playing now; a track started later takes the
    // volume of the options.
    void setMusicVolume(int volume);
    void pauseSounds(bool pause);
    void pauseMusic(bool pause);
    // The music file last started ("" when none is playing).
    static const char* getPlayingFilename() { return playingFilename; }

    // Drawing primitives: colours are pixel values of the target's format; pixels off the
    // target are skipped.
    void drawLine(SDL_Surface* surface, Uint32 colour, int x1, int y1, int x2, int y2);
    void drawLine(SDL_Surface* surface, Uint32 colour, Point from, Point to);
    // Angles in radians, anticlockwise on the screen; drawn as one-degree chords.
    void drawArc(SDL_Surface* surface, Uint32 colour, Point centre, double angle1,
                 double angle2, double radius, Rotation rotation);
    void drawArc(SDL_Surface* surface, Uint32 colour, Point centre, Point start, Point end,
                 Rotation rotation);
    void drawCircle(SDL_Surface* surface, Uint32 colour, Point centre, int radius);
    void circlePoints(SDL_Surface* surface, Uint32 colour, int cx, int cy, int x, int y);
    void drawDisc(SDL_Surface* surface, Uint32 colour, Point centre, int radius);
    void drawRect(SDL_Surface* surface, Uint32 colour, Point a, Point b);
    void drawRect(SDL_Surface* surface, Uint32 colour, Rect rect);
    void vertGradient(SDL_Surface* surface, SDL_Rect area, SDL_Color top, SDL_Color bottom);

    // An empty surface (pixels not cleared) of the format, flags and colour key of another.
    SDL_Surface* newsurf_fromsurf(SDL_Surface* source, int width, int height);
    // A rotated copy (positive degrees turn anticlockwise); quarter turns are exact.
    // The caller owns the result; null on failure.
    SDL_Surface* rotate(SDL_Surface* source, float degrees);
    SDL_Surface* rotate90(SDL_Surface* source, int degrees);
    void rotate(SDL_Surface* source, SDL_Surface* target, Uint32 background, double sine,
                double cosine);
    // A rotation of a theme graphic kept for the life of the theme; null when the
    // rotation failed (the caller then draws nothing).
    SDL_Surface* getRotatedGraphic(GfxRes res, float angle, SDL_Surface* graphic);
    int getRotatedCacheCount() const { return rotatedCache.count; }

    // Draws a theme graphic on the drawing surface so that the point at (offsetX, offsetY)
    // percent of it lands on the position; the angle is in radians.
    void drawOffsetSurface(GfxRes res, Point position, float angle, int offsetX, int offsetY);
    void drawOffsetSurface(GfxRes res, Point position, float angle, Point offset);
    void drawSurface(GfxRes res, Point position, float angle);

    // Text is formatted once; the result is measured and drawn as it stands.
    void textSize(FontRes font, unsigned* width, unsigned* height, const char* format, ...)
        QUENDREL_PRINTF(5, 6);
    void drawText(FontRes font, Rect rect, VerticalAlign valign, HorizontalAlign halign,
                  const char* format, ...) QUENDREL_PRINTF(6, 7);
    void drawText(SDL_Surface* surface, FontRes font, Rect rect, VerticalAlign valign,
                  HorizontalAlign halign, const char* format, ...) QUENDREL_PRINTF(7, 8);

    static const int PATH_SIZE = 512;
    // Every music name the theme can give is a path, so the name holds as much.
    static const int MUSIC_NAME_SIZE = PATH_SIZE;
    static const int TEXT_SIZE = 1024;

private:
    Theme();
    Theme(const Theme&) = delete;
    Theme& operator=(const Theme&) = delete;

    bool buildResourcePath(const char* file, char* out);
    void freeRotatedCache();
    bool freePausedChannels();
    void startMusic(const char* file);

    static Theme* _instance;
    static char playingFilename[MUSIC_NAME_SIZE];

    char* themeName;
    char* pathPrefix;
    SDL_Surface* drawingSurface;
    SDL_Surface* graphics[GFX_COUNT];
    List<RotatedGraphic*> rotatedCache;
    char* graphicFiles[GFX_COUNT];
    Mix_Chunk* sounds[SND_COUNT];
    char* soundFiles[SND_COUNT];
    Mix_Music* music;
    List<char*> tracks;
    DListIterator<char*> currentTrack;
    List<Font*> loadedFonts;
    Font* fonts[FONT_COUNT];
    char* fontFiles[FONT_COUNT];
};

// Plays the theme's next track; nothing hooks it to the mixer, the music loops instead.
void musicFinished();

#endif
