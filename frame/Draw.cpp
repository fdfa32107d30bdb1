// The drawing members of Theme: one-pixel primitives, rotations and placed graphics.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "frame/General.h"
#include "frame/Theme.h"

// Radians per degree: the step between the points drawArc joins, and the factor rotate uses to
// turn degrees into radians.
static const double ONE_DEGREE = 0.017453292519943295;
static const double TWO_PI = 6.283185307179586;
// 1/π, which with the 180 in getRotatedGraphic turns radians into degrees.
static const double INVERSE_PI = 0.3183098861837907;
// 1.0 and 0.5 in 16.16 fixed point, used by drawLine and the rotation sampler.
static const int FIXED_ONE = 65536;
static const int FIXED_HALF = 32768;

// Rounds halves upward: 2.5 gives 3 and -2.5 gives -2.
static int nearest(const double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

// Truncation toward zero that stays defined for values no int can hold.
static int truncated(const double v)
{
    // The negated test also catches NaN, which compares false with everything; NaN maps to 0, and
    // anything at or below the lowest int maps to INT32_MIN.
    if (!(v > -2147483648.0)) {
        return v != v ? 0 : INT32_MIN;
    }
    if (v >= 2147483647.0) {
        return INT32_MAX;
    }
    return static_cast<int>(v);
}

// Steps one pixel at a time along the longer axis, both ends included. The other coordinate is
// carried in 16.16 fixed point, starting half a pixel up so that the shift rounds. For (0,0) to
// (4,2) the increment is 2·65536/4 = 32768 and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2);
// the reversed line gives the same set.
void Theme::drawLine(SDL_Surface* surface, const Uint32 colour, const int x1, const int y1,
                     const int x2, const int y2)
{
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    // A tie, such as an exact diagonal, counts as x-major.
    const bool yMajor = std::abs(dy) > std::abs(dx);
    // 64 bits keep minor * FIXED_ONE from overflowing for large coordinates.
    const int64_t major = yMajor ? dy : dx;
    const int64_t minor = yMajor ? dx : dy;
    const int majorFrom = yMajor ? y1 : x1;
    const int majorTo = yMajor ? y2 : x2;
    const int64_t increment = major != 0 ? (minor * FIXED_ONE) / major : 0;
    int64_t fixed = static_cast<int64_t>(yMajor ? x1 : y1) * FIXED_ONE + FIXED_HALF;
    // For a negative major both increment and step change sign, so step * increment still moves
    // the minor coordinate toward its end.
    const int step = major > 0 ? 1 : -1;
    for (int m = majorFrom;; m += step) {
        const int n = static_cast<int>(fixed >> 16);
        if (yMajor) {
            putPixel(surface, n, m, colour);
        } else {
            putPixel(surface, m, n, colour);
        }
        // Testing after drawing makes the last pixel inclusive and ends a zero-length line after
        // one pixel.
        if (m == majorTo) {
            break;
        }
        fixed += step * increment;
    }
}

// Each coordinate is truncated toward zero, so 1.9 becomes 1 and -1.9 becomes -1.
void Theme::drawLine(SDL_Surface* surface, const Uint32 colour, const Point from, const Point to)
{
    drawLine(surface, colour, truncated(from.x), truncated(from.y), truncated(to.x),
             truncated(to.y));
}

// Angles are in radians with y pointing down on screen, so growing angles turn anticlockwise as
// seen. The rotation only chooses which of the two spans between the angles is covered. The points
// are then visited from the smaller angle up and joined by chords one degree apart.
void Theme::drawArc(SDL_Surface* surface, const Uint32 colour, const Point centre, double angle1,
                    double angle2, const double radius, const Rotation rotation)
{
    // Clockwise with angle1 = 0 and angle2 = π/2 lifts angle1 to 2π, so the arc spans π/2 to 2π,
    // three quarters of a turn; anticlockwise for the same pair keeps the quarter from 0 to π/2.
    if (rotation == ROTATION_CLOCKWISE && angle2 > angle1) {
        angle1 += TWO_PI;
    } else if (rotation == ROTATION_ANTICLOCKWISE && angle2 < angle1) {
        angle2 += TWO_PI;
    }
    const double first = angle1 < angle2 ? angle1 : angle2;
    const double last = angle1 < angle2 ? angle2 : angle1;
    const int cx = truncated(centre.x);
    const int cy = truncated(centre.y);
    int px = cx + nearest(radius * std::cos(first));
    int py = cy - nearest(radius * std::sin(first));
    // Only whole-degree steps from first are joined, so a span under one degree draws nothing.
    for (double t = first + ONE_DEGREE; t <= last; t += ONE_DEGREE) {
        const int nx = cx + nearest(radius * std::cos(t));
        const int ny = cy - nearest(radius * std::sin(t));
        drawLine(surface, colour, px, py, nx, ny);
        px = nx;
        py = ny;
    }
}

// The radius is the distance from centre to start, truncated, so start (3,4) about (0,0) gives 5;
// end contributes only its angle.
void Theme::drawArc(SDL_Surface* surface, const Uint32 colour, const Point centre,
                    const Point start, const Point end, const Rotation rotation)
{
    const double dx = static_cast<double>(start.x) - centre.x;
    const double dy = static_cast<double>(start.y) - centre.y;
    const int radius = truncated(std::sqrt(dx * dx + dy * dy));
    drawArc(surface, colour, centre, quadrantise(centre, start, false),
            quadrantise(centre, end, false), radius, rotation);
}

// Mirrors an octant point with x ≤ y into its eight symmetric pixels. On an axis (x = 0) or the
// diagonal (x = y) only four are distinct, so only four are set. Once x has passed y, the point
// belongs to an octant already drawn and nothing is set.
void Theme::circlePoints(SDL_Surface* surface, const Uint32 colour, const int cx, const int cy,
                         const int x, const int y)
{
    if (x == 0) {
        putPixel(surface, cx, cy + y, colour);
        putPixel(surface, cx, cy - y, colour);
        putPixel(surface, cx + y, cy, colour);
        putPixel(surface, cx - y, cy, colour);
    } else if (x == y) {
        putPixel(surface, cx + x, cy + y, colour);
        putPixel(surface, cx - x, cy + y, colour);
        putPixel(surface, cx + x, cy - y, colour);
        putPixel(surface, cx - x, cy - y, colour);
    } else if (x < y) {
        putPixel(surface, cx + x, cy + y, colour);
        putPixel(surface, cx - x, cy + y, colour);
        putPixel(surface, cx + x, cy - y, colour);
        putPixel(surface, cx - x, cy - y, colour);
        putPixel(surface, cx + y, cy + x, colour);
        putPixel(surface, cx - y, cy + x, colour);
        putPixel(surface, cx + y, cy - x, colour);
        putPixel(surface, cx - y, cy - x, colour);
    }
}

// Midpoint circle over one octant, with d the integer decision value: a negative d keeps y,
// otherwise y drops by one. For radius 3, d starts at -7/4 = -1 and the octant points are (0,3),
// (1,3) and (2,2), giving 4 + 8 + 4 pixels.
void Theme::drawCircle(SDL_Surface* surface, const Uint32 colour, const Point centre,
                       const int radius)
{
    const int cx = truncated(centre.x);
    const int cy = truncated(centre.y);
    int x = 0;
    int y = radius;
    // The integer division truncates toward zero; for radius 1 it gives 0.
    int d = (5 - 4 * radius) / 4;
    circlePoints(surface, colour, cx, cy, x, y);
    while (y > x) {
        x++;
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            y--;
            d += 2 * (x - y) + 1;
        }
        circlePoints(surface, colour, cx, cy, x, y);
    }
}

// Fills with horizontal spans, one above and one below the centre for each row offset k, with
// half-width round(√(r² − k²)). For radius 2 the half-widths are 0, 2, 2 for k = 2, 1, 0; the
// centre row is drawn twice.
void Theme::drawDisc(SDL_Surface* surface, const Uint32 colour, const Point centre,
                     const int radius)
{
    // A negative radius draws nothing.
    if (radius < 0) {
        return;
    }
    const int cx = truncated(centre.x);
    const int cy = truncated(centre.y);
    const double r2 = static_cast<double>(radius) * radius;
    for (int k = radius; k >= 0; k--) {
        const int h = nearest(std::sqrt(r2 - static_cast<double>(k) * k));
        drawLine(surface, colour, cx - h, cy + k, cx + h, cy + k);
        drawLine(surface, colour, cx - h, cy - k, cx + h, cy - k);
    }
}

// Each corner is shared by two edges; a and b may be any two opposite corners, since drawLine
// works in either direction.
void Theme::drawRect(SDL_Surface* surface, const Uint32 colour, const Point a, const Point b)
{
    const int ax = truncated(a.x);
    const int ay = truncated(a.y);
    const int bx = truncated(b.x);
    const int by = truncated(b.y);
    drawLine(surface, colour, ax, ay, bx, ay);
    drawLine(surface, colour, bx, ay, bx, by);
    drawLine(surface, colour, ax, by, bx, by);
    drawLine(surface, colour, ax, ay, ax, by);
}

void Theme::drawRect(SDL_Surface* surface, const Uint32 colour, const Rect rect)
{
    drawRect(surface, colour, Point(rect.x1, rect.y1), Point(rect.x2, rect.y2));
}

// Weights row i by (h − i)/h of top and i/h of bottom, each term truncated: top 200, bottom 0 and
// h 4 give 200, 150, 100, 50, so row h − 1 still carries 1/h of top. h is never 0 here, because
// the gradient loop only runs for i < h.
static Uint8 blendChannel(const int top, const int bottom, const int i, const int h)
{
    return static_cast<Uint8>(top * (h - i) / h + bottom * i / h);
}

// Fills the area one row at a time with SDL_FillRect, which clips each row to the surface; a zero
// height draws nothing.
void Theme::vertGradient(SDL_Surface* surface, const SDL_Rect area, const SDL_Color top,
                         const SDL_Color bottom)
{
    const int h = area.h;
    for (int i = 0; i < h; i++) {
        const Uint32 colour = SDL_MapRGB(surface->format, blendChannel(top.r, bottom.r, i, h),
                                         blendChannel(top.g, bottom.g, i, h),
                                         blendChannel(top.b, bottom.b, i, h));
        SDL_Rect row = {area.x, static_cast<Sint16>(area.y + i), area.w, 1};
        SDL_FillRect(surface, &row, colour);
    }
}

// Rotation and surface copies handle only pixels of one to four bytes; other depths are refused
// with a log entry.
static bool supportedDepth(const SDL_Surface* surface)
{
    const int bpp = surface->format->BytesPerPixel;
    return bpp >= 1 && bpp <= 4;
}

// Makes an empty surface of the given size with the source's flags, depth and masks, so pixels can
// be copied across byte for byte. It returns null after logging when the depth is unsupported or
// creation fails; otherwise the caller owns the result.
SDL_Surface* Theme::newsurf_fromsurf(SDL_Surface* source, const int width, const int height)
{
    if (!supportedDepth(source)) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "Create surface. Unsupported Surface bit depth for transform");
        return nullptr;
    }
    const SDL_PixelFormat* const format = source->format;
    SDL_Surface* const created =
        SDL_CreateRGBSurface(source->flags, width, height, format->BitsPerPixel, format->Rmask,
                             format->Gmask, format->Bmask, format->Amask);
    if (!created) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR, "Create surface failed %s",
                             SDL_GetError());
        return nullptr;
    }
    // An 8-bit surface stores palette indices, so the palette is copied so that the indices keep
    // their colours.
    if (format->BytesPerPixel == 1 && format->palette) {
        SDL_SetColors(created, format->palette->colors, 0, format->palette->ncolors);
    }
    // The colour key, and the RLE flag with it, carries over so keyed pixels stay transparent in
    // the copy.
    if (source->flags & SDL_SRCCOLORKEY) {
        SDL_SetColorKey(created, SDL_SRCCOLORKEY | (source->flags & SDL_RLEACCEL),
                        format->colorkey);
    }
    return created;
}

// The colour that fills what a turned image does not cover.
static Uint32 rotationBackground(SDL_Surface* source)
{
    // With a colour key the uncovered area becomes transparent. Otherwise it takes the top-left
    // pixel's colour with its alpha bits cleared, and an empty source gives 0.
    if (source->flags & SDL_SRCCOLORKEY) {
        return source->format->colorkey;
    }
    if (source->w == 0 || source->h == 0) {
        return 0;
    }
    return getPixel(source, 0, 0) & ~source->format->Amask;
}

// Turns the image by degrees into a new surface the caller owns, or returns null on failure. When
// the whole part of the angle is a multiple of 90, the exact quarter-turn copy is used, so 90.7 or
// -0.5 give a pixel-exact result rather than a resampled one.
SDL_Surface* Theme::rotate(SDL_Surface* source, const float degrees)
{
    if (!supportedDepth(source)) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "Unsupported surface bit depth for transform");
        return nullptr;
    }
    const int whole = truncated(degrees);
    if (whole % 90 == 0) {
        SDL_LockSurface(source);
        SDL_Surface* const copy = rotate90(source, whole);
        SDL_UnlockSurface(source);
        return copy;
    }
    const double theta = static_cast<double>(degrees) * ONE_DEGREE;
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    const double w = source->w;
    const double h = source->h;
    // The new size is the bounding box of the turned rectangle: 100 × 50 at 45 degrees gives
    // max(106.07, 35.36) = 106 for both width and height.
    const int width = truncated(std::fmax(std::fabs(c * w + s * h), std::fabs(c * w - s * h)));
    const int height = truncated(std::fmax(std::fabs(s * w + c * h), std::fabs(s * w - c * h)));
    SDL_Surface* const target = newsurf_fromsurf(source, width, height);
    if (!target) {
        return nullptr;
    }
    // Both surfaces stay locked while pixels are read and written, and they are unlocked in
    // reverse order.
    SDL_LockSurface(target);
    SDL_LockSurface(source);
    const Uint32 background = rotationBackground(source);
    rotate(source, target, background, s, c);
    SDL_UnlockSurface(source);
    SDL_UnlockSurface(target);
    return target;
}

// Nearest-neighbour sampling in 16.16 fixed point (held in 64 bits so that no size can
// overflow; the values are those of 32-bit arithmetic for every real image).
void Theme::rotate(SDL_Surface* source, SDL_Surface* target, const Uint32 background,
                   const double sine, const double cosine)
{
    const int bpp = source->format->BytesPerPixel;
    const int64_t w = source->w;
    const int64_t h = source->h;
    const int64_t tw = target->w;
    const int64_t th = target->h;
    const int64_t isin = truncated(sine * FIXED_ONE);
    const int64_t icos = truncated(cosine * FIXED_ONE);
    // Working the start terms through, target pixel (x, y) reads source pixel sx = w/2 + cos·(x −
    // (tw−1)/2) + sin·(th/2 − y) and sy = h/2 + sin·(x − (tw−1)/2) − cos·(th/2 − y), up to
    // truncation. The two centres line up, and the offset from the target centre is turned back by
    // the angle.
    const double u = static_cast<double>(tw - 1) * FIXED_HALF;
    const int64_t ax = tw * FIXED_HALF - truncated(cosine * u);
    const int64_t ay = th * FIXED_HALF - truncated(sine * u);
    const int64_t xd = (w - tw) * FIXED_HALF;
    const int64_t yd = (h - th) * FIXED_HALF;
    const int64_t cy = th / 2;
    // The last fixed-point value whose whole part is still inside the image, w − 1 or h − 1.
    const int64_t maxX = w * FIXED_ONE - 1;
    const int64_t maxY = h * FIXED_ONE - 1;
    for (int y = 0; y < th; y++) {
        const int64_t dy = cy - y;
        int64_t sx = xd + ax + isin * dy;
        int64_t sy = yd + ay - icos * dy;
        for (int x = 0; x < tw; x++) {
            Uint8* const out = pixelAddress(target, x, y);
            // Samples that fall outside the source take the background colour.
            if (sx < 0 || sy < 0 || sx > maxX || sy > maxY) {
                storePixel(out, bpp, background);
            } else {
                const Uint8* const in =
                    pixelAddress(source, static_cast<int>(sx >> 16), static_cast<int>(sy >> 16));
                std::memcpy(out, in, static_cast<size_t>(bpp));
            }
            // One step right in the target moves (cos, sin) in the source, so each row is a
            // straight walk.
            sx += icos;
            sy += isin;
        }
    }
}

// Copies the source turned by a multiple of 90 degrees into a new surface, swapping width and
// height for odd quarters. Only the target is locked here; the source is read as the caller left
// it, and rotate locks it around this call.
SDL_Surface* Theme::rotate90(SDL_Surface* source, const int degrees)
{
    // Normalises to 0–3 quarter turns: -90 gives -1 and then 3; 450 gives 1.
    int quarter = (degrees / 90) % 4;
    if (quarter < 0) {
        quarter += 4;
    }
    const int w = source->w;
    const int h = source->h;
    const bool swapped = quarter % 2 == 1;
    SDL_Surface* const target = newsurf_fromsurf(source, swapped ? h : w, swapped ? w : h);
    if (!target) {
        return nullptr;
    }
    const size_t bpp = source->format->BytesPerPixel;
    SDL_LockSurface(target);
    for (int y = 0; y < target->h; y++) {
        for (int x = 0; x < target->w; x++) {
            int sx = x;
            int sy = y;
            // Each branch maps target (x, y) back to its source pixel; for one quarter, the
            // source's top-right pixel (w − 1, 0) lands at target (0, 0).
            if (quarter == 1) {
                sx = w - 1 - y;
                sy = x;
            } else if (quarter == 2) {
                sx = w - 1 - x;
                sy = h - 1 - y;
            } else if (quarter == 3) {
                sx = y;
                sy = h - 1 - x;
            }
            std::memcpy(pixelAddress(target, x, y), pixelAddress(source, sx, sy), bpp);
        }
    }
    SDL_UnlockSurface(target);
    return target;
}

// A failed rotation is kept as an empty entry, so it is neither drawn nor tried (and
// logged) again every frame.
SDL_Surface* Theme::getRotatedGraphic(const GfxRes res, const float angle, SDL_Surface* graphic)
{
    // The cache key is the angle in hundredths, truncated, so 1.234 and 1.239 share the entry 123
    // for the same graphic; each lookup walks the list.
    const int key = truncated(angle * 100.0f);
    for (DListIterator<RotatedGraphic*> it(&rotatedCache, rotatedCache.head); it.isValid();
         it.next()) {
        if (it.current()->res == res && it.current()->angleKey == key) {
            return it.current()->rotated;
        }
    }
    // The angle arrives in radians and rotate takes degrees, so π/2 becomes 90.
    const float degrees = static_cast<float>(static_cast<double>(angle * 180.0f) * INVERSE_PI);
    SDL_Surface* const rotated = graphic ? rotate(graphic, degrees) : nullptr;
    // The list keeps each entry, null or not, for later calls.
    rotatedCache.append(new RotatedGraphic{res, key, rotated});
    return rotated;
}

static int clampPercent(const int value)
{
    return value < 0 ? 0 : (value > 100 ? 100 : value);
}

// SDL_Rect positions are 16-bit, so the blit is skipped rather than letting a far-off position
// wrap onto the screen.
static bool fitsBlit(const int x, const int y)
{
    return x >= INT16_MIN && x <= INT16_MAX && y >= INT16_MIN && y <= INT16_MAX;
}

// With both offsets 0, the graphic is drawn with its top-left at position. Otherwise the offsets
// pick a point in the unturned graphic, as percentages of its width and height clamped to 0–100,
// and that point is placed at position. For a 40 × 20 graphic at offset (100, 0) with no angle,
// (ox, oy) = (20, −10) from its centre; adding (20, 10) gives (40, 0), which puts the top-right
// corner on position.
void Theme::drawOffsetSurface(const GfxRes res, const Point position, const float angle,
                              int offsetX, int offsetY)
{
    offsetX = clampPercent(offsetX);
    offsetY = clampPercent(offsetY);
    SDL_Surface* const graphic = getGraphic(res);
    SDL_Surface* const image =
        angle != 0.0f ? getRotatedGraphic(res, angle, graphic) : graphic;
    // A non-null image also means graphic is non-null, which the offset code below reads.
    if (!image || !drawingSurface) {
        return;
    }
    int ox = 0;
    int oy = 0;
    if (offsetX != 0 || offsetY != 0) {
        ox = (offsetX * graphic->w) / 100 - graphic->w / 2;
        oy = (offsetY * graphic->h) / 100 - graphic->h / 2;
        // With an angle only the offset's length is kept and set along (sin, cos) of the angle;
        // the half size added next is that of the turned image.
        if (angle != 0.0f) {
            const int d = nearest(std::sqrt(static_cast<double>(ox) * ox
                                            + static_cast<double>(oy) * oy));
            ox = nearest(std::sin(static_cast<double>(angle)) * d);
            oy = nearest(std::cos(static_cast<double>(angle)) * d);
        }
        ox += image->w / 2;
        oy += image->h / 2;
    }
    // Rounded to whole pixels before the blit.
    const int x = nearest(position.x) - ox;
    const int y = nearest(position.y) - oy;
    Log::Instance()->log(SEVERITY_WARNING, SEVERITY_DEBUG, "pos (%d,%d), (%f,%f)", x, y,
                         static_cast<double>(position.x) - ox,
                         static_cast<double>(position.y) - oy);
    if (!fitsBlit(x, y)) {
        return;
    }
    // Only x and y of the destination place the blit; SDL takes the size from the image.
    SDL_Rect target = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    if (SDL_BlitSurface(image, nullptr, drawingSurface, &target) < 0) {
        Log::Instance()->log(SEVERITY_WARNING, SEVERITY_ERROR,
                             "Theme::drawOffsetSurface - SDL_BlitSurface failed");
    }
}

// Shifts position by a pixel offset and then draws with the top-left there, as with zero
// percentages.
void Theme::drawOffsetSurface(const GfxRes res, const Point position, const float angle,
                              const Point offset)
{
    drawOffsetSurface(res, Point(position.x - offset.x, position.y - offset.y), angle, 0, 0);
}

// Places the top-left corner of the graphic, or of the turned graphic, at position.
void Theme::drawSurface(const GfxRes res, const Point position, const float angle)
{
    drawOffsetSurface(res, position, angle, 0, 0);
}
