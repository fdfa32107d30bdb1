/*
 * Keeps a logarithmic spiral as a centre, a rotation, a start point and either an end point or a
 * number of turns, and derives from them the angles and radii that move, onTrack and draw read.
 * initialise turns the two end points into startAngle, endAngle, radius, endRadius and
 * numberOfTurns, so it must run after any change to them. Every setter drops the cached drawing
 * first. Setters other than setEndPosition first place the end point from the turns. Because
 * angles run past one turn, a point's raw angle is moved to the winding its distance from the
 * centre belongs to before it is compared.
 */
#include "world/TrackSpiral.h"

#include <cmath>

#include "frame/General.h"
#include "frame/Log.h"
#include "frame/Theme.h"
#include "world/LevelFile.h"

static const char* const LABEL = "Track Spiral";
static const double TWO_PI = 2.0 * M_PI;
static const double ONE_DEGREE = M_PI / 180.0;
// The spiral's shrink per radian: each full turn multiplies the radius by e^(-0.1 × 2π) ≈ 0.53, so
// 100 pixels become about 53, then 28.
static const double SHRINK = 0.1;
// The drawing's square reaches this far beyond the radius.
static const double DRAWING_MARGIN = 1.0;

// Every field is zero; read fills in the ends, centre and rotation and then derives the rest.
TrackSpiral::TrackSpiral()
    : TrackSection(SECTION_SPIRAL, Point(), Point()), centre(), rotation(ROTATION_CLOCKWISE),
      startAngle(0.0), endAngle(0.0), radius(0.0), endRadius(0.0), numberOfTurns(0.0)
{
}

// The end point follows from the turns, so calcEndPosFromTurns has to run before initialise, which
// derives everything from the two end points.
TrackSpiral::TrackSpiral(const Point start, const Point c, const double turns,
                         const Rotation rot)
    : TrackSection(SECTION_SPIRAL, start, Point()), centre(c), rotation(rot), startAngle(0.0),
      endAngle(0.0), radius(0.0), endRadius(0.0), numberOfTurns(turns)
{
    calcEndPosFromTurns();
    initialise();
}

TrackSpiral::TrackSpiral(const Point start, const Point end, const Point c, const Rotation rot)
    : TrackSection(SECTION_SPIRAL, start, end), centre(c), rotation(rot), startAngle(0.0),
      endAngle(0.0), radius(0.0), endRadius(0.0), numberOfTurns(0.0)
{
    initialise();
}

TrackSpiral::~TrackSpiral() {}

double TrackSpiral::rawAngle(const Point p) const
{
    const double a = quadrantise(centre, p, true);
    // The full turn taken off a clockwise spiral's angles lets them fall as it winds.
    return rotation == ROTATION_CLOCKWISE ? a - TWO_PI : a;
}

double TrackSpiral::calcRadius(const double angle) const
{
    // For example, an angle of 2π gives radius × e^(-0.628) ≈ 0.53 × radius.
    return radius * std::exp(-SHRINK * std::fabs(angle));
}

// A point belongs to the winding whose radius is nearest its own: it is taken a turn further in
// while it lies inside the spiral's radius half a turn on. Measuring from angle 0 instead would
// leave no margin at all for a start due right of the centre, where points on the spiral would
// fall a turn in or not by rounding.
double TrackSpiral::adjustAngleFromRadius(double angle, const double distanceFromCentre) const
{
    const bool clockwise = rotation == ROTATION_CLOCKWISE;
    const double winding = clockwise ? -TWO_PI : TWO_PI;
    const double along = clockwise ? -1.0 : 1.0;
    for (int i = 0; i < MAX_WINDINGS; i++) {
        // How far the candidate angle lies from the start, positive in the spiral's direction of
        // winding.
        const double turned = (angle - startAngle) * along;
        // Trace: anticlockwise, start angle 0, radius 100, point at angle 0 and distance 53.35.
        // Half a turn on from 0 the radius is 73.0, not below 53.35, so the angle moves to 2π.
        // Half a turn on from 2π it is 39.0, below 53.35, so the search stops at 2π.
        if (radius * std::exp(-SHRINK * (turned + M_PI)) < distanceFromCentre) {
            break;
        }
        angle += winding;
    }
    return angle;
}

void TrackSpiral::calcEndPosFromTurns()
{
    // The negated test also turns NaN into 1 turn.
    if (!(numberOfTurns >= 0.0)) {
        numberOfTurns = 1.0;
    } else if (numberOfTurns > MAX_TURNS) {
        numberOfTurns = MAX_TURNS;
    }
    // This unshifted angle suffices here: a shift by a whole turn leaves cos and sin unchanged,
    // and initialise recomputes startAngle afterwards.
    startAngle = quadrantise(centre, startPosition, true);
    radius = distance(centre, startPosition);
    const double winding = rotation == ROTATION_CLOCKWISE ? -TWO_PI : TWO_PI;
    const double theta = startAngle + numberOfTurns * winding;
    // One turn at radius 100 puts the end 53.35 from the centre, in the start's direction.
    const double r = radius * std::exp(-SHRINK * std::fabs(numberOfTurns * TWO_PI));
    // y is subtracted because angles grow anticlockwise on a screen whose y grows downwards.
    endPosition = Point(static_cast<float>(static_cast<double>(centre.x) + r * std::cos(theta)),
                        static_cast<float>(static_cast<double>(centre.y) - r * std::sin(theta)));
}

void TrackSpiral::initialise()
{
    startAngle = rawAngle(startPosition);
    const double e = rawAngle(endPosition);
    radius = distance(centre, startPosition);
    endRadius = distance(centre, endPosition);
    endAngle = adjustAngleFromRadius(e, endRadius);
    // numberOfTurns is recomputed from the angles, so a clamped count is the one the spiral keeps.
    numberOfTurns = std::fabs(endAngle - startAngle) * (1.0 / TWO_PI);
}

Point TrackSpiral::getCentrePosition() const
{
    return centre;
}

Rotation TrackSpiral::getRotation() const
{
    return rotation;
}

double TrackSpiral::getNumberOfTurns() const
{
    return numberOfTurns;
}

double TrackSpiral::getRadius() const
{
    return radius;
}

void TrackSpiral::setNumberOfTurns(const double turns)
{
    // Each setter drops the drawing, places the end by the turns, then derives the rest;
    // initialise must come last because it reads endPosition.
    numberOfTurns = turns;
    dropCachedSurface();
    calcEndPosFromTurns();
    initialise();
}

void TrackSpiral::setRotation(const Rotation r)
{
    rotation = r;
    dropCachedSurface();
    calcEndPosFromTurns();
    initialise();
}

void TrackSpiral::setCentrePosition(const Point p)
{
    centre = p;
    dropCachedSurface();
    calcEndPosFromTurns();
    initialise();
}

void TrackSpiral::setStartPosition(const Point p)
{
    startPosition = p;
    dropCachedSurface();
    calcEndPosFromTurns();
    initialise();
}

void TrackSpiral::setEndPosition(const Point p)
{
    // The end point is taken as given here, so the turns follow from it rather than the reverse.
    endPosition = p;
    dropCachedSurface();
    initialise();
}

// The radius follows from the start and the centre.
void TrackSpiral::setRadius(double) {}

double TrackSpiral::move(Point* p, const Direction dir, const double distanceToGo)
{
    const bool forward = dir == DIRECTION_FORWARD;
    const Point target = forward ? endPosition : startPosition;
    const double d = distance(centre, *p);
    // On the centre no angle can be turned: the point is through at once.
    if (!(d > 0.0)) {
        *p = target;
        return std::fabs(distanceToGo);
    }
    const double a = adjustAngleFromRadius(rawAngle(*p), d);
    const double ta = forward ? endAngle : startAngle;
    const bool clockwise = rotation == ROTATION_CLOCKWISE;
    // Clockwise angles fall towards the end, so forward on a clockwise spiral, or backward on an
    // anticlockwise one, turns the angle down.
    const double s = forward == clockwise ? -1.0 : 1.0;
    // An arc of length distanceToGo at radius d turns distanceToGo / d radians; 5 pixels at radius
    // 50 make 0.1.
    const double step = s * (distanceToGo * (1.0 / d));
    const double diff = std::fabs(ta - a);
    if (diff < std::fabs(step)) {
        *p = target;
        // The angle not needed is turned back into length at the same radius.
        return d * (std::fabs(step) - diff);
    }
    const double turned = step + a;
    // The radius comes from the spiral's law, so the point lands on the curve.
    const double r = radius * std::exp(-SHRINK * std::fabs(turned - startAngle));
    p->x = static_cast<float>(r * std::cos(turned) + static_cast<double>(centre.x));
    p->y = static_cast<float>(static_cast<double>(centre.y) - r * std::sin(turned));
    return 0.0;
}

bool TrackSpiral::onTrack(const Point p)
{
    const double d = distance(centre, p);
    // Quick refusal: more than a pixel outside the start radius, or inside the end's radius.
    if (d - radius > 1.0 || endRadius - d > 1.0) {
        return false;
    }
    const double a = adjustAngleFromRadius(rawAngle(p), d);
    if (rotation == ROTATION_CLOCKWISE) {
        if (a > startAngle || a < endAngle) {
            return false;
        }
    } else if (a < startAngle || a > endAngle) {
        return false;
    }
    // Within 3 pixels of the spiral's radius at that angle.
    return std::fabs(d - radius * std::exp(-SHRINK * std::fabs(a - startAngle))) < 3.0;
}

bool TrackSpiral::bulletInsertPosition(const Point bullet, const Point carriage)
{
    return behindOnCurve(centre, rotation, true, bullet, carriage);
}

long long TrackSpiral::drawingPixels() const
{
    // A radius of 100.6 with margin 1 gives n = 101, side 202 and 40804 pixels.
    const long long side = curveSide(radius, DRAWING_MARGIN);
    return side * side;
}

void TrackSpiral::draw(SDL_Surface* dest)
{
    if (!cachedSurface) {
        if (!makeCurveSurface(dest, centre, radius, DRAWING_MARGIN)) {
            return;
        }
        const double x = destRect.x;
        const double y = destRect.y;
        const double lo = std::fmin(startAngle, endAngle);
        const double hi = std::fmax(startAngle, endAngle);
        // The line runs from the lower angle to the higher whatever the rotation, beginning at
        // whichever end has the lower angle.
        const Point first = startAngle < endAngle ? startPosition : endPosition;
        // Subtracting destRect's corner turns screen points into the cached surface's coordinates.
        Point previous(static_cast<float>(static_cast<double>(first.x) - x),
                       static_cast<float>(static_cast<double>(first.y) - y));
        Theme* const theme = Theme::Instance();
        // One-degree chords: three turns give about 1080 lines.
        for (double theta = lo + ONE_DEGREE; theta <= hi; theta += ONE_DEGREE) {
            const double r = radius * std::exp(-SHRINK * std::fabs(theta - startAngle));
            const Point next(
                static_cast<float>(static_cast<double>(centre.x) + r * std::cos(theta) - x),
                static_cast<float>(static_cast<double>(centre.y) - r * std::sin(theta) - y));
            theme->drawLine(cachedSurface, colour, previous, next);
            previous = next;
        }
        // The key is set only once every line is drawn.
        keyCachedSurface("Unable to set transparency on trackSpiral");
    }
    copyCachedSurface(dest, &srcRect, "TrackSpiral::draw - SDL_BlitSurface failed");
}

void TrackSpiral::load(const char*, const char*) {}

void TrackSpiral::save(const char*, const char*) {}

void TrackSpiral::load(const xmlDocPtr doc, const xmlNodePtr node)
{
    readOrDie(doc, node);
}

bool TrackSpiral::read(xmlDocPtr, const xmlNodePtr node, ReadFailure* failure)
{
    if (!readCurve(node, "spiral", LABEL, &centre, &rotation, failure)) {
        return false;
    }
    // The old drawing is dropped because the reread points may differ.
    dropCachedSurface();
    initialise();
    // A spiral too large to draw is reported against its centre.
    return refuseOversized("Centre", LABEL, failure);
}

double TrackSpiral::drawingSide() const
{
    return 2.0 * (radius + DRAWING_MARGIN);
}

bool TrackSpiral::drawable() const
{
    return TrackSection::drawable() && withinCoordinates(centre);
}

void TrackSpiral::save(xmlDocPtr, const xmlNodePtr parent)
{
    // Only the ends, the centre and the rotation are written; the turns and angles are derived
    // again on reading.
    writeCurve(parent, "spiral", "trackSpiral", centre, rotation);
}
