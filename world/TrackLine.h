#ifndef QUENDREL_TRACKLINE_H
#define QUENDREL_TRACKLINE_H

#include "world/TrackSection.h"

// A straight section (element "line"). Its direction is measured with y pointing down.
class TrackLine : public TrackSection {
public:
    TrackLine();
    TrackLine(Point start, Point end);

    void load(const char* dir, const char* file) override;
    void load(xmlDocPtr doc, xmlNodePtr node) override;
    bool read(xmlDocPtr doc, xmlNodePtr node, ReadFailure* failure) override;
    double drawingSide() const override;
    void save(const char* dir, const char* file) override;
    void save(xmlDocPtr doc, xmlNodePtr node) override;
    ~TrackLine() override;

    void setStartPosition(Point p) override;
    void setEndPosition(Point p) override;
    double move(Point* p, Direction dir, double distance) override;
    void draw(SDL_Surface* dest) override;
    bool onTrack(Point p) override;
    bool bulletInsertPosition(Point bullet, Point carriage) override;
    long long drawingPixels() const override;

    // Derives the fields below from the two end points.
    void initialise();

    double angle;
    double gradient;
    double intercept;
    double perpGradient;
    double length;
    bool vertical;

private:
    // The drawing spans the two ends, at least 2 pixels either way.
    void drawingSize(int* width, int* height) const;
};

#endif
