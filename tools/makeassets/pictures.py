"""The fixed pictures of the menu screens: title, menu, menu button face,
about, options, fastest times and the end of a game."""

import math

from PIL import Image, ImageDraw, ImageFilter

import paint
import pixels
import scenery
from pixels import KEY, mix, scale

TITLE_FACE = "DejaVuSans-Bold.ttf"
TEXT_FACE = "DejaVuSans.ttf"
BOLD_FACE = "DejaVuSans-Bold.ttf"
INK = (240, 244, 255)
SHADOW = (16, 16, 28)


def logo(img, cx, cy, size, colours=((255, 255, 255), (160, 220, 255), (60, 130, 255),
                                        (40, 70, 200))):
    """The game's name, smoothed, with a dark rim and a drop shadow."""
    f = paint.font(TITLE_FACE, size)
    mask = Image.new("L", img.size, 0)
    d = ImageDraw.Draw(mask)
    d.text((cx, cy), "Quendrel", font=f, fill=255, anchor="mm")
    rim = mask.filter(ImageFilter.MaxFilter(5))
    shadow = Image.new("L", img.size, 0)
    shadow.paste(rim, (2, 3))
    paint._fill(img, shadow, (10, 12, 30), None)
    paint._fill(img, rim, (14, 18, 48), None)
    paint._fill(img, mask, paint.vertical_fill(list(colours)), None)
    # a glint across the upper half of the letters
    px = img.load()
    mp = mask.load()
    bb = mask.getbbox()
    mid = bb[1] + (bb[3] - bb[1]) * 0.42
    for y in range(bb[1], bb[3]):
        for x in range(bb[0], bb[2]):
            if mp[x, y] > 200 and abs(y - mid) < 1.0:
                px[x, y] = mix(px[x, y], (255, 255, 255), 0.5)
    return bb


def night_sky(look, hills=True):
    img = paint.gradient(320, 240, look["sky"])
    paint.clouds(img, look["seed"] + 50, look["cloud"], look["cloud_strength"] * 1.2)
    paint.stars(img, look["seed"] + 51, look["stars"] * 2, look["star_colours"])
    if hills and (look.get("picture_hills") or look.get("hills")):
        scenery._hills(img, look, look.get("picture_hills"))
    paint.vignette(img, look["vignette"])
    return img


def _rotated(sprite, degrees):
    big = sprite.rotate(degrees, resample=Image.NEAREST, expand=True, fillcolor=KEY)
    return big


def _cannon(img, cannon, bubble, px, py, degrees):
    """The cannon turned about its pivot at (px, py), its bubble loaded."""
    rad = math.radians(degrees)
    paint.paste_keyed(img, bubble, px - 18 * math.sin(rad), py - 18 * math.cos(rad))
    c = _rotated(cannon, degrees)
    # the pivot sits 10 pixels below the centre of the upright picture
    pixels.blit_keyed(img, c, int(round(px - 10 * math.sin(rad))) - c.size[0] // 2,
                      int(round(py - 10 * math.cos(rad))) - c.size[1] // 2)


def _track_curve(fn, t0, t1, n=200):
    return paint.curve(fn, t0, t1, n)


def intro(look, bubbles, cannon):
    img = night_sky(look)
    # a train winding across the screen under the title
    path = _track_curve(lambda t: (t, 160 - 26 * math.sin((t + 30) / 340 * math.pi * 2.0)),
                        -20, 340)
    paint.track(img, path, (200, 210, 235), (30, 36, 70))
    order = [bubbles[k] for k in ("red", "red", "blue", "green", "green", "green", "yellow",
                                  "orange", "blue", "blue", "red", "yellow", "yellow",
                                  "orange", "green", "blue")]
    paint.bubble_train(img, path, order, 16, start=2)
    # the cannon at the bottom, a bubble just fired at the train
    angle = 24
    rad = math.radians(angle)
    px, py = 160, 226
    _cannon(img, cannon, bubbles["yellow"], px, py, angle)
    for k, d in enumerate((34, 42, 50)):
        x, y = px - d * math.sin(rad), py - d * math.cos(rad)
        img.putpixel((int(x), int(y)), mix(img.getpixel((int(x), int(y))),
                                           (255, 240, 160), 0.3 + 0.2 * k))
    paint.paste_keyed(img, bubbles["orange"], px - 62 * math.sin(rad), py - 62 * math.cos(rad))
    logo(img, 160, 56, 46)
    paint.btext(img, (160, 88), "a bubble train puzzle", TEXT_FACE, 10, (200, 220, 255),
                SHADOW, align="m")
    paint.btext(img, (300, 226), "Press any key", BOLD_FACE, 9, (255, 236, 150), SHADOW,
                align="r")
    paint.btext(img, (20, 226), "the Quendrel team", TEXT_FACE, 8, (150, 170, 210), SHADOW)
    return img


def menu(look, bubbles, cannon):
    img = night_sky(look)
    # the column the buttons stand in
    col = paint.panel(120, 186, look["menu_panel"][0], look["menu_panel"][1],
                      look["menu_panel_light"], look["menu_panel_dark"], radius=8)
    pixels.blit_keyed(img, col, 24, 30)
    # three bubbles in the gap between "Options" and "About Us"
    for i, k in enumerate(("blue", "yellow", "red")):
        paint.paste_keyed(img, bubbles[k], 70 + i * 14, 137)
    # the title and a spiral of track with its train on the right
    logo(img, 234, 40, 30)
    paint.btext(img, (234, 58), "a bubble train puzzle", TEXT_FACE, 9, (200, 220, 255),
                SHADOW, align="m")
    cx, cy = 236, 140
    spiral = _track_curve(lambda t: (cx + (10 + 5.2 * t) * math.cos(t),
                                     cy - (10 + 5.2 * t) * math.sin(t) * 0.8),
                          0.8, 11.2, 400)
    paint.track(img, spiral, (210, 200, 140), (40, 36, 40))
    order = [bubbles[k] for k in ("green", "green", "blue", "red", "red", "yellow",
                                  "yellow", "yellow", "orange", "blue", "green",
                                  "red", "orange", "orange", "blue", "yellow")]
    paint.bubble_train(img, spiral[::-1], order, 16, start=0)
    _cannon(img, cannon, bubbles["red"], 286, 218, 30)
    paint.btext(img, (314, 228), "the Quendrel team", TEXT_FACE, 8, (150, 170, 210),
                SHADOW, align="r")
    return img


def menu_button(look):
    w, h = 104, 26
    img = paint.panel(w, h, look["button"][0], look["button"][1], look["button_light"],
                      look["button_dark"], radius=9)
    px = img.load()
    # a soft gloss over the upper half
    for y in range(3, 11):
        for x in range(6, w - 6):
            if px[x, y] != KEY:
                px[x, y] = mix(px[x, y], (255, 255, 255), 0.10 * (11 - y) / 8)
    return img


def _wrap(font, text, width):
    lines, cur = [], ""
    for word in text.split():
        trial = (cur + " " + word).strip()
        if font.text_width(trial) > width and cur:
            lines.append(cur)
            cur = word
        else:
            cur = trial
    if cur:
        lines.append(cur)
    return lines


def _inset_box(img, x0, y0, w, h, look):
    box = Image.new("RGB", (w, h), look["dialog_box"])
    bp = box.load()
    for x in range(w):
        bp[x, 0] = look["dialog_dark"]
        bp[x, h - 1] = look["dialog_light"]
    for y in range(h):
        bp[0, y] = look["dialog_dark"]
        bp[w - 1, y] = look["dialog_light"]
    img.paste(box, (x0, y0))


HANDHELD_KEYS = [("Stick left, right", "turn the cannon"),
                 ("X", "fire"),
                 ("B", "swap the bubbles"),
                 ("START", "pause / go on"),
                 ("SELECT", "end the game"),
                 ("L, R", "level back, on *"),
                 ("VOL +, -", "volume"),
                 ("Stick, X", "pointer, click")]

KEYBOARD_KEYS = [("Arrows", "stick (two: diagonal)"),
                 ("Return, Enter", "stick press"),
                 ("Escape", "START"),
                 ("Space", "SELECT"),
                 ("l r a b x y", "L R A B X Y"),
                 ("+, -", "VOL +, -"),
                 ("Mouse", "pointer, click"),
                 ("u, F11", "snapshot, full screen")]


def about(look, bubbles):
    w, h = 300, 200
    img = paint.panel(w, h, look["dialog"][0], look["dialog"][1], look["dialog_light"],
                      look["dialog_dark"], radius=8)
    logo(img, 150, 15, 22)
    for i, k in enumerate(("red", "yellow", "blue")):
        paint.paste_keyed(img, bubbles[k], 28 + i * 13, 15)
    for i, k in enumerate(("green", "orange", "red")):
        paint.paste_keyed(img, bubbles[k], 246 + i * 13, 15)
    small = paint.bitmap_font(TEXT_FACE, 8, INK)
    paint.btext(img, (150, 29), "an action puzzle for the handheld and the desktop",
                TEXT_FACE, 8, (200, 220, 255), SHADOW, align="m")
    desc = ("Trains of coloured bubbles roll along their tracks. Turn the cannon "
            "and fire: three or more touching bubbles of one colour burst. Clear "
            "every train before one reaches the end of its track. Bombs blast, "
            "colour bombs clear a colour, speed bubbles change the pace.")
    for i, s in enumerate(_wrap(small, desc, 282)):
        paint.btext(img, (9, 41 + i * 10), s, TEXT_FACE, 8, INK, SHADOW)
    for (x0, title, rows) in ((7, "HANDHELD", HANDHELD_KEYS),
                              (151, "KEYBOARD", KEYBOARD_KEYS)):
        _inset_box(img, x0, 84, 142, 99, look)
        paint.btext(img, (x0 + 71, 86), title, BOLD_FACE, 9, (255, 236, 150), SHADOW,
                    align="m")
        for i, (k, v) in enumerate(rows):
            paint.btext(img, (x0 + 4, 97 + i * 10), k, TEXT_FACE, 8, (170, 220, 255),
                        SHADOW)
            paint.btext(img, (x0 + 138, 97 + i * 10), v, TEXT_FACE, 8, INK, SHADOW,
                        align="r")
    paint.btext(img, (150, 185), "* while paused.   Made by the Quendrel team.",
                TEXT_FACE, 8, (255, 236, 150), SHADOW, align="m")
    return img


def options(look, bubbles, cannon):
    w, h = 240, 160
    img = paint.panel(w, h, look["dialog"][0], look["dialog"][1], look["dialog_light"],
                      look["dialog_dark"], radius=8)
    paint.btext(img, (83, 5), "Options", BOLD_FACE, 11, (255, 236, 150), SHADOW, align="m")
    px = img.load()
    # rules under the three group titles drawn by the game
    for y in (33, 55, 110):
        for x in (range(12, 154) if y != 110 else range(12, 228)):
            px[x, y] = look["dialog_dark"]
            px[x, y + 1] = look["dialog_light"]
    # a framed picture in the free corner on the right
    frame = paint.gradient(66, 98, [(0, look["sky"][0][1]), (1, look["sky"][-1][1])])
    paint.stars(frame, 9, 30, look["star_colours"])
    fp = frame.load()
    for x in range(66):
        fp[x, 0] = look["dialog_dark"]
        fp[x, 97] = look["dialog_light"]
    for y in range(98):
        fp[0, y] = look["dialog_dark"]
        fp[65, y] = look["dialog_light"]
    img.paste(frame, (164, 8))
    arc = _track_curve(lambda t: (197 + 24 * math.cos(t), 50 - 24 * math.sin(t) * 0.7),
                       0.2, math.pi - 0.2, 80)
    paint.track(img, arc, (210, 200, 140), None)
    order = [bubbles[k] for k in ("red", "red", "green", "blue", "blue", "yellow")]
    paint.bubble_train(img, arc, order, 6)
    _cannon(img, cannon, bubbles["green"], 197, 94, 12)
    return img


# Where the game writes the fastest-times table's rows in its window: the top of row i is
# at FASTEST_FIRST_ROW + FASTEST_ROW_PITCH * i.
FASTEST_FIRST_ROW = 50
FASTEST_ROW_PITCH = 10
FASTEST_ROWS = 10


def fastest(look, bubbles):
    w, h = 240, 160
    img = paint.panel(w, h, look["dialog"][0], look["dialog"][1], look["dialog_light"],
                      look["dialog_dark"], radius=8)
    paint.btext(img, (120, 6), "Fastest Times", BOLD_FACE, 11, (255, 236, 150), SHADOW,
                align="m")
    for i, k in enumerate(("blue", "red", "green")):
        paint.paste_keyed(img, bubbles[k], 18 + i * 13, 13)
    for i, k in enumerate(("yellow", "orange", "blue")):
        paint.paste_keyed(img, bubbles[k], 196 + i * 13, 13)
    px = img.load()
    # The heading band (the game writes the heading at 30), and a stripe for each of the
    # ten rows, every other one shaded. A stripe is its row's ten pixel rows from the top,
    # which hold every glyph of the ringed menu font whole but for the descenders.
    for y in range(27, 42):
        for x in range(5, w - 5):
            px[x, y] = look["dialog_box"] if 28 <= y <= 40 else look["dialog_dark"]
    for i in range(0, FASTEST_ROWS, 2):
        y0 = FASTEST_FIRST_ROW + FASTEST_ROW_PITCH * i
        for y in range(y0, y0 + FASTEST_ROW_PITCH):
            for x in range(5, w - 5):
                px[x, y] = mix(px[x, y], look["dialog_box"], 0.55)
    return img


def endgame(look, bubbles):
    img = night_sky(look)
    # bursts of bubbles in the sky, keeping the middle band clear for the
    # messages
    import random
    rng = random.Random(look["seed"] + 77)
    names = ["blue", "red", "green", "yellow", "orange"]
    for (cx, cy, r, n) in ((52, 46, 30, 10), (262, 38, 26, 9), (160, 26, 18, 8),
                           (30, 200, 16, 7), (292, 196, 18, 8)):
        colour = names[rng.randrange(5)]
        for k in range(n):
            a = 2 * math.pi * k / n
            x = cx + r * math.cos(a)
            y = cy + r * math.sin(a)
            d = ImageDraw.Draw(img)
            d.line([(cx + 0.35 * r * math.cos(a), cy + 0.35 * r * math.sin(a)),
                    (x - 6 * math.cos(a), y - 6 * math.sin(a))],
                   fill=mix(look["sky"][0][1], (255, 240, 200), 0.35))
            paint.paste_keyed(img, bubbles[colour], x, y)
        paint.paste_keyed(img, bubbles[names[rng.randrange(5)]], cx, cy)
    # a track along the bottom with a long train
    path = _track_curve(lambda t: (t, 222 - 10 * math.sin(t / 320 * math.pi)), -10, 330)
    paint.track(img, path, (210, 200, 140), (30, 36, 70))
    order = [bubbles[names[(i * 2 + i // 3) % 5]] for i in range(30)]
    paint.bubble_train(img, path[40:-40], order, 30)
    # a faint glow behind the message rows
    px = img.load()
    for y in range(100, 166):
        for x in range(320):
            t = 1.0 - abs(y - 130) / 36.0
            px[x, y] = mix(px[x, y], look["glow"], 0.25 * max(0.0, t))
    return img
