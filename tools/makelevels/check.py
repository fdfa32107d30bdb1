"""Checks that a level's tracks can be played on the 320 by 240 screen."""

import math

from geometry import path_points, spiral_start_angle

SCREEN_W = 320
SCREEN_H = 240
HUD_TOP = SCREEN_H - 14
BUBBLE_RADIUS = 6
# A carriage's whole bubble stays on the screen and above the HUD strip, with a pixel or
# two to spare.
MARGIN = BUBBLE_RADIUS + 2
PLAY_AREA = (MARGIN, MARGIN, SCREEN_W - MARGIN, HUD_TOP - MARGIN)
CANNON = (160.0, 214.0)
# No track comes nearer the cannon's pivot than this: the muzzle needs room to turn and
# the player room to aim.
CANNON_CLEARANCE = 58.0
# Bubbles on two lanes must not touch (12), and a bullet should be able to tell the
# lanes apart.
LANE_GAP = 15.0


def _check_section_shapes(name, sections, faults):
    for section in sections:
        if section.kind == "line":
            dx = abs(section.end[0] - section.start[0])
            dy = abs(section.end[1] - section.start[1])
            if 0 < dx < dy / 20:
                faults.append("%s: line too steep to be followed (%.3f by %.1f)" % (name, dx, dy))
        if section.kind == "spiral":
            angle = spiral_start_angle(section)
            if angle < 0.15 or angle > 2 * math.pi - 0.15:
                faults.append("%s: spiral starts right of its centre (%.3f)" % (name, angle))


def _check_area(name, points, faults):
    x1, y1, x2, y2 = PLAY_AREA
    for x, y, _ in points:
        if not (x1 <= x <= x2 and y1 <= y <= y2):
            faults.append("%s: track leaves the play area at (%.1f, %.1f)" % (name, x, y))
            return
        if math.hypot(x - CANNON[0], y - CANNON[1]) < CANNON_CLEARANCE:
            faults.append("%s: track too near the cannon at (%.1f, %.1f)" % (name, x, y))
            return


def _thin(points, step):
    out = []
    last = None
    for p in points:
        if last is None or p[2] - last >= step:
            out.append(p)
            last = p[2]
    return out


def _check_lanes(name, points, faults):
    pts = _thin(points, 3.0)
    for i, a in enumerate(pts):
        for b in pts[i + 1:]:
            if b[2] - a[2] < 3 * LANE_GAP:
                continue
            if math.hypot(a[0] - b[0], a[1] - b[1]) < LANE_GAP:
                faults.append("%s: track runs too near itself at (%.1f, %.1f)"
                              % (name, a[0], a[1]))
                return


def _check_between(names, tracks, faults):
    thinned = [_thin(points, 3.0) for points in tracks]
    for i in range(len(thinned)):
        for j in range(i + 1, len(thinned)):
            for a in thinned[i]:
                near = [b for b in thinned[j] if math.hypot(a[0] - b[0], a[1] - b[1]) < LANE_GAP]
                if near:
                    faults.append("%s and %s: tracks too near at (%.1f, %.1f)"
                                  % (names[i], names[j], a[0], a[1]))
                    return


def check_level(level):
    """Returns the list of faults of a level (empty when it is fine)."""
    faults = []
    tracks = []
    names = []
    for n, train in enumerate(level["trains"]):
        name = "%s train %d" % (level["file"], n + 1)
        sections = train["track"].sections
        points = path_points(sections)
        _check_section_shapes(name, sections, faults)
        _check_area(name, points, faults)
        _check_lanes(name, points, faults)
        tracks.append(points)
        names.append(name)
    _check_between(names, tracks, faults)
    return faults
