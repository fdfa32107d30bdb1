"""The level background and the HUD strip of each theme."""

import math
import random

from PIL import Image

import paint
import pixels
from pixels import KEY, mix, scale

# Where the game writes on the strip (x ranges; the score font's letters land
# on strip rows 3-9) and where the cannon stands by default.
HUD_SLOTS = ((2, 63), (68, 133), (191, 251), (258, 318))
CANNON_X = 160
NEXT_BULLET = (176, 8)


def background(look):
    w, h = 320, 240
    img = paint.gradient(w, h, look["sky"])
    paint.clouds(img, look["seed"], look["cloud"], look["cloud_strength"])
    if look.get("nebula"):
        paint.clouds(img, look["seed"] + 5, look["nebula"], 0.3, cell=90, octaves=2)
    if look.get("grid"):
        _dot_grid(img, look["grid"], 20)
    if look.get("hills"):
        _hills(img, look)
    paint.stars(img, look["seed"] + 7, look["stars"], look["star_colours"])
    if look.get("embers"):
        _embers(img, look)
    if look.get("snow"):
        _snow(img, look)
    paint.vignette(img, look["vignette"])
    return img


def _dot_grid(img, colour, step):
    px = img.load()
    w, h = img.size
    for y in range(step // 2, h, step):
        for x in range(step // 2, w, step):
            px[x, y] = mix(px[x, y], colour, 0.5)


def _hills(img, look, hills=None):
    """Low far hills along the bottom, dark enough that track lines drawn
    over them still read; a theme may light their ridges."""
    px = img.load()
    w, h = img.size
    rng = random.Random(look["seed"] + 3)
    glow = look.get("ridge_glow")
    for layer, (colour, base, amp) in enumerate(hills or look["hills"]):
        phase = [rng.random() * 6.28 for _ in range(3)]
        for x in range(w):
            top = base - amp * (0.5 * math.sin(x / 37.0 + phase[0])
                                + 0.3 * math.sin(x / 17.0 + phase[1])
                                + 0.2 * math.sin(x / 7.0 + phase[2]))
            for y in range(max(0, int(top)), h):
                t = min(1.0, (y - top) / 40.0)
                c = mix(colour, scale(colour, 0.7), t)
                if glow and y - int(top) < 5:
                    c = mix(c, glow, 0.1 * (5 - (y - int(top))) / 5)
                px[x, y] = c
        del layer


def _embers(img, look):
    rng = random.Random(look["seed"] + 11)
    px = img.load()
    w, h = img.size
    for _ in range(look["embers"]):
        x, y = rng.randrange(w), rng.randrange(h)
        glow = rng.random()
        c = mix((255, 120, 30), (255, 220, 120), rng.random())
        px[x, y] = mix(px[x, y], c, 0.25 + 0.45 * glow)
        if glow > 0.85:
            for (dx, dy) in ((0, 1), (0, 2)):
                if y + dy < h:
                    px[x, y + dy] = mix(px[x, y + dy], c, 0.25 / dy)


def _snow(img, look):
    """Soft flakes: a bright centre and a faint cross."""
    rng = random.Random(look["seed"] + 13)
    px = img.load()
    w, h = img.size
    for _ in range(look["snow"]):
        x, y = rng.randrange(1, w - 1), rng.randrange(1, h - 1)
        a = 0.2 + 0.35 * rng.random()
        px[x, y] = mix(px[x, y], (240, 252, 255), a)
        if rng.random() < 0.3:
            for (dx, dy) in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                px[x + dx, y + dy] = mix(px[x + dx, y + dy], (240, 252, 255), a * 0.4)


def hud(look):
    """The 320x14 strip: a bevelled bar with dark slots for the four texts,
    a socket for the cannon and a dish for the waiting bubble.  Its two top
    corners are cut away (key colour)."""
    w, h = 320, 14
    body_top, body_bottom = look["hud"]
    img = paint.gradient(w, h, [(0, body_top), (1, body_bottom)])
    px = img.load()
    light, dark = look["hud_light"], look["hud_dark"]
    slot, slot_edge = look["hud_slot"], look["hud_slot_edge"]
    for x in range(w):
        px[x, 0] = light
        px[x, 1] = mix(light, body_top, 0.5)
    for (x0, x1) in HUD_SLOTS:
        for y in range(2, 13):
            for x in range(x0, x1):
                c = slot
                if y == 2 or x == x0:
                    c = slot_edge
                elif y == 12 or x == x1 - 1:
                    c = mix(body_bottom, light, 0.3)
                px[x, y] = c
    # the cannon's socket: a half disc under the pivot
    for y in range(2, h):
        for x in range(CANNON_X - 14, CANNON_X + 15):
            d = math.hypot(x + 0.5 - (CANNON_X + 0.5), y + 0.5 - 4.5)
            if d <= 10.5:
                px[x, y] = mix(slot, slot_edge, 0.3) if d > 9.3 else slot
            elif d <= 12.0:
                px[x, y] = mix(body_bottom, light, 0.35)
    # the dish of the next bubble
    nx, ny = NEXT_BULLET
    for y in range(1, h):
        for x in range(nx - 9, nx + 10):
            d = math.hypot(x + 0.5 - (nx + 0.5), y + 0.5 - (ny + 0.5))
            if d <= 7.5:
                px[x, y] = mix(slot, slot_edge, 0.5) if d > 6.4 else slot
    # cut the top corners
    for (cx, sign) in ((0, 1), (w - 1, -1)):
        for y in range(3):
            for k in range(3 - y):
                px[cx + sign * k, y] = KEY
    del dark
    return img
