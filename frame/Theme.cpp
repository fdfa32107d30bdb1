/*
 * Reads a theme description file into fixed tables of file paths, one slot per graphic, font and
 * sound id, and loads each resource only when it is first asked for, caching it until the next
 * theme load. load builds the theme file's path, then loadGraphics, loadFonts, loadSounds and
 * loadMusic each clear their old state and read their own list from the same parsed document,
 * which is freed afterwards. The audio side keeps one music stream plus a static record of the
 * file playing, so the same file is not restarted, and playThemeMusic steps through the track
 * list. A resource that cannot be found or loaded goes to Log's die; text drawing formats into a
 * fixed buffer and hands it to a font.
 */
#include "frame/Theme.h"

#include <libxml/xpath.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/Font.h"
#include "frame/General.h"
#include "frame/Options.h"

// Created by the first Instance call.
Theme* Theme::_instance = nullptr;
// Static so that getPlayingFilename can be static; empty means nothing has been started since the
// last stopMusic.
char Theme::playingFilename[Theme::MUSIC_NAME_SIZE] = "";

Theme* Theme::Instance()
{
    if (!_instance) {
        _instance = new Theme();
    }
    return _instance;
}

// Every table slot starts null so that the reset functions can release every slot without first
// checking whether it was loaded.
Theme::Theme()
    : themeName(nullptr), pathPrefix(nullptr), drawingSurface(nullptr), music(nullptr),
      currentTrack(&tracks)
{
    for (int i = 0; i < GFX_COUNT; i++) {
        graphics[i] = nullptr;
        graphicFiles[i] = nullptr;
    }
    for (int i = 0; i < SND_COUNT; i++) {
        sounds[i] = nullptr;
        soundFiles[i] = nullptr;
    }
    for (int i = 0; i < FONT_COUNT; i++) {
        fonts[i] = nullptr;
        fontFiles[i] = nullptr;
    }
}

void Theme::initialise(SDL_Surface* surface)
{
    drawingSurface = surface;
}

// The field must be null or memory that std::free accepts; the old copy is freed before the new
// one takes its place.
static void replaceString(char*& field, const char* value)
{
    std::free(field);
    field = duplicateString(value);
}

static void releaseString(char*& field)
{
    std::free(field);
    field = nullptr;
}

// Paths must fit the fixed path buffers; one that would not is refused rather than cut
// short, so that no other file is ever opened in its place.
static bool pathFits(const int written, char* out, const char* prefix, const char* name)
{
    // snprintf returns the length it wanted, so a negative result (an encoding error) and one of
    // PATH_SIZE or more (cut short) are both refused. For example, with a PATH_SIZE of 512, a
    // 600-character path returns 600, and out is emptied.
    if (written >= 0 && written < Theme::PATH_SIZE) {
        return true;
    }
    out[0] = '\0';
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                         "Theme: path too long for %s%s (at most %d characters)", prefix, name,
                         Theme::PATH_SIZE - 1);
    return false;
}

static bool buildThemeFilePath(const char* prefix, const char* name, char* out)
{
    // With prefix "bin/" and name "dark", this gives "bin/../themes/dark/theme.xml".
    const int written =
        std::snprintf(out, Theme::PATH_SIZE, "%s../themes/%s/theme.xml", prefix, name);
    return pathFits(written, out, prefix, name);
}

bool Theme::buildResourcePath(const char* file, char* out)
{
    // Uses the stored prefix and theme name, so it gives the right folder only after load has set
    // them. On failure the warning names the prefix and theme, not the file.
    const int written = std::snprintf(out, PATH_SIZE, "%s../themes/%s/%s", pathPrefix, themeName,
                                      file);
    return pathFits(written, out, pathPrefix, themeName);
}

void Theme::load(const char* prefix, const char* name)
{
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_INFO, "Theme::load");
    // A null prefix or name is treated as empty.
    prefix = prefix ? prefix : "";
    name = name ? name : "";
    // Only the name is compared, so a call with the same name and another prefix keeps the loaded
    // theme.
    if (themeName && std::strcmp(themeName, name) == 0) {
        return;
    }
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_INFO, "Theme::loading new theme");
    // Stored before the file is read, because the loaders below build their paths from these
    // fields.
    replaceString(themeName, name);
    replaceString(pathPrefix, prefix);

    char path[PATH_SIZE];
    const bool fits = buildThemeFilePath(prefix, name, path);
    const xmlDocPtr doc = fits ? loadXMLDocument(path) : nullptr;
    // Null both when the path did not fit and when the document could not be loaded.
    if (!doc) {
        Log::Instance()->die(1, SEVERITY_ERROR, "Theme load failed loading file %s%s", prefix,
                             name);
    }
    if (!checkRootNode(doc, "theme")) {
        Log::Instance()->die(1, SEVERITY_ERROR,
                             "Theme load failed loading file %s%s [root node not theme]", prefix,
                             name);
    }
    const xmlNodePtr root = xmlDocGetRootElement(doc);
    // Each loader resets its own tables before reading, so a resource the new theme does not list
    // has no file left from the old one.
    loadGraphics(doc, root);
    loadFonts(doc, root);
    loadSounds(doc, root);
    loadMusic(doc, root);
    // The loaders copied every path they kept, so nothing refers to the document after this.
    xmlFreeDoc(doc);
}

// An attribute that is absent or empty counts as missing: null. Freed with xmlFree.
static xmlChar* readAttribute(const xmlNodePtr node, const char* name)
{
    xmlChar* const value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    // An empty value is freed here, and callers treat it the same as an absent attribute.
    if (value && value[0] == '\0') {
        xmlFree(value);
        return nullptr;
    }
    return value;
}

static const char* text(const xmlChar* value)
{
    return reinterpret_cast<const char*>(value);
}

// One of the theme file's resource lists: where it is, how its names map and the
// messages of its missing attributes.
struct ResourceList {
    const char* xpath;
    int (*map)(const char* name);
    const char* missingId;
    const char* missingSrc;
};

static const ResourceList GRAPHIC_LIST = {
    "graphics/graphic", [](const char* name) { return static_cast<int>(mapGfxResourceID(name)); },
    "Theme: Graphic ResourceID not found", "Theme: Graphic ResourceFilename not found"};
static const ResourceList FONT_LIST = {
    "fonts/font", [](const char* name) { return static_cast<int>(mapFontResourceID(name)); },
    "Theme: Font ResourceID not found", "Theme: Font ResourceFilename not found"};
static const ResourceList SOUND_LIST = {
    "sounds/sound", [](const char* name) { return static_cast<int>(mapSndResourceID(name)); },
    "Theme: Sound ResourceID not found", "Theme: Sound ResourceFilename not found"};

// Calls visit for every element the expression finds below root, in document order.
template <class Visit>
static void forEachElement(const xmlDocPtr doc, const xmlNodePtr root, const char* xpath,
                           Visit visit)
{
    // A null result means the search found nothing usable, and no element is visited.
    const xmlXPathObjectPtr found = searchDocXpath(doc, root, xpath);
    if (!found) {
        return;
    }
    const xmlNodeSetPtr nodes = found->nodesetval;
    // A result with no node set counts as zero matches.
    const int count = nodes ? nodes->nodeNr : 0;
    for (int i = 0; i < count; i++) {
        if (nodes->nodeTab[i]->type == XML_ELEMENT_NODE) {
            visit(nodes->nodeTab[i]);
        }
    }
    // Freed after all visits, so visit must not keep the node pointers it was given.
    xmlXPathFreeObject(found);
}

// Records the file of every entry of one list; nothing is loaded yet.
template <class BuildPath>
static void readResourceList(const xmlDocPtr doc, const xmlNodePtr root,
                             const ResourceList& list, char** files, BuildPath buildPath)
{
    forEachElement(doc, root, list.xpath, [&](const xmlNodePtr node) {
        // A missing id or src ends the process through die, as the list's messages say.
        xmlChar* const id = readAttribute(node, "id");
        if (!id) {
            Log::Instance()->die(1, SEVERITY_ERROR, "%s", list.missingId);
        }
        const int res = list.map(text(id));
        xmlFree(id);
        xmlChar* const src = readAttribute(node, "src");
        if (!src) {
            Log::Instance()->die(1, SEVERITY_ERROR, "%s", list.missingSrc);
        }
        char path[Theme::PATH_SIZE];
        if (buildPath(text(src), path)) {
            // A second entry with the same id replaces the file recorded by the first.
            replaceString(files[res], path);
        } else {
            // A path too long leaves the slot empty, so asking for that resource later reports
            // that it has no filename.
            releaseString(files[res]);
        }
        xmlFree(src);
    });
}

void Theme::loadGraphics(const xmlDocPtr doc, const xmlNodePtr root)
{
    // Also drops the rotated copies, since they were made from the old graphics.
    resetGraphics();
    readResourceList(doc, root, GRAPHIC_LIST, graphicFiles,
                     [this](const char* src, char* out) { return buildResourcePath(src, out); });
}

void Theme::loadFonts(const xmlDocPtr doc, const xmlNodePtr root)
{
    resetFonts();
    readResourceList(doc, root, FONT_LIST, fontFiles,
                     [this](const char* src, char* out) { return buildResourcePath(src, out); });
}

void Theme::loadSounds(const xmlDocPtr doc, const xmlNodePtr root)
{
    resetSounds();
    readResourceList(doc, root, SOUND_LIST, soundFiles,
                     [this](const char* src, char* out) { return buildResourcePath(src, out); });
}

void Theme::loadMusic(const xmlDocPtr doc, const xmlNodePtr root)
{
    // Each track's string is freed before its node is removed.
    while (tracks.head) {
        std::free(tracks.head->data);
        tracks.removeHead();
    }
    forEachElement(doc, root, "music/track", [this](const xmlNodePtr node) {
        xmlChar* const src = readAttribute(node, "src");
        // Unlike the other lists, a track without src is skipped rather than fatal, and only files
        // that exist are added.
        if (!src) {
            return;
        }
        char path[PATH_SIZE];
        if (buildResourcePath(text(src), path) && fileExist(path)) {
            Log::Instance()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "found music %s", path);
            tracks.append(duplicateString(path));
        }
        xmlFree(src);
    });
    // Rebuilt because the list it walked was emptied and refilled.
    currentTrack = DListIterator<char*>(&tracks);
    currentTrack.toFirst();
}

void Theme::freeRotatedCache()
{
    while (rotatedCache.head) {
        // Each entry owns its rotated surface; the surface is freed first, then the entry, then
        // its node.
        RotatedGraphic* const entry = rotatedCache.head->data;
        SDL_FreeSurface(entry->rotated);
        delete entry;
        rotatedCache.removeHead();
    }
}

void Theme::resetGraphics()
{
    freeRotatedCache();
    for (int i = 0; i < GFX_COUNT; i++) {
        SDL_FreeSurface(graphics[i]);
        graphics[i] = nullptr;
        releaseString(graphicFiles[i]);
    }
}

void Theme::resetFonts()
{
    // Fonts are owned through loadedFonts only; several ids may share one Font, so the per-id
    // table is just cleared.
    while (loadedFonts.head) {
        delete loadedFonts.head->data;
        loadedFonts.removeHead();
    }
    for (int i = 0; i < FONT_COUNT; i++) {
        fonts[i] = nullptr;
        releaseString(fontFiles[i]);
    }
}

void Theme::resetSounds()
{
    for (int i = 0; i < SND_COUNT; i++) {
        // Only loaded chunks are freed; every file slot is released whether or not it was loaded.
        if (sounds[i]) {
            Mix_FreeChunk(sounds[i]);
            sounds[i] = nullptr;
        }
        releaseString(soundFiles[i]);
    }
}

// Identifiers come from code, but a bad one must not index past the tables.
static bool inRange(const int value, const int count)
{
    return value >= 0 && value < count;
}

SDL_Surface* Theme::getGraphic(const GfxRes res)
{
    const bool valid = inRange(res, GFX_COUNT);
    // A cached image is returned without touching the file table.
    if (valid && graphics[res]) {
        return graphics[res];
    }
    // The range check comes first, so graphicFiles is never indexed with a bad id.
    if (!valid || !graphicFiles[res]) {
        Log::Instance()->die(1, SEVERITY_FATAL, "Theme::getGraphic no filename found for resouce %d",
                             static_cast<int>(res));
    }
    const char* const file = graphicFiles[res];
    // The background gets no colour key; every other graphic takes the top-left pixel as its
    // see-through colour.
    SDL_Surface* const image =
        res == GFX_BACKGROUND ? DisplayFormat_IMG_Load(file) : loadTransparentBitmap(file);
    if (!image) {
        // Logs the file at debug level before die reports the failure.
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "Theme::getGraphic file %s", file);
        Log::Instance()->die(1, SEVERITY_FATAL, "Theme::getGraphic unable to load file %s", file);
    }
    graphics[res] = image;
    return image;
}

SDL_Surface* Theme::loadTransparentBitmap(const char* path)
{
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "Theme::loadTransparentBitmap file %s",
                         path ? path : "");
    SDL_Surface* const image = path ? DisplayFormat_IMG_Load(path) : nullptr;
    if (!image) {
        Log::Instance()->die(1, SEVERITY_FATAL, "Theme::loadTransparentBitmap unable to load file %s",
                             path ? path : "");
    }
    bool keyed = false;
    // The surface is locked only to read the key pixel. An empty image or a failed lock leaves it
    // without a key, and only a warning follows.
    if (image->w > 0 && image->h > 0 && SDL_LockSurface(image) == 0) {
        const Uint32 key = getPixel(image, 0, 0);
        SDL_UnlockSurface(image);
        // Run-length coded, the blits of every frame skip the transparent runs; only a
        // rotation reads the pixels again, and it locks the image first.
        keyed = SDL_SetColorKey(image, SDL_SRCCOLORKEY | SDL_RLEACCEL, key) == 0;
    }
    if (!keyed) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "Theme::loadTransparentBitmap Unable to set transparency on file %s",
                             path);
    }
    return image;
}

// The mixer's reason for the call just made; the error is cleared before each load, so a
// line never gives the reason of an earlier failure (a full mixer's "No free channels").
static const char* mediaLayerError()
{
    // Falls back to a fixed text when the mixer set no message.
    const char* const error = SDL_GetError();
    return error && error[0] ? error : "the mixer gave no reason";
}

Mix_Chunk* Theme::getSound(const SndRes res)
{
    const bool valid = inRange(res, SND_COUNT);
    if (valid && sounds[res]) {
        return sounds[res];
    }
    if (!valid || !soundFiles[res]) {
        Log::Instance()->die(1, SEVERITY_FATAL, "Theme::getSound no filename found for resouce %d",
                             static_cast<int>(res));
    }
    const char* const file = soundFiles[res];
    // A file problem found before opening is reported instead of the mixer's message.
    const char* const problem = regularFileProblem(file);
    SDL_ClearError();
    SDL_RWops* const stream = problem ? nullptr : SDL_RWFromFile(file, "rb");
    // The second argument hands the stream to the mixer, which closes it whether or not the load
    // succeeds.
    Mix_Chunk* const chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
    if (!chunk) {
        Log::Instance()->die(1, SEVERITY_FATAL,
                             "Theme::getSound Mix_LoadWAV FAILED Loading (%s) Error %s", file,
                             problem ? problem : mediaLayerError());
    }
    sounds[res] = chunk;
    return chunk;
}

Font* Theme::getFont(const FontRes res)
{
    const bool valid = inRange(res, FONT_COUNT);
    if (valid && fonts[res]) {
        return fonts[res];
    }
    if (!valid || !fontFiles[res]) {
        Log::Instance()->die(1, SEVERITY_FATAL, "Theme::getFont no filename found for resouce");
    }
    Font* shared = nullptr;
    // Fonts are shared by file path: two ids whose entries name the same file get one Font, found
    // by comparing fontName with the path.
    for (DListIterator<Font*> it(&loadedFonts, loadedFonts.head); it.isValid(); it.next()) {
        if (std::strcmp(it.current()->fontName(), fontFiles[res]) == 0) {
            shared = it.current();
            break;
        }
    }
    if (!shared) {
        shared = new Font(fontFiles[res]);
        loadedFonts.append(shared);
    }
    fonts[res] = shared;
    return shared;
}

// A channel paused when the focus was lost is never resumed, yet the mixer counts it as
// busy: halting such channels gives them back to new effects.
bool Theme::freePausedChannels()
{
    bool freed = false;
    // An argument of -1 asks for the channel count without changing it.
    const int channels = Mix_AllocateChannels(-1);
    for (int i = 0; i < channels; i++) {
        if (Mix_Playing(i) && Mix_Paused(i)) {
            Mix_HaltChannel(i);
            freed = true;
        }
    }
    return freed;
}

void Theme::playSound(const SndRes res)
{
    if (!Options::Instance()->getSoundEnabled()) {
        return;
    }
    Mix_Chunk* const chunk = getSound(res);
    Mix_VolumeChunk(chunk, Options::Instance()->getEffectVolume());
    // Channel -1 takes the first free channel, 0 plays the chunk once, and -1 sets no time limit.
    if (Mix_PlayChannelTimed(-1, chunk, 0, -1) != -1) {
        return;
    }
    // Tries a second time only when halting paused channels freed at least one channel.
    if (freePausedChannels() && Mix_PlayChannelTimed(-1, chunk, 0, -1) != -1) {
        return;
    }
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_INFO,
                         "Problem playing sound for resource %d (mixer probablly full)",
                         static_cast<int>(res));
}

void Theme::playMusic(const char* file)
{
    if (!Options::Instance()->getSoundEnabled()) {
        return;
    }
    file = file ? file : "";
    // Compares with the stored name. Names that do not fit are refused below, so the stored name
    // is always complete.
    if (std::strncmp(file, playingFilename, MUSIC_NAME_SIZE - 1) == 0) {
        return;
    }
    if (std::strlen(file) >= static_cast<size_t>(MUSIC_NAME_SIZE)) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "Theme::playMusic name too long (at most %d characters): %s",
                             MUSIC_NAME_SIZE - 1, file);
        return;
    }
    // The name is recorded only after startMusic returns, and a failed start goes to die instead.
    startMusic(file);
    std::snprintf(playingFilename, sizeof(playingFilename), "%s", file);
}

void Theme::startMusic(const char* file)
{
    // The previous stream is halted and freed before the new file is loaded, so only one is ever
    // held.
    if (music) {
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        music = nullptr;
    }
    const char* const problem = regularFileProblem(file);
    SDL_ClearError();
    music = problem ? nullptr : Mix_LoadMUS(file);
    if (!music) {
        Log::Instance()->die(2, SEVERITY_FATAL, "Mix_LoadMUS: [FAILED LOAD %s] %s", file,
                             problem ? problem : mediaLayerError());
    }
    // Each start takes the volume from the options, replacing any volume set directly since the
    // last start.
    setMusicVolume(Options::Instance()->getMusicVolume());
    SDL_ClearError();
    // A loop count of -1 repeats the music until it is halted.
    if (Mix_PlayMusic(music, -1) == -1) {
        Log::Instance()->die(2, SEVERITY_FATAL, "Mix_PlayMusic: [FAILED LOAD] %s",
                             mediaLayerError());
    }
}

void Theme::setMusicVolume(const int volume)
{
    Mix_VolumeMusic(volume);
}

void Theme::playThemeMusic()
{
    if (tracks.count == 0) {
        return;
    }
    // Wraps at the end. With tracks A, B and C and the iterator on C (the tail), it moves to A. An
    // invalid iterator also restarts at the first track.
    if (!currentTrack.isValid() || currentTrack.node == tracks.tail) {
        currentTrack.toFirst();
    } else {
        currentTrack.next();
    }
    playMusic(currentTrack.current());
}

// The name is forgotten too, so that the same file started again is heard again.
void Theme::stopMusic()
{
    if (music) {
        Mix_HaltMusic();
        Mix_FreeMusic(music);
        music = nullptr;
    }
    playingFilename[0] = '\0';
}

void Theme::pauseSounds(const bool pause)
{
    if (pause) {
        Mix_Pause(-1);
    } else {
        Mix_Resume(-1);
    }
}

void Theme::pauseMusic(const bool pause)
{
    if (pause) {
        Mix_PauseMusic();
    } else {
        Mix_ResumeMusic();
    }
}

void musicFinished()
{
    // Forwards to playThemeMusic, which moves to the next track and plays it.
    Theme::Instance()->playThemeMusic();
}

static void formatText(char* out, const char* format, va_list args) QUENDREL_PRINTF(2, 0);

static void formatText(char* out, const char* format, va_list args)
{
    // A null format or an encoding error gives empty text; longer output is cut at TEXT_SIZE - 1
    // characters.
    if (!format || std::vsnprintf(out, Theme::TEXT_SIZE, format, args) < 0) {
        out[0] = '\0';
    }
}

void Theme::textSize(const FontRes font, unsigned* width, unsigned* height, const char* format,
                     ...)
{
    char buffer[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    formatText(buffer, format, args);
    va_end(args);
    Font* const f = getFont(font);
    // Either output pointer may be null, and only the sizes asked for are written.
    if (width) {
        *width = static_cast<unsigned>(f->textWidth(buffer));
    }
    if (height) {
        *height = static_cast<unsigned>(f->height());
    }
}

void Theme::drawText(const FontRes font, const Rect rect, const VerticalAlign valign,
                     const HorizontalAlign halign, const char* format, ...)
{
    char buffer[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    formatText(buffer, format, args);
    va_end(args);
    // Draws on the surface given to initialise.
    getFont(font)->drawText(drawingSurface, rect, valign, halign, buffer);
}

void Theme::drawText(SDL_Surface* surface, const FontRes font, const Rect rect,
                     const VerticalAlign valign, const HorizontalAlign halign,
                     const char* format, ...)
{
    char buffer[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    formatText(buffer, format, args);
    va_end(args);
    getFont(font)->drawText(surface, rect, valign, halign, buffer);
}
