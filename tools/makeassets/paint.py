"""Small painting helpers: gradients, noise, panels, text, bubble trains."""

import math
import random

from PIL import Image, ImageDraw, ImageFont, ImageFilter

import pixels
from pixels import KEY, mix, scale, clamp

DEJAVU = "/usr/share/fonts/truetype/dejavu/"


def gradient(w, h, stops):
    """A vertical gradient through (position 0..1, colour) stops."""
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        t = y / max(1, h - 1)
        for i in range(len(stops) - 1):
            p0, c0 = stops[i]
            p1, c1 = stops[i + 1]
            if p0 <= t <= p1:
                c = mix(c0, c1, (t - p0) / max(1e-9, p1 - p0))
                break
        else:
            c = stops[-1][1]
        for x in range(w):
            px[x, y] = c
    return img


class Noise:
    """Smooth value noise on a fixed seed."""

    def __init__(self, seed, cell):
        self.rng = random.Random(seed)
        self.cell = cell
        self.table = {}

    def _at(self, i, j):
        k = (i, j)
        if k not in self.table:
            self.table[k] = self.rng.random()
        return self.table[k]

    def value(self, x, y):
        fx, fy = x / self.cell, y / self.cell
        i, j = int(math.floor(fx)), int(math.floor(fy))
        tx, ty = fx - i, fy - j
        tx = tx * tx * (3 - 2 * tx)
        ty = ty * ty * (3 - 2 * ty)
        a = self._at(i, j) + (self._at(i + 1, j) - self._at(i, j)) * tx
        b = self._at(i, j + 1) + (self._at(i + 1, j + 1) - self._at(i, j + 1)) * tx
        return a + (b - a) * ty


def clouds(img, seed, colour, strength, cell=48, octaves=3):
    """Blend soft clouds of a colour over an image."""
    layers = [Noise(seed + k, cell / (2 ** k)) for k in range(octaves)]
    px = img.load()
    w, h = img.size
    for y in range(h):
        for x in range(w):
            v = 0.0
            amp = 1.0
            tot = 0.0
            for n in layers:
                v += n.value(x, y) * amp
                tot += amp
                amp *= 0.5
            v = v / tot
            v = max(0.0, (v - 0.45) / 0.55)
            px[x, y] = mix(px[x, y], colour, v * strength)


def stars(img, seed, count, colours, avoid=None):
    rng = random.Random(seed)
    px = img.load()
    w, h = img.size
    for _ in range(count):
        x, y = rng.randrange(w), rng.randrange(h)
        if avoid and avoid(x, y):
            continue
        c = colours[rng.randrange(len(colours))]
        bright = rng.random()
        px[x, y] = mix(px[x, y], c, 0.35 + 0.65 * bright)
        if bright > 0.93 and 0 < x < w - 1 and 0 < y < h - 1:
            for (dx, dy) in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                px[x + dx, y + dy] = mix(px[x + dx, y + dy], c, 0.4)


def vignette(img, strength):
    px = img.load()
    w, h = img.size
    for y in range(h):
        for x in range(w):
            dx = (x - w / 2) / (w / 2)
            dy = (y - h / 2) / (h / 2)
            d = min(1.0, math.sqrt(dx * dx + dy * dy) / 1.3)
            px[x, y] = scale(px[x, y], 1.0 - strength * d * d)


def rounded_mask(w, h, r):
    """Pixels inside a rounded rectangle (hard edged)."""
    inside = set()
    for y in range(h):
        for x in range(w):
            cx = min(max(x + 0.5, r), w - r)
            cy = min(max(y + 0.5, r), h - r)
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                inside.add((x, y))
    return inside


def panel(w, h, top, bottom, light, dark, radius=6, border=2, key=KEY):
    """A keyed panel: a rounded rectangle with a raised rim; the corners
    outside it are the key colour."""
    img = gradient(w, h, [(0, top), (1, bottom)])
    inside = rounded_mask(w, h, radius)
    inner = [rounded_mask(w - 2 * k, h - 2 * k, max(1, radius - k))
             for k in range(1, border + 1)]
    px = img.load()
    for y in range(h):
        for x in range(w):
            if (x, y) not in inside:
                px[x, y] = key
                continue
            for k, m in enumerate(inner):
                if (x - k - 1, y - k - 1) not in m:
                    lit = (x + 0.5) / w + (y + 0.5) / h < 1.0
                    c = light if lit else dark
                    if k > 0:
                        c = mix(c, px[x, y], 0.45)
                    px[x, y] = c
                    break
    return img


def font(face, size):
    return ImageFont.truetype(DEJAVU + face, size)


def text(img, xy, s, face, size, fill, shadow=None, outline=None,
         anchor="la", mono=True, spacing=0):
    """Write text on an opaque picture.  Small text is drawn hinted in
    monochrome so that it stays crisp; large text may be smoothed."""
    f = font(face, size)
    mask = Image.new("L", img.size, 0)
    d = ImageDraw.Draw(mask)
    d.fontmode = "1" if mono else "L"
    if spacing:
        x, y = xy
        total = sum(d.textlength(ch, font=f) + spacing for ch in s) - spacing
        if anchor[0] == "m":
            x -= total / 2
        for ch in s:
            d.text((x, y), ch, font=f, fill=255, anchor="l" + anchor[1])
            x += d.textlength(ch, font=f) + spacing
    else:
        d.text(xy, s, font=f, fill=255, anchor=anchor)
    _paint_mask(img, mask, fill, shadow, outline)
    return d.textbbox(xy, s, font=f, anchor=anchor)


def _paint_mask(img, mask, fill, shadow, outline):
    if outline is not None:
        ring = mask.filter(ImageFilter.MaxFilter(3))
        _fill(img, ring, outline, None)
    if shadow is not None:
        sh = Image.new("L", img.size, 0)
        base = mask if outline is None else mask.filter(ImageFilter.MaxFilter(3))
        sh.paste(base, (1, 1))
        _fill(img, sh, shadow, None)
    _fill(img, mask, fill, mask.getbbox())


def _fill(img, mask, fill, box):
    px = img.load()
    mp = mask.load()
    w, h = img.size
    bb = mask.getbbox()
    if bb is None:
        return
    x0, y0, x1, y1 = bb
    for y in range(y0, y1):
        for x in range(x0, x1):
            a = mp[x, y]
            if a == 0:
                continue
            if callable(fill):
                c = fill(x, y, bb)
            else:
                c = fill
            px[x, y] = mix(px[x, y], c, a / 255.0)


def vertical_fill(colours):
    """A fill function running through colours from the top to the bottom
    of the text's box."""
    def f(x, y, bb):
        t = (y - bb[1]) / max(1, bb[3] - bb[1] - 1)
        t = max(0.0, min(1.0, t))
        pos = t * (len(colours) - 1)
        i = min(len(colours) - 2, int(pos))
        return mix(colours[i], colours[i + 1], pos - i)
    return f


def line(img, p0, p1, colour, width=1):
    d = ImageDraw.Draw(img)
    d.line([p0, p1], fill=colour, width=width)


def paste_keyed(img, sprite, cx, cy):
    """Put a keyed sprite centred on (cx, cy)."""
    w, h = sprite.size
    pixels.blit_keyed(img, sprite, int(round(cx)) - w // 2, int(round(cy)) - h // 2)


def polyline_points(points, step):
    """Points every `step` pixels along a polyline."""
    out = []
    carry = 0.0
    for i in range(len(points) - 1):
        (x0, y0), (x1, y1) = points[i], points[i + 1]
        seg = math.hypot(x1 - x0, y1 - y0)
        d = carry
        while d <= seg:
            t = d / seg if seg else 0
            out.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * t))
            d += step
        carry = d - seg
    return out


def curve(fn, t0, t1, n):
    return [fn(t0 + (t1 - t0) * i / n) for i in range(n + 1)]


def track(img, points, rail, sleeper=None):
    """A track drawn the way the game draws one: a one-pixel line, here with
    a faint shadow so that pictures read well."""
    d = ImageDraw.Draw(img)
    if sleeper is not None:
        d.line([(x + 1, y + 1) for (x, y) in points], fill=sleeper, width=1)
    d.line(points, fill=rail, width=1)


def bubble_train(img, points, bubbles, count, start=0.0):
    """Bubbles 12 pixels apart along a polyline."""
    spots = polyline_points(points, 12)
    for i, (x, y) in enumerate(spots[int(start):int(start) + count]):
        paste_keyed(img, bubbles[i % len(bubbles)], x, y)


_bitmap_fonts = {}


def bitmap_font(face, size, ink, shadow=None, outline=None):
    """A font image like the game's own, for text painted into pictures:
    glyphs hinted in monochrome and set one pixel apart."""
    import fonts
    key = (face, size, str(ink), shadow, outline)
    if key not in _bitmap_fonts:
        style = fonts.FontStyle(face, size, ink, shadow=shadow, outline=outline)
        _bitmap_fonts[key] = fonts.BitmapFont(fonts.render(style))
    return _bitmap_fonts[key]


def btext(img, xy, s, face, size, ink, shadow=None, align="l", valign="t"):
    """Write text with a bitmap font; xy is the left, centre or right end
    (align l, m, r) of the top, middle or bottom (valign t, m, b).  The
    shadow is a second pass one pixel down and right, so it does not widen
    the spacing."""
    f = bitmap_font(face, size, ink)
    w = f.text_width(s)
    x, y = xy
    if align == "m":
        x -= w // 2
    elif align == "r":
        x -= w
    if valign == "m":
        y -= f.height // 2
    elif valign == "b":
        y -= f.height
    if shadow is not None:
        sf = bitmap_font(face, size, shadow)
        sf.draw(img, (x + 1, y + 1, x + w + 2, y + 1 + f.height), 0, 0, s)
    f.draw(img, (x, y, x + w + 1, y + f.height), 0, 0, s)
    return w
