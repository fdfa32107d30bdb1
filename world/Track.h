#ifndef QUENDREL_TRACK_H
#define QUENDREL_TRACK_H

#include <SDL/SDL.h>

#include "frame/List.h"
#include "frame/Types.h"
#include "world/ILoadSave.h"
#include "world/ReadFailure.h"
#include "world/TrackSection.h"

// What a move along a track reports.
enum TrackMoveResult {
    TRACK_RAN_OFF_END = 0,    // forward past the end of the last section
    TRACK_MOVED = 1,          // moved and on the track (also: held by no section, not moved)
    TRACK_BEFORE_START = 2    // backward past the start of the first section
};

// The path of one train: its sections in order, each starting where the previous one
// ends. The track owns its sections.
class Track : public ILoadSave {
public:
    Track();

    void load(const char* dir, const char* file) override;
    // Builds the sections from the children of a "track" element and gives them its colour.
    void load(xmlDocPtr doc, xmlNodePtr trackElement) override;
    // The same, handing a failure back with the line the game ends with.
    bool read(xmlDocPtr doc, xmlNodePtr trackElement, ReadFailure* failure);
    void save(const char* dir, const char* file) override;
    void save(xmlDocPtr doc, xmlNodePtr node) override;
    virtual ~Track();

    // Moves the point along the track, carrying what is left at a section's end into the
    // next one. On TRACK_MOVED *position is the new place; on the other two results it is
    // left as it was before the call. Costs one pass over the sections, no allocation.
    int move(Point* position, Direction dir, double distance);
    // True when the bullet lies behind the carriage, on the side of the track's start.
    bool bulletInsertPosition(Point bullet, Point carriage);
    Point getTrackStartPosition();
    void draw(SDL_Surface* dest);
    // The pixels the drawings of all its sections need together.
    long long drawingPixels() const;

    // The section that holds the point when it moves in dir: at a joint the later section
    // going forward and the earlier one going backward. Null when none holds it.
    TrackSection* sectionHolding(Point p, Direction dir);
    // Gives every section this pixel value as its colour; each is drawn again.
    void applyColour(Uint32 pixel);
    // A new empty section of the kind the element names ("line", "arc" or "spiral"), for
    // the element to be read into; null for any other element. The caller owns it.
    static TrackSection* newSectionFor(xmlNodePtr node);
    // Reads the sections of the children a track element names, in order, onto the end of
    // the list (other children are skipped); the list owns them, those read so far
    // included when one fails. A track element without children fails.
    static bool readSections(xmlDocPtr doc, xmlNodePtr trackElement,
                             List<TrackSection*>* into, ReadFailure* failure);

    List<TrackSection*> sections;
    DListIterator<TrackSection*> sectionIterator;

private:
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;
};

#endif
