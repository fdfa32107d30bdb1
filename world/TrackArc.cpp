/*
 * Moves points along, tests and draws a circular track section, keeping the derived radius, end
 * angles and wraps flag in step with the ends, centre and rotation. Every setter and read drops
 * the cached drawing and then calls initialise. The setters that move an end, the radius or flip
 * first place the centre again with calcCentrePoint. move turns a point about the centre and hands
 * back any distance left past the end, while onTrack uses the same angles to test points. Drawing
 * reuses one cached square surface around the circle.
 */
#include "world/TrackArc.h"

#include <cmath>

#include "frame/General.h"
#include "frame/Log.h"
#include "frame/Theme.h"
#include "world/LevelFile.h"

static const char* const LABEL = "Track Arc";
static const double TWO_PI = 2.0 * M_PI;
// The drawing's square reaches this far beyond the radius.
static const double DRAWING_MARGIN = 2.0;

TrackArc::TrackArc()
    : TrackSection(SECTION_ARC, Point(), Point()), centre(), rotation(ROTATION_CLOCKWISE),
      startAngle(0.0), endAngle(0.0), wraps(false), radius(0.0), flip(false)
{
}

TrackArc::TrackArc(const Point start, const Point end, const double r, const Rotation rot)
    : TrackSection(SECTION_ARC, start, end), centre(), rotation(rot), startAngle(0.0),
      endAngle(0.0), wraps(false), radius(0.0), flip(false)
{
    calcCentrePoint(r);
    initialise();
}

TrackArc::TrackArc(const Point start, const Point end, const Point c, const Rotation rot)
    : TrackSection(SECTION_ARC, start, end), centre(c), rotation(rot), startAngle(0.0),
      endAngle(0.0), wraps(false), radius(0.0), flip(false)
{
    // The centre is taken as given, so the radius becomes its distance to the start; the end is
    // not moved onto that circle.
    initialise();
}

TrackArc::~TrackArc() {}

void TrackArc::calcCentrePoint(double r)
{
    const float dx = endPosition.x - startPosition.x;
    const float dy = endPosition.y - startPosition.y;
    const double a = quadrantise(static_cast<double>(dx), static_cast<double>(dy), false);
    const double half = 0.5 * distance(startPosition, endPosition);
    // The negated test also raises a NaN radius to half the chord; with r equal to half, h is 0
    // and the centre is the chord's middle, a half circle.
    if (!(r >= half)) {
        r = half;
    }
    const Point middle(static_cast<float>(static_cast<double>(startPosition.x) + half * std::cos(a)),
                       static_cast<float>(static_cast<double>(startPosition.y) + half * std::sin(a)));
    // Example: ends 6 apart and r = 5 give half = 3 and h = sqrt(25 - 9) = 4, the centre's
    // distance from the chord's middle along the perpendicular.
    double h = std::sqrt(r * r - half * half);
    // flip only changes the sign of h, giving the mirror centre across the chord.
    if (flip) {
        h = -h;
    }
    const double b = a - M_PI / 2.0;
    centre = Point(static_cast<float>(static_cast<double>(middle.x) + h * std::cos(b)),
                   static_cast<float>(static_cast<double>(middle.y) + h * std::sin(b)));
}

void TrackArc::initialise()
{
    radius = distance(centre, startPosition);
    startAngle = quadrantise(centre, startPosition, true);
    endAngle = quadrantise(centre, endPosition, true);
    // Angles grow anticlockwise, so a clockwise arc runs to smaller angles; an end angle above the
    // start means it crosses 0 on the way, e.g. clockwise from 0.5 to 5.5 covers [0, 0.5] and
    // [5.5, 2pi].
    wraps = (rotation == ROTATION_CLOCKWISE && endAngle > startAngle)
            || (rotation == ROTATION_ANTICLOCKWISE && endAngle < startAngle);
}

bool TrackArc::inAngleBounds(const double t) const
{
    if (rotation == ROTATION_CLOCKWISE) {
        if (!wraps) {
            return endAngle <= t && t <= startAngle;
        }
        return (0.0 <= t && t <= startAngle) || (endAngle <= t && t <= TWO_PI);
    }
    if (!wraps) {
        return startAngle <= t && t <= endAngle;
    }
    return (0.0 <= t && t <= endAngle) || (startAngle <= t && t <= TWO_PI);
}

Rotation TrackArc::getRotation() const
{
    return rotation;
}

double TrackArc::getRadius() const
{
    return radius;
}

bool TrackArc::getFlip() const
{
    return flip;
}

Point TrackArc::getCentrePosition() const
{
    return centre;
}

void TrackArc::setRotation(const Rotation r)
{
    rotation = r;
    // The centre stays, so the other rotation sweeps the other part of the same circle between the
    // same ends.
    dropCachedSurface();
    initialise();
}

void TrackArc::setFlip(const bool f)
{
    flip = f;
    dropCachedSurface();
    calcCentrePoint(radius);
    initialise();
}

void TrackArc::setRadius(const double r)
{
    dropCachedSurface();
    calcCentrePoint(r);
    initialise();
}

void TrackArc::setCentrePosition(const Point p)
{
    centre = p;
    dropCachedSurface();
    initialise();
}

void TrackArc::setStartPosition(const Point p)
{
    startPosition = p;
    dropCachedSurface();
    calcCentrePoint(radius);
    initialise();
}

void TrackArc::setEndPosition(const Point p)
{
    endPosition = p;
    dropCachedSurface();
    calcCentrePoint(radius);
    initialise();
}

double TrackArc::move(Point* p, const Direction dir, const double distanceToGo)
{
    const bool forward = dir == DIRECTION_FORWARD;
    const Point target = forward ? endPosition : startPosition;
    // A centre on the start makes a circle of no length: the point is through at once.
    if (!(radius > 0.0)) {
        *p = target;
        return std::fabs(distanceToGo);
    }
    double a = quadrantise(centre, *p, true);
    double ta = forward ? endAngle : startAngle;
    const bool clockwise = rotation == ROTATION_CLOCKWISE;
    // s is the sign of the angle change: going forward on a clockwise arc, or backward on an
    // anticlockwise one, the angle falls.
    const double s = forward == clockwise ? -1.0 : 1.0;
    // Across the 0 seam one angle gets 2pi added so the gap is measured along the arc: clockwise
    // forward from a = 0.2 to ta = 5.5, a becomes 6.48 and diff is 0.98.
    if (wraps) {
        if (s < 0.0 && ta > a) {
            a += TWO_PI;
        } else if (s > 0.0 && ta < a) {
            ta += TWO_PI;
        }
    }
    const double step = s * (distanceToGo * (1.0 / radius));
    const double diff = std::fabs(ta - a);
    // Worked: radius 10, diff 0.98; a distance of 5 turns 0.5 and stays on the arc, while 20 turns
    // 2, so the point stops at the end and 10 * (2 - 0.98) = 10.2 pixels are returned.
    if (diff < std::fabs(step)) {
        *p = target;
        return radius * (std::fabs(step) - diff);
    }
    const double turned = a + step;
    p->x = static_cast<float>(radius * std::cos(turned) + static_cast<double>(centre.x));
    p->y = static_cast<float>(static_cast<double>(centre.y) - radius * std::sin(turned));
    return 0.0;
}

bool TrackArc::onTrack(const Point p)
{
    if (std::fabs(distance(centre, p) - radius) > 1.0) {
        return false;
    }
    return inAngleBounds(quadrantise(centre, p, true));
}

// Measured with y down, so the angles grow clockwise on the screen; only an arc that wraps
// through the angle 0 needs its angles unwrapped.
bool TrackArc::bulletInsertPosition(const Point bullet, const Point carriage)
{
    return behindOnCurve(centre, rotation, wraps, bullet, carriage);
}

long long TrackArc::drawingPixels() const
{
    // Radius plus margin is truncated before doubling: radius 10.7 gives a side of 24, so 576
    // pixels.
    const long long side = curveSide(radius, DRAWING_MARGIN);
    return side * side;
}

void TrackArc::draw(SDL_Surface* dest)
{
    if (!cachedSurface) {
        if (!makeCurveSurface(dest, centre, radius, DRAWING_MARGIN)) {
            return;
        }
        // The arc is drawn relative to the surface's placed corner, which clipAtEdge may have
        // moved to 0 when the circle reaches past the left or top edge.
        const Point origin(centre.x - static_cast<float>(destRect.x),
                           centre.y - static_cast<float>(destRect.y));
        Theme::Instance()->drawArc(cachedSurface, colour, origin, startAngle, endAngle, radius,
                                   rotation);
        keyCachedSurface("Unable to set transparency on trackArc");
    }
    copyCachedSurface(dest, &srcRect, "TrackArc::draw - SDL_BlitSurface failed");
}

void TrackArc::load(const char*, const char*) {}

void TrackArc::save(const char*, const char*) {}

void TrackArc::load(const xmlDocPtr doc, const xmlNodePtr node)
{
    readOrDie(doc, node);
}

bool TrackArc::read(xmlDocPtr, const xmlNodePtr node, ReadFailure* failure)
{
    // Only ends, centre and rotation are stored; radius and angles come from initialise, and flip
    // keeps its value.
    if (!readCurve(node, "arc", LABEL, &centre, &rotation, failure)) {
        return false;
    }
    dropCachedSurface();
    initialise();
    return refuseOversized("Centre", LABEL, failure);
}

double TrackArc::drawingSide() const
{
    return 2.0 * (radius + DRAWING_MARGIN);
}

bool TrackArc::drawable() const
{
    return TrackSection::drawable() && withinCoordinates(centre);
}

void TrackArc::save(xmlDocPtr, const xmlNodePtr parent)
{
    writeCurve(parent, "arc", "trackarc", centre, rotation);
}
