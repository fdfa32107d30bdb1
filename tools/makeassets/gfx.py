"""Play graphics of a theme: bubbles, cannon, background and HUD strip."""

import math
import random

from PIL import Image

import pixels
from pixels import KEY, mix, scale, clamp

BUBBLE = 13          # radius 6: the centre pixel is (6, 6)
LIGHT = (-0.45, -0.6, 0.66)


def _norm(v):
    m = math.sqrt(sum(c * c for c in v))
    return tuple(c / m for c in v)


def _coverage(fx, fy, cx, cy, r):
    inside = 0
    for j in range(4):
        for i in range(4):
            dx = fx + (i + 0.5) / 4 - cx
            dy = fy + (j + 0.5) / 4 - cy
            if dx * dx + dy * dy <= r * r:
                inside += 1
    return inside / 16.0


def sphere(img, cx, cy, r, colour_at, rim=0.5, gloss=1.0, key=KEY):
    """Paint a shaded ball; colour_at(nx, ny) gives the base colour of the
    surface at that normal, so balls can be patterned."""
    px = img.load()
    light = _norm(LIGHT)
    half = _norm((light[0], light[1], light[2] + 1.0))
    w, h = img.size
    for y in range(h):
        for x in range(w):
            if _coverage(x, y, cx, cy, r) < 0.5:
                continue
            dx = (x + 0.5 - cx) / r
            dy = (y + 0.5 - cy) / r
            d2 = dx * dx + dy * dy
            nz = math.sqrt(max(0.0, 1.0 - d2))
            n = (dx, dy, nz)
            base = colour_at(dx, dy)
            diffuse = max(0.0, sum(n[i] * light[i] for i in range(3)))
            spec = max(0.0, sum(n[i] * half[i] for i in range(3))) ** 28
            c = scale(base, 0.42 + 0.78 * diffuse)
            # light bounced back from below gives the lower right a lift
            back = max(0.0, dx * 0.5 + dy * 0.7) * (1 - nz) * 0.9
            c = mix(c, mix(base, (255, 255, 255), 0.25), back * 0.6)
            c = mix(c, (255, 255, 255), min(1.0, spec * 1.1 * gloss))
            dist = math.sqrt(d2)
            if dist * r > r - 1.05:
                c = scale(base, rim * 0.75)
            px[x, y] = pixels.safe(c)


def plain_bubble(colour):
    img = Image.new("RGB", (BUBBLE, BUBBLE), KEY)
    sphere(img, 6.5, 6.5, 6.45, lambda nx, ny: colour)
    return img


def colour_bomb(colours):
    """A ball of the five colours in wedges round a white core."""
    img = Image.new("RGB", (BUBBLE, BUBBLE), KEY)

    def at(nx, ny):
        if nx * nx + ny * ny < 0.09:
            return (250, 250, 250)
        a = (math.atan2(ny, nx) + math.pi * 0.6) % (2 * math.pi)
        return colours[int(a / (2 * math.pi) * 5) % 5]

    sphere(img, 6.5, 6.5, 6.45, at, rim=0.45)
    return img


def bomb(body, fuse, spark):
    img = Image.new("RGB", (BUBBLE, BUBBLE), KEY)
    sphere(img, 6.0, 7.0, 5.6, lambda nx, ny: body, rim=0.6, gloss=1.3)
    px = img.load()
    # the brass cap and the fuse leaving it to the upper right
    for (x, y) in ((7, 1), (8, 1), (7, 2), (8, 2)):
        px[x, y] = pixels.safe(fuse)
    px[9, 1] = pixels.safe(scale(fuse, 0.7))
    px[10, 0] = pixels.safe(spark[0])
    px[11, 1] = pixels.safe(spark[1])
    px[10, 1] = pixels.safe(spark[0])
    px[11, 0] = pixels.safe(spark[1])
    px[12, 2] = pixels.safe(spark[1])
    return img


def speed_bubble(shell, bolt):
    img = Image.new("RGB", (BUBBLE, BUBBLE), KEY)
    sphere(img, 6.5, 6.5, 6.45, lambda nx, ny: shell, rim=0.45)
    px = img.load()
    dark = scale(bolt, 0.55)
    shape = ["....##",
             "...##.",
             "..##..",
             ".#####",
             "...##.",
             "..##..",
             ".##...",
             ".#...."]
    for j, row in enumerate(shape):
        for i, ch in enumerate(row):
            if ch == "#":
                px[4 + i, 2 + j] = pixels.safe(bolt if j < 4 else dark)
    return img


def cannon(style):
    """The cannon, muzzle up, 27x36.  Its pivot is at 50% of the width and
    80% of the height, (13, 28); the loaded bubble, drawn before the cannon,
    sits 18 pixels above the pivot, inside the cradle at the muzzle."""
    w, h = 27, 36
    img = Image.new("RGB", (w, h), KEY)
    px = img.load()
    metal, dark, light, accent = (style["metal"], style["metal_dark"],
                                  style["metal_light"], style["accent"])
    light_dir = _norm((-0.6, -0.5, 0.62))

    def lit(base, nx, ny, gloss=1.0):
        nz = math.sqrt(max(0.0, 1 - nx * nx - ny * ny))
        d = max(0.0, nx * light_dir[0] + ny * light_dir[1] + nz * light_dir[2])
        c = mix(dark, base, min(1.0, 0.25 + 0.95 * d))
        spec = d ** 18 * gloss
        return mix(c, light, min(1.0, spec))

    bx, by = 13.5, 10.5          # centre of the loaded bubble
    for y in range(h):
        for x in range(w):
            fx, fy = x + 0.5, y + 0.5
            # the cradle: a thick ring round the lower part of the bubble
            d = math.hypot(fx - bx, fy - by)
            if 6.6 <= d <= 9.4 and fy >= by - 3.5:
                t = (d - 6.6) / 2.8
                nx = (fx - bx) / d * (t * 2 - 1)
                ny = (fy - by) / d * (t * 2 - 1)
                base = accent if t > 0.62 or fy < by - 1.5 else metal
                px[x, y] = pixels.safe(lit(base, nx * 0.9, ny * 0.9))
                if d > 9.0:
                    px[x, y] = pixels.safe(scale(dark, 0.9))
                continue
            # the barrel from the cradle down to the hub
            if 17.5 <= fy <= 24.5:
                hw = 4.6 - (fy - 17.5) * 0.12
                if abs(fx - 13.5) <= hw:
                    nx = (fx - 13.5) / (hw + 0.4)
                    base = accent if 19.0 <= fy <= 20.4 else metal
                    px[x, y] = pixels.safe(lit(base, nx, 0.0))
                    if abs(fx - 13.5) > hw - 0.9:
                        px[x, y] = pixels.safe(scale(dark, 0.9))
    hub = Image.new("RGB", (w, h), KEY)
    sphere(hub, 13.5, 28.5, 7.1, lambda nx, ny: metal, rim=0.45)
    hp = hub.load()
    for y in range(h):
        for x in range(w):
            if hp[x, y] != KEY:
                px[x, y] = hp[x, y]
    # a brass boss on the pivot
    for (x, y, c) in ((13, 28, accent), (14, 28, scale(accent, 0.75)),
                      (13, 29, scale(accent, 0.75)), (14, 29, scale(accent, 0.55)),
                      (12, 27, mix(accent, (255, 255, 255), 0.5))):
        px[x, y] = pixels.safe(c)
    return img
