"""The shipped games and their levels.

Each level is a dict: the theme, a title (only for the maker's report), the cannon and
the trains; its file is named after its game and its place in it.  A train has its
speed in pixels per frame (the game runs at 30 frames a second), its track colour, its
track laid by a Turtle and its carriages.
"""

from geometry import Turtle

CANNON_POS = (160, 214)

TRACK_DEFAULT = "#A8BCF0"
TRACK_DEFAULT_2 = "#E8C878"
TRACK_DEFAULT_3 = "#98E0A8"
TRACK_FROST = "#C8F0FF"
TRACK_FROST_2 = "#F0D0FF"
TRACK_FROST_3 = "#B8FFD8"
TRACK_EMBER = "#F8B060"
TRACK_EMBER_2 = "#F8E890"
TRACK_EMBER_3 = "#F09090"


def cannon(colours, specials=(), reload=500, speed=8):
    return {"pos": CANNON_POS, "colours": colours, "specials": list(specials),
            "reload": reload, "speed": speed}


def train(speed, colour, track, colours, count, specials=()):
    return {"speed": speed, "colour": colour, "track": track,
            "carriages": {"colours": colours, "count": count, "specials": list(specials)}}


# --- the gentle game -----------------------------------------------------------------

def first_line():
    # One long bend over the top of the screen: lines and quarter circles only.
    t = Turtle(24, 204, 90).line(150).arc(34, 90, "R").line(204).arc(34, 90, "R")
    t.line(80).arc(40, 90, "R").line(30)
    return {"theme": "default", "title": "First Line",
            "cannon": cannon(3),
            "trains": [train(0.40, TRACK_DEFAULT, t, 3, 20)]}


def bends():
    # A serpentine of half circles across the screen.
    t = Turtle(22, 204, 90).line(134).arc(28, 180, "R").line(60).arc(28, 180, "L")
    t.line(90).arc(28, 180, "R").line(90).arc(28, 180, "L").line(90).arc(28, 180, "R")
    t.line(100)
    return {"theme": "default", "title": "Bends",
            "cannon": cannon(3),
            "trains": [train(0.45, TRACK_DEFAULT, t, 3, 24)]}


def first_spiral():
    # The first spiral: in from the right, over the top and round into the middle.
    t = Turtle(300, 204, 90).line(150).arc(30, 90, "L").line(110).spiral(75, 2.0, "L")
    return {"theme": "frost", "title": "First Spiral",
            "cannon": cannon(3),
            "trains": [train(0.45, TRACK_FROST, t, 3, 26)]}


def _hook(flip):
    x = (lambda v: 320 - v) if flip else (lambda v: v)
    turn_a, turn_b = ("L", "R") if flip else ("R", "L")
    t = Turtle(x(16), 204, 90).line(164).arc(24, 90, turn_a).line(86).arc(22, 180, turn_a)
    t.line(70).arc(22, 180, turn_b).line(60)
    return t


def twin_hooks():
    # Two stations at once, one on each side.
    return {"theme": "frost", "title": "Twin Hooks",
            "cannon": cannon(3),
            "trains": [train(0.40, TRACK_FROST, _hook(False), 3, 16),
                       train(0.40, TRACK_FROST_2, _hook(True), 3, 16)]}


def four_colours():
    # Four colours; a loop round the edge into a spiral, two rainbow carriages and two
    # bombs in the cannon.
    t = Turtle(300, 204, 90).line(164).arc(26, 90, "L").line(224).arc(26, 90, "L")
    t.line(100).arc(30, 90, "L").line(40).spiral(62, 1.75, "L")
    return {"theme": "default", "title": "Four Colours",
            "cannon": cannon(4, [("SFX_BOMB", 2)]),
            "trains": [train(0.45, TRACK_DEFAULT, t, 4, 30, [("SFX_RAINBOW", 2)])]}


def _corner_spiral(flip):
    x = (lambda v: 320 - v) if flip else (lambda v: v)
    turn = "L" if flip else "R"
    t = Turtle(x(14), 150, 90).line(110).arc(26, 90, turn).line(40)
    t.spiral(50, 1.5, turn)
    return t


def two_coils():
    # Two stations with a spiral each, speed carriages and colour bombs.
    return {"theme": "frost", "title": "Two Coils",
            "cannon": cannon(4, [("SFX_COLOUR_BOMB", 2)]),
            "trains": [train(0.45, TRACK_FROST, _corner_spiral(False), 4, 20,
                             [("SFX_SPEED", 1)]),
                       train(0.45, TRACK_FROST_2, _corner_spiral(True), 4, 20,
                             [("SFX_RAINBOW", 1)])]}


def _side_coil(flip, radius=40):
    x = (lambda v: 320 - v) if flip else (lambda v: v)
    turn = "L" if flip else "R"
    return Turtle(x(14), 204, 90).line(116).arc(28, 90, turn).line(10).spiral(radius, 1.3, turn)


def _zigzag(rows=3):
    # Rows across the middle of the top, each turned back into the next by a half circle.
    t = Turtle(124, 12, 0).line(72)
    for row in range(rows):
        t.arc(18, 180, "R" if row % 2 == 0 else "L").line(72)
    return t


def three_ways():
    # Three stations at once: a coil in each upper corner and rows down the middle.
    return {"theme": "default", "title": "Three Ways",
            "cannon": cannon(4, [("SFX_BOMB", 1), ("SFX_RAINBOW", 2)]),
            "trains": [train(0.35, TRACK_DEFAULT, _side_coil(False), 4, 14),
                       train(0.35, TRACK_DEFAULT_2, _zigzag(), 4, 14),
                       train(0.35, TRACK_DEFAULT_3, _side_coil(True), 4, 14)]}


GENTLE = [first_line, bends, first_spiral, twin_hooks, four_colours, two_coils, three_ways]


# --- the hard game -------------------------------------------------------------------

def ember_gate():
    # Four colours from the start, on the spiral of the gentle game turned round.
    t = Turtle(20, 204, 90).line(150).arc(30, 90, "R").line(110).spiral(75, 2.0, "R")
    return {"theme": "ember", "title": "Ember Gate",
            "cannon": cannon(4, [("SFX_RAINBOW", 3)]),
            "trains": [train(0.55, TRACK_EMBER, t, 4, 34)]}


def five_colours():
    # Five colours on the long loop into a spiral.
    t = Turtle(300, 204, 90).line(164).arc(26, 90, "L").line(224).arc(26, 90, "L")
    t.line(100).arc(30, 90, "L").line(40).spiral(62, 1.75, "L")
    return {"theme": "frost", "title": "Five Colours",
            "cannon": cannon(5, [("SFX_BOMB", 2), ("SFX_COLOUR_BOMB", 1)]),
            "trains": [train(0.55, TRACK_FROST, t, 5, 40, [("SFX_RAINBOW", 2)])]}


def triple():
    # Three stations at once, faster and longer than the gentle game's.
    return {"theme": "ember", "title": "Triple",
            "cannon": cannon(4, [("SFX_BOMB", 2)]),
            "trains": [train(0.45, TRACK_EMBER, _side_coil(False), 4, 18),
                       train(0.45, TRACK_EMBER_2, _zigzag(), 4, 18),
                       train(0.45, TRACK_EMBER_3, _side_coil(True), 4, 18)]}


def quickening():
    # Speed carriages in both trains, speed bubbles in the cannon.
    return {"theme": "ember", "title": "Quickening",
            "cannon": cannon(5, [("SFX_SPEED", 2), ("SFX_COLOUR_BOMB", 1)]),
            "trains": [train(0.60, TRACK_EMBER, _hook(False), 5, 24, [("SFX_SPEED", 2)]),
                       train(0.60, TRACK_EMBER_2, _hook(True), 5, 24, [("SFX_SPEED", 2)])]}


def long_haul():
    # One long fast train on the serpentine.
    t = Turtle(22, 204, 90).line(134).arc(28, 180, "R").line(60).arc(28, 180, "L")
    t.line(90).arc(28, 180, "R").line(90).arc(28, 180, "L").line(90).arc(28, 180, "R")
    t.line(100)
    return {"theme": "frost", "title": "Long Haul",
            "cannon": cannon(5, [("SFX_BOMB", 1), ("SFX_COLOUR_BOMB", 1), ("SFX_SPEED", 1),
                                 ("SFX_RAINBOW", 2)], reload=450),
            "trains": [train(1.00, TRACK_FROST, t, 5, 60,
                             [("SFX_SPEED", 2), ("SFX_RAINBOW", 2)])]}


def rush():
    # Three stations with five colours.
    return {"theme": "ember", "title": "Rush",
            "cannon": cannon(5, [("SFX_BOMB", 1), ("SFX_COLOUR_BOMB", 1)]),
            "trains": [train(0.50, TRACK_EMBER, _side_coil(False), 5, 22, [("SFX_SPEED", 1)]),
                       train(0.50, TRACK_EMBER_2, _zigzag(), 5, 22, [("SFX_RAINBOW", 2)]),
                       train(0.50, TRACK_EMBER_3, _side_coil(True), 5, 22,
                             [("SFX_SPEED", 1)])]}


def last_stand():
    # The last stand: two coils, five colours, every kind of special bubble.
    return {"theme": "frost", "title": "Last Stand",
            "cannon": cannon(5, [("SFX_SPEED", 2), ("SFX_BOMB", 2), ("SFX_RAINBOW", 2),
                                 ("SFX_COLOUR_BOMB", 1)]),
            "trains": [train(0.70, TRACK_FROST, _corner_spiral(False), 5, 32,
                             [("SFX_SPEED", 1), ("SFX_RAINBOW", 1)]),
                       train(0.70, TRACK_FROST_2, _corner_spiral(True), 5, 32,
                             [("SFX_SPEED", 1), ("SFX_RAINBOW", 1)])]}


HARD = [ember_gate, five_colours, long_haul, triple, quickening, rush, last_stand]

# The game file, the prefix of its level files and its levels in playing order.
GAMES = [("Easy Ride.gms", "gentle", GENTLE), ("Hard Ride.gms", "hard", HARD)]
