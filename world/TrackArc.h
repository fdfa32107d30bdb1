#ifndef QUENDREL_TRACKARC_H
#define QUENDREL_TRACKARC_H

#include "world/TrackSection.h"

// A section along a circle (element "arc"). Angles of points seen from the centre grow
// anticlockwise on the screen (y up), in [0, 2pi).
class TrackArc : public TrackSection {
public:
    TrackArc();
    TrackArc(Point start, Point end, double radius, Rotation rotation);
    TrackArc(Point start, Point end, Point centre, Rotation rotation);

    void load(const char* dir, const char* file) override;
    void load(xmlDocPtr doc, xmlNodePtr node) override;
    bool read(xmlDocPtr doc, xmlNodePtr node, ReadFailure* failure) override;
    double drawingSide() const override;
    bool drawable() const override;
    void save(const char* dir, const char* file) override;
    void save(xmlDocPtr doc, xmlNodePtr node) override;
    ~TrackArc() override;

    void setStartPosition(Point p) override;
    void setEndPosition(Point p) override;
    double move(Point* p, Direction dir, double distance) override;
    void draw(SDL_Surface* dest) override;
    bool onTrack(Point p) override;
    bool bulletInsertPosition(Point bullet, Point carriage) override;
    long long drawingPixels() const override;

    // Places the centre on the side given by flip so that both ends lie at radius r (or
    // at half the chord, if r is shorter).
    void calcCentrePoint(double r);
    void initialise();
    bool inAngleBounds(double angle) const;

    Rotation getRotation() const;
    double getRadius() const;
    bool getFlip() const;
    Point getCentrePosition() const;
    void setRotation(Rotation r);
    void setFlip(bool f);
    void setRadius(double r);
    void setCentrePosition(Point p);

    Point centre;
    Rotation rotation;
    double startAngle;
    double endAngle;
    bool wraps;
    double radius;
    bool flip;
};

#endif
