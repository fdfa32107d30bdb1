/*
 * Moves points along, tests and draws a straight track section. initialise derives the angle,
 * slope, intercept, perpendicular slope and length from the two ends, and each change of an end
 * and each read calls it after dropping the cached drawing, so these fields stay in step. move and
 * onTrack use them directly, and bulletInsertPosition uses the perpendicular slope to order two
 * points along the line. The drawing is one surface spanning the ends, made once and copied each
 * frame.
 */
#include "world/TrackLine.h"

#include <cmath>

#include "frame/General.h"
#include "frame/Log.h"
#include "frame/Theme.h"
#include "world/LevelFile.h"

static const char* const LABEL = "Track Line";

TrackLine::TrackLine()
    : TrackSection(SECTION_LINE, Point(), Point()), angle(0.0), gradient(0.0), intercept(0.0),
      perpGradient(0.0), length(0.0), vertical(false)
{
}

TrackLine::TrackLine(const Point start, const Point end)
    : TrackSection(SECTION_LINE, start, end), angle(0.0), gradient(0.0), intercept(0.0),
      perpGradient(0.0), length(0.0), vertical(false)
{
    initialise();
}

TrackLine::~TrackLine() {}

void TrackLine::initialise()
{
    // Example: ends (0,0) and (3,4) give gradient 4/3, intercept 0, perpGradient -0.75 and length
    // 5.
    const double dx = static_cast<double>(endPosition.x - startPosition.x);
    const double dy = static_cast<double>(endPosition.y - startPosition.y);
    angle = quadrantise(dx, dy, false);
    vertical = dx == 0.0;
    if (!vertical) {
        gradient = dy * (1.0 / dx);
    } else if (dy != 0.0) {
        // A vertical line keeps an infinite slope with the sign of dy; onTrack tests vertical
        // first and does not use it.
        gradient = dy > 0.0 ? HUGE_VAL : -HUGE_VAL;
    } else {
        // A single point has no slope; only the vertical test ever looks at it.
        gradient = 0.0;
    }
    intercept = vertical ? 0.0 : static_cast<double>(startPosition.y)
                                     - gradient * static_cast<double>(startPosition.x);
    if (dy == 0.0) {
        // bulletInsertPosition handles a dy of 0 before reading perpGradient; a vertical line's 0
        // makes each perpendicular intercept just the point's y.
        perpGradient = -M_PI / 2.0;
    } else if (vertical) {
        perpGradient = 0.0;
    } else {
        perpGradient = -(dx * (1.0 / dy));
    }
    length = distance(startPosition, endPosition);
}

void TrackLine::setStartPosition(const Point p)
{
    startPosition = p;
    dropCachedSurface();
    initialise();
}

void TrackLine::setEndPosition(const Point p)
{
    endPosition = p;
    dropCachedSurface();
    initialise();
}

double TrackLine::move(Point* p, const Direction dir, const double distanceToGo)
{
    const bool forward = dir == DIRECTION_FORWARD;
    const Point target = forward ? endPosition : startPosition;
    const double t = distance(*p, target);
    // Within reach the point snaps to the end and the rest is returned: 2 pixels from the end with
    // 5 to go returns 3.
    if (t <= distanceToGo) {
        *p = target;
        return std::fabs(distanceToGo) - t;
    }
    // Along the line's own direction, so a point beside the line moves parallel to it.
    const double s = forward ? 1.0 : -1.0;
    p->x = static_cast<float>(s * distanceToGo * std::cos(angle) + static_cast<double>(p->x));
    p->y = static_cast<float>(s * distanceToGo * std::sin(angle) + static_cast<double>(p->y));
    return 0.0;
}

bool TrackLine::onTrack(const Point p)
{
    if (!vertical) {
        const double offset = static_cast<double>(p.y) - gradient * static_cast<double>(p.x)
                              - intercept;
        if (std::fabs(offset) > 1.0) {
            return false;
        }
    } else if (std::fabs(startPosition.x - p.x) > 1.0f) {
        return false;
    }
    Log* const log = Log::Instance();
    const double ds = distance(p, startPosition);
    // A point beyond either end is farther than length from the other end, so these two checks,
    // each with 1 pixel slack, cut the infinite line down to the section.
    if (ds > length + 1.0) {
        log->log(SEVERITY_WARNING, SEVERITY_DEBUG,
                 "TrackLine: start dist check %f >= %f, diff = %f", ds, length,
                 ds - length - 1.0);
        log->log(SEVERITY_WARNING, SEVERITY_DEBUG, "Failed on the distance from the START pos");
        return false;
    }
    const double de = distance(p, endPosition);
    if (de > length + 1.0) {
        log->log(SEVERITY_WARNING, SEVERITY_DEBUG, "TrackLine: end dist check %f >= %f, diff = %f",
                 de, length, de - length - 1.0);
        log->log(SEVERITY_WARNING, SEVERITY_DEBUG, "Failed on the distance from the END pos");
        return false;
    }
    return true;
}

bool TrackLine::bulletInsertPosition(const Point bullet, const Point carriage)
{
    // move adds cos(angle) to x, so angle 0 runs towards larger x and behind means smaller x; any
    // other horizontal angle runs the other way.
    if (endPosition.y - startPosition.y == 0.0f) {
        if (angle == 0.0) {
            return bullet.x < carriage.x;
        }
        return bullet.x > carriage.x;
    }
    // The y-intercepts of the perpendiculars through the two points order them along the
    // line; dividing by a negative dy flips the order on lines that run up the screen.
    const double kb = static_cast<double>(bullet.y) - perpGradient * static_cast<double>(bullet.x);
    const double kc =
        static_cast<double>(carriage.y) - perpGradient * static_cast<double>(carriage.x);
    if (angle > 0.0 && angle < M_PI) {
        return kb <= kc;
    }
    return kb > kc;
}

void TrackLine::drawingSize(int* width, int* height) const
{
    // Example: ends (0,0) and (5,0) give 6 by 2, so drawingPixels is 12.
    const int w = static_cast<int>(std::fabs(startPosition.x - endPosition.x));
    const int h = static_cast<int>(std::fabs(startPosition.y - endPosition.y));
    *width = w == 0 ? 2 : w + 1;
    *height = h == 0 ? 2 : h + 1;
}

long long TrackLine::drawingPixels() const
{
    int w = 0;
    int h = 0;
    drawingSize(&w, &h);
    return static_cast<long long>(w) * h;
}

void TrackLine::draw(SDL_Surface* dest)
{
    if (!cachedSurface) {
        int w = 0;
        int h = 0;
        drawingSize(&w, &h);
        // Any refusal here, a drawing too large included, is passed to die rather than skipped for
        // the frame.
        if (!makeCachedSurface(dest, w, h)) {
            Log::Instance()->die(1, SEVERITY_ERROR,
                                 "TrackLine:draw failed to create a surface to draw on");
        }
        // The surface sits at the ends' top left corner and both ends are drawn relative to it;
        // the whole surface is copied, with no source rectangle.
        destRect.x = static_cast<Sint16>(static_cast<int>(std::fmin(startPosition.x, endPosition.x)));
        destRect.y = static_cast<Sint16>(static_cast<int>(std::fmin(startPosition.y, endPosition.y)));
        const Point corner(destRect.x, destRect.y);
        Theme::Instance()->drawLine(cachedSurface, colour,
                                    Point(startPosition.x - corner.x, startPosition.y - corner.y),
                                    Point(endPosition.x - corner.x, endPosition.y - corner.y));
        keyCachedSurface("Unable to set transparency on trackLine");
    }
    copyCachedSurface(dest, nullptr, "TrackLine::draw - SDL_BlitSurface failed");
}

void TrackLine::load(const char*, const char*) {}

void TrackLine::save(const char*, const char*) {}

void TrackLine::load(const xmlDocPtr doc, const xmlNodePtr node)
{
    readOrDie(doc, node);
}

bool TrackLine::read(xmlDocPtr, const xmlNodePtr node, ReadFailure* failure)
{
    // Only the ends are stored; every other field comes from initialise.
    if (!readEnds(node, "line", LABEL, failure)) {
        return false;
    }
    dropCachedSurface();
    initialise();
    return refuseOversized("End", LABEL, failure);
}

double TrackLine::drawingSide() const
{
    // The larger of width and height, each counting both end pixels, is what refuseOversized and
    // drawable compare with the surface limit.
    const double w = std::fabs(static_cast<double>(startPosition.x - endPosition.x)) + 1.0;
    const double h = std::fabs(static_cast<double>(startPosition.y - endPosition.y)) + 1.0;
    return std::fmax(w, h);
}

void TrackLine::save(xmlDocPtr, const xmlNodePtr parent)
{
    writeEnds(parent, "line", "trackline");
}
