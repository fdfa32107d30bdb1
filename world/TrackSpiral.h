#ifndef QUENDREL_TRACKSPIRAL_H
#define QUENDREL_TRACKSPIRAL_H

#include "world/TrackSection.h"

// A logarithmic spiral winding inwards from its start (element "spiral"): the point at
// angle t lies radius * e^(-0.1 * |t - startAngle|) from the centre. Angles grow
// anticlockwise on the screen and run beyond one turn; a clockwise spiral's angles are
// shifted below 0.
class TrackSpiral : public TrackSection {
public:
    static const int MAX_TURNS = 20;
    // The winding search gives up after this many turns: a point on the centre itself lies
    // on no winding, and this is far beyond any spiral a level can use.
    static const int MAX_WINDINGS = 32;

    TrackSpiral();
    TrackSpiral(Point start, Point centre, double turns, Rotation rotation);
    TrackSpiral(Point start, Point end, Point centre, Rotation rotation);

    void load(const char* dir, const char* file) override;
    void load(xmlDocPtr doc, xmlNodePtr node) override;
    bool read(xmlDocPtr doc, xmlNodePtr node, ReadFailure* failure) override;
    double drawingSide() const override;
    bool drawable() const override;
    void save(const char* dir, const char* file) override;
    void save(xmlDocPtr doc, xmlNodePtr node) override;
    ~TrackSpiral() override;

    void setStartPosition(Point p) override;
    void setEndPosition(Point p) override;
    double move(Point* p, Direction dir, double distance) override;
    void draw(SDL_Surface* dest) override;
    bool onTrack(Point p) override;
    bool bulletInsertPosition(Point bullet, Point carriage) override;
    long long drawingPixels() const override;

    // Clamps the turns (below 0 gives 1, above 20 gives 20) and puts the end point that
    // many turns along the spiral.
    void calcEndPosFromTurns();
    void initialise();
    double calcRadius(double angle) const;
    // The angle of the winding on which a point at this distance from the centre lies,
    // starting from its raw angle.
    double adjustAngleFromRadius(double angle, double distanceFromCentre) const;

    Point getCentrePosition() const;
    Rotation getRotation() const;
    double getNumberOfTurns() const;
    double getRadius() const;
    void setNumberOfTurns(double turns);
    void setRotation(Rotation r);
    void setCentrePosition(Point p);
    void setRadius(double r);

    Point centre;
    Rotation rotation;
    double startAngle;
    double endAngle;
    double radius;
    double endRadius;
    double numberOfTurns;

private:
    double rawAngle(Point p) const;
};

#endif
