/*
 * Holds what the track section kinds share: the two ends, the reading and writing of their XML
 * attributes, geometry helpers and one cached drawing surface. Reading goes through readEnds and
 * readCurve, which check the element name and then each required attribute in turn, stopping at
 * the first failure. A drawing is made by makeCachedSurface or makeCurveSurface filled with a
 * transparent key, keyed by keyCachedSurface and copied each frame by copyCachedSurface.
 * dropCachedSurface frees it whenever the geometry changes and on destruction, and drawingRefused
 * keeps a failed surface from being tried every frame until the next drop.
 */
#include "world/TrackSection.h"

#include <cmath>

#include "frame/General.h"
#include "frame/Log.h"
#include "frame/Theme.h"
#include "world/LevelFile.h"

TrackSection::TrackSection(const TrackSectionType type, const Point start, const Point end)
    : startPosition(start), endPosition(end), cachedSurface(nullptr), destRect(), srcRect(),
      sectionType(type), colour(DEFAULT_COLOUR), drawnKey(0),
      drawingRefused(false)
{
    destRect.x = 0;
    destRect.y = 0;
    destRect.w = 0;
    destRect.h = 0;
    // srcRect starts as the same empty rectangle; only curves set it.
    srcRect = destRect;
}

TrackSection::~TrackSection()
{
    dropCachedSurface();
}

void TrackSection::load(const char*, const char*) {}

void TrackSection::load(xmlDocPtr, xmlNodePtr) {}

bool TrackSection::read(xmlDocPtr, xmlNodePtr, ReadFailure*)
{
    return true;
}

void TrackSection::readOrDie(const xmlDocPtr doc, const xmlNodePtr node)
{
    ReadFailure failure;
    // read is virtual, so this runs the subclass's reader; only on failure is the collected
    // message handed to die.
    if (!read(doc, node, &failure)) {
        failure.die();
    }
}

bool TrackSection::withinCoordinates(const Point p)
{
    const float limit = LevelFile::MAX_COORDINATE;
    // A NaN coordinate fails too, since every comparison with it is false.
    return std::fabs(p.x) <= limit && std::fabs(p.y) <= limit;
}

bool TrackSection::drawable() const
{
    return drawingSide() <= static_cast<double>(MAX_SURFACE_SIDE)
           && withinCoordinates(startPosition) && withinCoordinates(endPosition);
}

void TrackSection::save(const char*, const char*) {}

void TrackSection::save(xmlDocPtr, xmlNodePtr) {}

void TrackSection::setStartPosition(const Point p)
{
    // The base setters leave the cached drawing alone; line and arc override them to drop it and
    // derive their fields again.
    startPosition = p;
}

void TrackSection::setEndPosition(const Point p)
{
    endPosition = p;
}

bool TrackSection::checkElement(const xmlNodePtr node, const char* element, const char* label,
                                ReadFailure* failure)
{
    if (!LevelFile::isElement(node, element)) {
        return failure->fail("%s: node trying to load is not %s but %s", label, element,
                             LevelFile::nodeName(node));
    }
    return true;
}

bool TrackSection::readRequiredPoint(const xmlNodePtr node, const char* attribute,
                                     const char* what, const char* label, Point* out,
                                     ReadFailure* failure)
{
    const LevelFile::ValueResult result = LevelFile::readPoint(node, attribute, out);
    // An attribute that is present but not finite or too large is logged with its raw text, then
    // reported like a missing one.
    if (result == LevelFile::VALUE_INVALID) {
        const LevelFile::AttributeText text(node, attribute);
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                             "%s: %s [%s] is not finite or lies beyond %.0f", label, attribute,
                             text.text(), static_cast<double>(LevelFile::MAX_COORDINATE));
    }
    if (result == LevelFile::VALUE_MISSING || result == LevelFile::VALUE_INVALID) {
        return failure->fail("%s: %s position not found", label, what);
    }
    return true;
}

bool TrackSection::readRequiredRotation(const xmlNodePtr node, const char* label,
                                        Rotation* out, ReadFailure* failure)
{
    // Parsed into a local, so out is written only when the word is present and valid.
    Rotation rotation = ROTATION_CLOCKWISE;
    const LevelFile::AttributeText word(node, "rotation");
    if (word.missing()) {
        return failure->fail("%s: Rotation not found", label);
    }
    if (LevelFile::parseRotation(word.text(), &rotation) != LevelFile::VALUE_OK) {
        return failure->fail("%s: Incorrect value [%s] for Rotation ", label, word.text());
    }
    *out = rotation;
    return true;
}

bool TrackSection::refuseOversized(const char* what, const char* label,
                                   ReadFailure* failure) const
{
    const double side = drawingSide();
    // drawingSide is virtual: a line's larger span or an arc's square, each held against
    // MAX_SURFACE_SIDE.
    if (side <= static_cast<double>(MAX_SURFACE_SIDE)) {
        return true;
    }
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                         "%s: its drawing would be %.0f pixels across, more than %d", label,
                         side, MAX_SURFACE_SIDE);
    return failure->fail("%s: %s position not found", label, what);
}

xmlNodePtr TrackSection::newSectionElement(const xmlNodePtr parent, const char* element,
                                           const char* saveName)
{
    const xmlNodePtr node = LevelFile::newChild(parent, element);
    // A node that can't be created is passed to die.
    if (!node) {
        Log::Instance()->die(1, SEVERITY_ERROR, "Problem saving %s[Failed to create node]",
                             saveName);
    }
    return node;
}

bool TrackSection::readEnds(const xmlNodePtr node, const char* element, const char* label,
                            ReadFailure* failure)
{
    // The && chain stops at the first failure, so startPosition may already hold its new value
    // when the end point fails.
    return checkElement(node, element, label, failure)
           && readRequiredPoint(node, "startpos", "Start", label, &startPosition, failure)
           && readRequiredPoint(node, "endpos", "End", label, &endPosition, failure);
}

xmlNodePtr TrackSection::writeEnds(const xmlNodePtr parent, const char* element,
                                   const char* saveName) const
{
    const xmlNodePtr node = newSectionElement(parent, element, saveName);
    LevelFile::writePoint(node, "startpos", startPosition);
    LevelFile::writePoint(node, "endpos", endPosition);
    return node;
}

bool TrackSection::readCurve(const xmlNodePtr node, const char* element, const char* label,
                             Point* centre, Rotation* rotation, ReadFailure* failure)
{
    return readEnds(node, element, label, failure)
           && readRequiredPoint(node, "centre", "Centre", label, centre, failure)
           && readRequiredRotation(node, label, rotation, failure);
}

void TrackSection::writeCurve(const xmlNodePtr parent, const char* element,
                              const char* saveName, const Point centre,
                              const Rotation rotation) const
{
    const xmlNodePtr node = writeEnds(parent, element, saveName);
    LevelFile::writePoint(node, "centre", centre);
    LevelFile::writeRotation(node, "rotation", rotation);
}

double TrackSection::distance(const Point a, const Point b)
{
    // Squared in float; a sum that is zero or NaN gives 0. Example: (0,0) and (3,4) give 5.
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float sum = dx * dx + dy * dy;
    if (sum > 0.0f) {
        return std::sqrt(static_cast<double>(sum));
    }
    return 0.0;
}

Uint32 TrackSection::transparentKey(const Uint32 colour, const SDL_PixelFormat* format)
{
    const int bits = format ? format->BitsPerPixel : 32;
    const Uint32 largest = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
    // The key sits 10 away from the colour, so drawn pixels stay visible, and within the pixel
    // size: at 8 bits the largest is 255, so 250 becomes 240 and 100 becomes 110.
    if (colour <= largest - 10u) {
        return colour + 10u;
    }
    return colour - 10u;
}

void TrackSection::clipAtEdge(Sint16* position, Uint16* size)
{
    // Only a negative position is clipped: -5 with size 20 becomes 0 with size 15, and -30 with
    // size 20 becomes 0 with size 0.
    if (*position >= 0) {
        return;
    }
    const int kept = static_cast<int>(*size) + static_cast<int>(*position);
    *size = static_cast<Uint16>(kept > 0 ? kept : 0);
    *position = 0;
}

void TrackSection::dropCachedSurface()
{
    if (cachedSurface) {
        SDL_FreeSurface(cachedSurface);
        cachedSurface = nullptr;
    }
    // Clearing the refusal lets a changed section try to make its drawing again.
    drawingRefused = false;
}

bool TrackSection::makeCachedSurface(SDL_Surface* dest, const int width, const int height)
{
    if (drawingRefused) {
        return false;
    }
    dropCachedSurface();
    // Set before the checks so each failing path below leaves it set; only a surface made and
    // filled clears it.
    drawingRefused = true;
    if (width <= 0 || height <= 0 || width > MAX_SURFACE_SIDE || height > MAX_SURFACE_SIDE) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "TrackSection: no drawing of %d by %d pixels is made", width,
                             height);
        return false;
    }
    cachedSurface = Theme::Instance()->newsurf_fromsurf(dest, width, height);
    if (!cachedSurface) {
        return false;
    }
    drawingRefused = false;
    drawnKey = transparentKey(colour, cachedSurface->format);
    // The whole surface starts as the transparent key, so only what is drawn on it shows.
    SDL_FillRect(cachedSurface, nullptr, drawnKey);
    return true;
}

int TrackSection::curveSide(const double radius, const double margin)
{
    return 2 * static_cast<int>(radius + margin);
}

bool TrackSection::makeCurveSurface(SDL_Surface* dest, const Point centre, const double radius,
                                    const double margin)
{
    const int side = curveSide(radius, margin);
    if (!makeCachedSurface(dest, side, side)) {
        return false;
    }
    // The corner is placed radius from the centre, without the margin, then cut at the left and
    // top edges.
    destRect.x = static_cast<Sint16>(static_cast<int>(static_cast<double>(centre.x) - radius));
    destRect.y = static_cast<Sint16>(static_cast<int>(static_cast<double>(centre.y) - radius));
    srcRect.x = 0;
    srcRect.y = 0;
    srcRect.w = static_cast<Uint16>(side);
    srcRect.h = static_cast<Uint16>(side);
    clipAtEdge(&destRect.x, &srcRect.w);
    clipAtEdge(&destRect.y, &srcRect.h);
    return true;
}

bool TrackSection::behindOnCurve(const Point centre, const Rotation rotation, const bool unwrap,
                                 const Point bullet, const Point carriage)
{
    double ab = quadrantise(centre, bullet, false);
    double ac = quadrantise(centre, carriage, false);
    // Two angles more than 3pi/2 apart lie across the seam, so 2pi is added to the smaller: 0.1
    // and 6.1 differ by 6.0, and 0.1 becomes 6.38, now ranking after 6.1.
    if (unwrap && std::fabs(ac - ab) > 3.0 * M_PI / 2.0) {
        if (ab > ac) {
            ac += 2.0 * M_PI;
        } else {
            ab += 2.0 * M_PI;
        }
    }
    // With these angles growing clockwise on the screen, a clockwise curve runs to larger angles,
    // so the bullet is behind when its angle is the smaller.
    if (rotation == ROTATION_CLOCKWISE) {
        return ab <= ac;
    }
    return ab >= ac;
}

void TrackSection::keyCachedSurface(const char* failure)
{
    // A drawing is mostly see-through and copied every frame: run-length coded, a copy
    // skips the transparent runs instead of testing every pixel.
    if (!setColourKey(cachedSurface, drawnKey, true)) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR, "%s", failure);
    }
}

void TrackSection::copyCachedSurface(SDL_Surface* dest, SDL_Rect* src, const char* failure)
{
    // The blit writes the clipped rectangle back, so it gets a copy: the drawing must land
    // on the same place in every frame.
    SDL_Rect where = destRect;
    if (SDL_BlitSurface(cachedSurface, src, dest, &where) != 0) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR, "%s", failure);
    }
}
