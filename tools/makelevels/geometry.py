"""Track geometry for the level maker: a turtle that lays sections end to end.

Screen coordinates: x to the right, y down.  Headings and the polar angles of
arcs and spirals grow anticlockwise on the screen (y up), as the game measures
them, so the point at angle t about (cx, cy) at radius r is
(cx + r cos t, cy - r sin t).
"""

import math

# A spiral's radius shrinks by e^-0.1 for every radian turned.
SPIRAL_RATE = 0.1
# Its tangent leans inwards from the circle's by this much.
SPIRAL_LEAN = math.atan(SPIRAL_RATE)


def polar(cx, cy, r, t):
    return (cx + r * math.cos(t), cy - r * math.sin(t))


class Section:
    """One section as the level file holds it, with points along it for checks."""

    def __init__(self, kind, start, end, samples, length, centre=None, rotation=None):
        self.kind = kind
        self.start = start
        self.end = end
        self.samples = samples
        self.length = length
        self.centre = centre
        self.rotation = rotation


class Turtle:
    """Walks from a station's exit, laying sections that join smoothly."""

    def __init__(self, x, y, heading_degrees):
        self.x = float(x)
        self.y = float(y)
        self.heading = math.radians(heading_degrees)
        self.sections = []
        self.ended = False

    def _direction(self):
        return (math.cos(self.heading), -math.sin(self.heading))

    def _add(self, section):
        if self.ended:
            raise ValueError("nothing can follow a spiral: it winds inwards to the end")
        self.sections.append(section)
        self.x, self.y = section.end

    def line(self, length):
        dx, dy = self._direction()
        start = (self.x, self.y)
        end = (self.x + dx * length, self.y + dy * length)
        # A line that should be vertical stays exactly vertical: a nearly vertical one
        # has so steep a gradient that the game cannot tell a carriage lies on it.
        if abs(end[0] - start[0]) < 0.05:
            end = (start[0], end[1])
        if abs(end[1] - start[1]) < 0.05:
            end = (end[0], start[1])
        steps = max(2, int(length / 2))
        samples = [(start[0] + (end[0] - start[0]) * i / steps,
                    start[1] + (end[1] - start[1]) * i / steps) for i in range(steps + 1)]
        self._add(Section("line", start, end, samples, length))
        return self

    def arc(self, radius, degrees, turn):
        """A circular arc turning left ('L', anticlockwise) or right ('R')."""
        sweep = math.radians(degrees)
        h = self.heading
        if turn == "L":
            cx = self.x - radius * math.sin(h)
            cy = self.y - radius * math.cos(h)
            t0 = h - math.pi / 2
            sign = 1.0
            rotation = "anticlockwise"
        else:
            cx = self.x + radius * math.sin(h)
            cy = self.y + radius * math.cos(h)
            t0 = h + math.pi / 2
            sign = -1.0
            rotation = "clockwise"
        steps = max(4, int(radius * sweep / 2))
        samples = [polar(cx, cy, radius, t0 + sign * sweep * i / steps)
                   for i in range(steps + 1)]
        start = (self.x, self.y)
        end = samples[-1]
        self._add(Section("arc", start, end, samples, radius * sweep, (cx, cy), rotation))
        self.heading = h + sign * sweep
        return self

    def spiral(self, radius, turns, turn):
        """A logarithmic spiral winding inwards; it ends the track."""
        h = self.heading
        if turn == "L":
            t0 = h - math.pi / 2 - SPIRAL_LEAN
            sign = 1.0
            rotation = "anticlockwise"
        else:
            t0 = h + math.pi / 2 + SPIRAL_LEAN
            sign = -1.0
            rotation = "clockwise"
        cx = self.x - radius * math.cos(t0)
        cy = self.y + radius * math.sin(t0)
        sweep = 2 * math.pi * turns
        steps = max(8, int(radius * sweep / 3))
        samples = []
        for i in range(steps + 1):
            t = sweep * i / steps
            samples.append(polar(cx, cy, radius * math.exp(-SPIRAL_RATE * t), t0 + sign * t))
        end_radius = radius * math.exp(-SPIRAL_RATE * sweep)
        length = (radius - end_radius) * math.sqrt(1 + SPIRAL_RATE ** 2) / SPIRAL_RATE
        start = (self.x, self.y)
        self._add(Section("spiral", start, samples[-1], samples, length, (cx, cy), rotation))
        self.start_angle = t0
        self.ended = True
        return self


def spiral_start_angle(section):
    """The angle of a spiral's start seen from its centre, in [0, 2pi)."""
    cx, cy = section.centre
    sx, sy = section.start
    return math.atan2(cy - sy, sx - cx) % (2 * math.pi)


def track_length(sections):
    return sum(s.length for s in sections)


def path_points(sections):
    """Points along the whole track with their distance from its start."""
    points = []
    travelled = 0.0
    for section in sections:
        previous = section.samples[0]
        for p in section.samples:
            travelled += math.hypot(p[0] - previous[0], p[1] - previous[1])
            points.append((p[0], p[1], travelled))
            previous = p
    return points
