/*
 * A track is an ordered list of line, arc and spiral sections read from a track element's
 * children, owned and freed by the track. read builds the sections and can recolour them all; move
 * carries a position along them, passing the distance one section could not use on to its
 * neighbour. The methods share one member iterator, and move relies on sectionHolding leaving it
 * on the section found.
 */
#include "world/Track.h"


#include "frame/General.h"
#include "frame/Log.h"
#include "world/LevelFile.h"
#include "world/TrackArc.h"
#include "world/TrackLine.h"
#include "world/TrackSpiral.h"

Track::Track() : sections(), sectionIterator(&sections) {}

Track::~Track()
{
    sectionIterator.toFirst();
    while (sectionIterator.isValid()) {
        delete sectionIterator.current();
        sections.remove(sectionIterator);
    }
}

void Track::load(const char*, const char*) {}

long long Track::drawingPixels() const
{
    // The nodes are walked, not the member iterator, so this method can stay const.
    long long pixels = 0;
    for (const ListNode<TrackSection*>* n = sections.head; n; n = n->next) {
        pixels += n->data->drawingPixels();
    }
    return pixels;
}

void Track::save(const char*, const char*) {}

void Track::save(xmlDocPtr, xmlNodePtr) {}

static const char* const NO_SECTIONS = "Track: Need at least one track section for a track";

TrackSection* Track::newSectionFor(const xmlNodePtr node)
{
    if (LevelFile::isElement(node, "line")) {
        return new TrackLine();
    }
    if (LevelFile::isElement(node, "arc")) {
        return new TrackArc();
    }
    if (LevelFile::isElement(node, "spiral")) {
        return new TrackSpiral();
    }
    // Any other element yields null, and readSections skips it.
    return nullptr;
}

void Track::load(const xmlDocPtr doc, const xmlNodePtr trackElement)
{
    ReadFailure failure;
    if (!read(doc, trackElement, &failure)) {
        failure.die();
    }
}

bool Track::readSections(const xmlDocPtr doc, const xmlNodePtr trackElement,
                         List<TrackSection*>* into, ReadFailure* failure)
{
    // "*" selects element children only, so text and comments never reach newSectionFor.
    const xmlXPathObjectPtr children = searchDocXpath(doc, trackElement, "*");
    if (!children || !children->nodesetval || children->nodesetval->nodeNr == 0) {
        if (children) {
            xmlXPathFreeObject(children);
        }
        return failure->fail("%s", NO_SECTIONS);
    }
    const xmlNodeSetPtr nodes = children->nodesetval;
    bool read = true;
    // Unknown children are skipped; if all are, the list stays empty and read fails with the same
    // line.
    for (int i = 0; read && i < nodes->nodeNr; i++) {
        TrackSection* const section = newSectionFor(nodes->nodeTab[i]);
        if (section) {
            // Owned before it reads: a section that does not read is freed with the rest.
            into->append(section);
            read = section->read(doc, nodes->nodeTab[i], failure);
        }
    }
    xmlXPathFreeObject(children);
    return read;
}

bool Track::read(const xmlDocPtr doc, const xmlNodePtr trackElement, ReadFailure* failure)
{
    if (!readSections(doc, trackElement, &sections, failure)) {
        return false;
    }
    if (sections.count == 0) {
        return failure->fail("%s", NO_SECTIONS);
    }
    LevelFile::RGBColour rgb;
    const SDL_Surface* const display = videoSurface();
    // The colour is applied only with a video surface to map it against and a well-formed value;
    // otherwise each section keeps its own.
    if (display && LevelFile::readColour(trackElement, "colour", &rgb) == LevelFile::VALUE_OK) {
        applyColour(mapRGB(display->format, rgb.red, rgb.green, rgb.blue));
    }
    return true;
}

void Track::applyColour(const Uint32 pixel)
{
    for (sectionIterator.toFirst(); sectionIterator.isValid(); sectionIterator.next()) {
        sectionIterator.current()->colour = pixel;
        sectionIterator.current()->dropCachedSurface();
    }
}

TrackSection* Track::sectionHolding(const Point p, const Direction dir)
{
    // Forward searches from the last section and backward from the first, so where two sections
    // both hold the point, forward finds the later one and backward the earlier.
    if (dir == DIRECTION_FORWARD) {
        sectionIterator.toLast();
    } else {
        sectionIterator.toFirst();
    }
    while (sectionIterator.isValid()) {
        if (sectionIterator.current()->onTrack(p)) {
            return sectionIterator.current();
        }
        if (dir == DIRECTION_FORWARD) {
            sectionIterator.previous();
        } else {
            sectionIterator.next();
        }
    }
    return nullptr;
}

int Track::move(Point* position, const Direction dir, double distance)
{
    Point p = *position;
    TrackSection* section = sectionHolding(p, dir);
    if (!section) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_WARNING,
                             "Moving Carriage Failed, Couldn't find which track carriage is on, "
                             "position (%f, %f)",
                             static_cast<double>(p.x), static_cast<double>(p.y));
        return TRACK_MOVED;
    }
    // Also true for NaN, as the test is negated.
    if (!(distance > 0.0)) {
        *position = p;
        return TRACK_MOVED;
    }
    // sectionHolding left the iterator on the section found.
    for (;;) {
        // Example: if moving 10 returns a rest of 4, the next section in the direction of travel
        // moves the remaining 4; a rest of 0 ends the walk.
        const double rest = section->move(&p, dir, distance);
        if (!(rest > 0.0)) {
            *position = p;
            return TRACK_MOVED;
        }
        if (dir == DIRECTION_FORWARD) {
            sectionIterator.next();
        } else {
            sectionIterator.previous();
        }
        if (!sectionIterator.isValid()) {
            // Running off either end returns without writing back, so *position keeps its value
            // from entry, as it does when no section holds it.
            return dir == DIRECTION_FORWARD ? TRACK_RAN_OFF_END : TRACK_BEFORE_START;
        }
        section = sectionIterator.current();
        distance = rest;
    }
}

bool Track::bulletInsertPosition(const Point bullet, const Point carriage)
{
    // False when the carriage is on no section.
    TrackSection* const section = sectionHolding(carriage, DIRECTION_FORWARD);
    return section ? section->bulletInsertPosition(bullet, carriage) : false;
}

Point Track::getTrackStartPosition()
{
    // An empty track gives a default Point.
    return sections.head ? sections.head->data->startPosition : Point();
}

void Track::draw(SDL_Surface* dest)
{
    for (sectionIterator.toFirst(); sectionIterator.isValid(); sectionIterator.next()) {
        sectionIterator.current()->draw(dest);
    }
}
