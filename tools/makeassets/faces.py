"""The 28x28 faces of the level editor's buttons."""

import math

from PIL import Image, ImageDraw

import pixels
from pixels import mix

SIZE = 28
ICON = (28, 36, 78)
RED = (210, 40, 40)
GREEN = (30, 150, 60)
TRACK = (90, 70, 40)


def _base(active):
    img = Image.new("RGB", (SIZE, SIZE))
    px = img.load()
    if active:
        top, bottom = (255, 228, 130), (230, 170, 60)
        light, dark = (120, 90, 30), (255, 246, 210)
    else:
        top, bottom = (200, 206, 220), (150, 158, 178)
        light, dark = (240, 244, 252), (70, 74, 92)
    for y in range(SIZE):
        c = mix(top, bottom, y / (SIZE - 1))
        for x in range(SIZE):
            px[x, y] = c
    for i in range(SIZE):
        px[i, 0] = px[0, i] = (40, 42, 56)
        px[i, SIZE - 1] = px[SIZE - 1, i] = (40, 42, 56)
    for i in range(1, SIZE - 1):
        px[i, 1] = light
        px[1, i] = light
        px[i, SIZE - 2] = dark
        px[SIZE - 2, i] = dark
    return img


def _dots(d, pts, colour):
    for (x, y) in pts:
        d.rectangle([x - 1, y - 1, x + 1, y + 1], fill=colour)


def _arrow(d, x, y, direction, colour, size=5):
    """A filled triangle pointing left (-1) or right (+1), tip at x."""
    for k in range(size):
        d.line([(x - direction * k, y - k), (x - direction * k, y + k)], fill=colour)


def _cross(d, cx, cy, r, colour):
    for o in (0, 1):
        d.line([(cx - r + o, cy - r), (cx + r + o, cy + r)], fill=colour)
        d.line([(cx + r + o, cy - r), (cx - r + o, cy + r)], fill=colour)


def _segment(d, y, x0, x1):
    d.line([(x0, y), (x1, y)], fill=TRACK, width=2)
    for x in range(x0 + 1, x1, 3):
        d.line([(x, y - 2), (x, y + 2)], fill=TRACK)


def _ball(d, cx, cy, colour):
    d.ellipse([cx - 3, cy - 3, cx + 3, cy + 3], fill=colour, outline=mix(colour, ICON, 0.6))
    d.point((cx - 1, cy - 1), fill=(255, 255, 255))


def draw_line(d):
    d.line([(7, 20), (20, 7)], fill=ICON, width=2)
    _dots(d, [(7, 20), (20, 7)], RED)


def draw_arc(d):
    d.arc([5, 6, 27, 28], 180, 270, fill=ICON, width=2)
    _dots(d, [(6, 17), (16, 7)], RED)


def draw_spiral(d):
    pts = []
    for i in range(120):
        t = i / 119 * 3.3 * math.pi
        r = 1.5 + 2.6 * t / math.pi * 1.2
        pts.append((14 + r * math.cos(t), 14 - r * math.sin(t)))
    d.line(pts, fill=ICON, width=1)
    _dots(d, [pts[-1]], RED)


def draw_remove_section(d):
    _segment(d, 17, 5, 22)
    _cross(d, 13, 10, 4, RED)


def draw_previous_section(d):
    _segment(d, 19, 8, 22)
    _arrow(d, 6, 10, -1, ICON, 5)
    d.line([(6, 10), (21, 10)], fill=ICON, width=2)


def draw_next_section(d):
    _segment(d, 19, 5, 19)
    _arrow(d, 21, 10, 1, ICON, 5)
    d.line([(6, 10), (21, 10)], fill=ICON, width=2)


def draw_new_track(d):
    _segment(d, 20, 4, 23)
    d.rectangle([12, 4, 15, 15], fill=GREEN)
    d.rectangle([8, 8, 19, 11], fill=GREEN)


def draw_remove_track(d):
    _segment(d, 20, 4, 23)
    d.rectangle([7, 8, 20, 11], fill=RED)


def draw_previous_track(d):
    _arrow(d, 5, 13, -1, ICON, 6)
    _arrow(d, 13, 13, -1, ICON, 6)
    _segment(d, 22, 5, 22)


def draw_next_track(d):
    _arrow(d, 22, 13, 1, ICON, 6)
    _arrow(d, 14, 13, 1, ICON, 6)
    _segment(d, 22, 5, 22)


def draw_train_props(d):
    _segment(d, 20, 3, 24)
    for i, c in enumerate(((220, 40, 50), (40, 110, 230), (40, 180, 60))):
        _ball(d, 7 + i * 7, 15, c)
    d.rectangle([20, 4, 22, 5], fill=ICON)
    d.rectangle([20, 7, 22, 11], fill=ICON)


def draw_cannon_props(d):
    d.rectangle([11, 6, 16, 17], fill=(110, 120, 150), outline=ICON)
    d.rectangle([9, 5, 18, 7], fill=(200, 160, 60), outline=ICON)
    d.ellipse([7, 14, 20, 25], fill=(110, 120, 150), outline=ICON)
    d.point((11, 17), fill=(230, 236, 250))


def draw_grid_props(d):
    for k in range(4):
        v = 5 + k * 6
        d.line([(5, v), (23, v)], fill=ICON)
        d.line([(v, 5), (v, 23)], fill=ICON)
    d.rectangle([11, 11, 17, 17], fill=(255, 230, 120))
    d.rectangle([11, 11, 17, 17], outline=ICON)


def draw_load(d):
    d.polygon([(4, 9), (10, 9), (12, 11), (23, 11), (23, 22), (4, 22)],
              fill=(230, 190, 80), outline=ICON)
    d.line([(5, 13), (22, 13)], fill=(250, 220, 140))
    d.line([(14, 20), (14, 4)], fill=GREEN, width=2)
    d.polygon([(10, 8), (14, 3), (18, 8)], fill=GREEN)


def draw_save(d):
    d.rectangle([5, 5, 22, 22], fill=(60, 90, 170), outline=ICON)
    d.rectangle([9, 6, 18, 11], fill=(230, 234, 244))
    d.rectangle([15, 7, 16, 10], fill=ICON)
    d.rectangle([8, 15, 19, 22], fill=(200, 206, 220))
    d.line([(10, 17), (17, 17)], fill=ICON)
    d.line([(10, 19), (17, 19)], fill=ICON)


def draw_quit(d):
    d.rectangle([6, 4, 17, 23], fill=(140, 90, 50), outline=ICON)
    d.rectangle([8, 6, 15, 21], fill=(30, 30, 40))
    d.polygon([(8, 6), (14, 8), (14, 23), (8, 21)], fill=(180, 120, 70), outline=ICON)
    d.point((13, 15), fill=(240, 210, 120))
    _arrow(d, 24, 14, 1, RED, 4)
    d.line([(17, 14), (22, 14)], fill=RED, width=2)


# (file, drawer, pressed look)
FACES = (
    ("load.png", draw_load, False),
    ("save.png", draw_save, False),
    ("quit.png", draw_quit, False),
    ("line.png", draw_line, False),
    ("line-a.png", draw_line, True),
    ("arc.png", draw_arc, False),
    ("arc-a.png", draw_arc, True),
    ("spiral.png", draw_spiral, False),
    ("spiral-a.png", draw_spiral, True),
    ("removetracksection.png", draw_remove_section, False),
    ("previoustracksection.png", draw_previous_section, False),
    ("nexttracksection.png", draw_next_section, False),
    ("newtrack.png", draw_new_track, False),
    ("removetrack.png", draw_remove_track, False),
    ("previoustrack.png", draw_previous_track, False),
    ("nexttrack.png", draw_next_track, False),
    ("trainprops.png", draw_train_props, False),
    ("cannonprops.png", draw_cannon_props, False),
    ("gridprops.png", draw_grid_props, False),
)


def make(name_drawer_active):
    _, drawer, active = name_drawer_active
    img = _base(active)
    drawer(ImageDraw.Draw(img))
    return img


def make_all(folder):
    out = []
    for entry in FACES:
        img = make(entry)
        out.append((entry[0], pixels.save(img, folder + "/" + entry[0], keyed=False)))
    return out
