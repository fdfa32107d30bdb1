#ifndef QUENDREL_TRACKSECTION_H
#define QUENDREL_TRACKSECTION_H

#include <SDL/SDL.h>

#include "frame/Types.h"
#include "world/ILoadSave.h"
#include "world/ReadFailure.h"

enum TrackSectionType {
    SECTION_LINE = 0,
    SECTION_ARC = 1,
    SECTION_SPIRAL = 2
};

// One piece of a train's path. The track and the level editor read and write the public
// fields directly; whoever changes colour frees cachedSurface (and sets it to null) so that
// the next draw uses the new colour.
class TrackSection : public ILoadSave {
public:
    // A cached drawing is never larger than this on a side (32 MB at 16 bits per pixel),
    // and the readers refuse sections that would need more.
    static const int MAX_SURFACE_SIDE = 4096;
    static const Uint32 DEFAULT_COLOUR = 20;

    void load(const char* dir, const char* file) override;
    void load(xmlDocPtr doc, xmlNodePtr node) override;
    void save(const char* dir, const char* file) override;
    void save(xmlDocPtr doc, xmlNodePtr node) override;
    virtual ~TrackSection();

    // Reads the section from its element; false, with the reason, when the element is
    // not one the game can play. The game's load ends the process with that reason.
    virtual bool read(xmlDocPtr doc, xmlNodePtr node, ReadFailure* failure);
    // The side of the square the section's drawing needs, in pixels.
    virtual double drawingSide() const = 0;
    // Whether the section can be drawn and read back: its drawing fits MAX_SURFACE_SIDE
    // and its points lie within the level file's coordinates. The readers refuse what
    // is not, and the editor refuses edits that would make it so.
    virtual bool drawable() const;

    virtual void setStartPosition(Point p);
    virtual void setEndPosition(Point p);
    // Moves *p towards the end (forward) or the start (backward). Returns 0 when the point
    // stops inside; otherwise *p is left on that end point and the distance left over is
    // returned.
    virtual double move(Point* p, Direction dir, double distance) = 0;
    virtual void draw(SDL_Surface* dest) = 0;
    virtual bool onTrack(Point p) = 0;
    // Whether the bullet lies behind the carriage, towards the section's start.
    virtual bool bulletInsertPosition(Point bullet, Point carriage) = 0;
    // The pixels of the drawing this shape needs, known before the drawing is made.
    virtual long long drawingPixels() const = 0;

    // The straight-line distance every kind of section measures with: squares summed in
    // float, 0 unless that sum is above 0.
    static double distance(Point a, Point b);
    // The pixel value that fills a cached drawing around the drawn colour: colour + 10
    // when that is still a pixel value of the format, else colour - 10.
    static Uint32 transparentKey(Uint32 colour, const SDL_PixelFormat* format);

    // Frees the drawing so that the next draw makes it again (after a change of colour).
    void dropCachedSurface();

    Point startPosition;
    Point endPosition;
    SDL_Surface* cachedSurface;
    SDL_Rect destRect;
    SDL_Rect srcRect;
    int sectionType;
    Uint32 colour;

protected:
    TrackSection(TrackSectionType type, Point start, Point end);

    // The reading steps shared by the three kinds; label is the kind's name in messages
    // ("Track Line"). Each gives the level file's message to failure and false.
    static bool checkElement(xmlNodePtr node, const char* element, const char* label,
                             ReadFailure* failure);
    // what is "Start", "End" or "Centre". A point without a comma leaves *out unchanged;
    // a point that is not finite or lies beyond the coordinate limit counts as missing.
    static bool readRequiredPoint(xmlNodePtr node, const char* attribute, const char* what,
                                  const char* label, Point* out, ReadFailure* failure);
    static bool readRequiredRotation(xmlNodePtr node, const char* label, Rotation* out,
                                     ReadFailure* failure);
    // A section whose drawing could not be made is refused as its point would be.
    bool refuseOversized(const char* what, const char* label, ReadFailure* failure) const;
    // The game's reading: read, and end the process with the reason when it fails.
    void readOrDie(xmlDocPtr doc, xmlNodePtr node);
    static bool withinCoordinates(Point p);
    // saveName is the name in the failure message ("trackline").
    static xmlNodePtr newSectionElement(xmlNodePtr parent, const char* element,
                                        const char* saveName);
    // Checks the element and reads the two end points, as every kind does first.
    bool readEnds(xmlNodePtr node, const char* element, const char* label,
                  ReadFailure* failure);
    // A new child of parent holding the two end points.
    xmlNodePtr writeEnds(xmlNodePtr parent, const char* element, const char* saveName) const;
    // The element of an arc or a spiral: the two ends, then the centre and the rotation.
    bool readCurve(xmlNodePtr node, const char* element, const char* label, Point* centre,
                   Rotation* rotation, ReadFailure* failure);
    void writeCurve(xmlNodePtr parent, const char* element, const char* saveName, Point centre,
                    Rotation rotation) const;

    // Cuts a drawing that starts before a screen edge: the part before it is not copied,
    // and the drawing's origin moves onto the edge (position 0).
    static void clipAtEdge(Sint16* position, Uint16* size);

    // Makes cachedSurface in dest's format, filled with the transparent key. False (and
    // logged once, until the drawing is dropped) when no surface can be made; then nothing
    // is drawn.
    bool makeCachedSurface(SDL_Surface* dest, int width, int height);
    // The drawing of an arc or a spiral: a square of side 2n, n the radius plus the margin
    // cut to a whole number, whose corner lies at the centre less the radius, cut at the
    // screen's top and left edges (srcRect is the part copied). False when no drawing can
    // be made.
    bool makeCurveSurface(SDL_Surface* dest, Point centre, double radius, double margin);
    // The side of that square.
    static int curveSide(double radius, double margin);
    // Whether the bullet lies behind the carriage on a curve about the centre, ordered by
    // their angles measured with y down; with unwrap, two angles more than three quarter
    // turns apart are taken across the angle 0.
    static bool behindOnCurve(Point centre, Rotation rotation, bool unwrap, Point bullet,
                              Point carriage);
    // Turns the key on once the drawing is done.
    void keyCachedSurface(const char* failure);
    // Copies the drawing (the part src, or all of it) to destRect's corner of dest.
    void copyCachedSurface(SDL_Surface* dest, SDL_Rect* src, const char* failure);

    Uint32 drawnKey;
    bool drawingRefused;

private:
    TrackSection(const TrackSection&) = delete;
    TrackSection& operator=(const TrackSection&) = delete;
};

#endif
