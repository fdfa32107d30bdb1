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

void Track::save(const char*, const char*) {}

void Track::save(xmlDocPtr, xmlNodePtr) {}

static void dieWithoutSections()
{
    Log::Instance()->die(1, SEVERITY_ERROR, "Track: Need at least one track section for a track\n");
}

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
    return nullptr;
}

void Track::load(const xmlDocPtr doc, const xmlNodePtr trackElement)
{
    const xmlXPathObjectPtr children = searchDocXpath(doc, trackElement, "*");
    if (!children || !children->nodesetval || children->nodesetval->nodeNr == 0) {
        dieWithoutSections();
    }
    const xmlNodeSetPtr nodes = children->nodesetval;
    for (int i = 0; i < nodes->nodeNr; i++) {
        TrackSection* const section = newSectionFor(nodes->nodeTab[i]);
        if (section) {
            // Owned before it reads: a section whose reader ends the process stays
            // reachable (fuzz builds hand the failure back and delete the track).
            sections.append(section);
            section->load(doc, nodes->nodeTab[i]);
        }
    }
    xmlXPathFreeObject(children);
    if (sections.count == 0) {
        dieWithoutSections();
    }
    LevelFile::RGBColour rgb;
    const SDL_Surface* const display = videoSurface();
    if (display && LevelFile::readColour(trackElement, "colour", &rgb) == LevelFile::VALUE_OK) {
        applyColour(mapRGB(display->format, rgb.red, rgb.green, rgb.blue));
    }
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
    if (!(distance > 0.0)) {
        *position = p;
        return TRACK_MOVED;
    }
    // sectionHolding left the iterator on the section found.
    for (;;) {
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
            return dir == DIRECTION_FORWARD ? TRACK_RAN_OFF_END : TRACK_BEFORE_START;
        }
        section = sectionIterator.current();
        distance = rest;
    }
}

bool Track::bulletInsertPosition(const Point bullet, const Point carriage)
{
    TrackSection* const section = sectionHolding(carriage, DIRECTION_FORWARD);
    return section ? section->bulletInsertPosition(bullet, carriage) : false;
}

Point Track::getTrackStartPosition()
{
    return sections.head ? sections.head->data->startPosition : Point();
}

void Track::draw(SDL_Surface* dest)
{
    for (sectionIterator.toFirst(); sectionIterator.isValid(); sectionIterator.next()) {
        sectionIterator.current()->draw(dest);
    }
}
