"""Pixel helpers shared by every picture the generator makes.

The game converts every image to the 16-bit 565 screen format and compares
colours there: a colour key matches every pixel with the same 565 value, and
every window surface treats the value 0 as see-through.  So each picture is
checked and mended in 565 terms before it is written.
"""

from PIL import Image

KEY = (255, 0, 255)        # the key colour of every keyed picture
NEAR_BLACK = (16, 16, 16)  # what "black" is drawn as


def rgb565(c):
    r, g, b = c[0], c[1], c[2]
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)


def clamp(v, lo=0, hi=255):
    return lo if v < lo else hi if v > hi else int(v)


def mix(a, b, t):
    """Blend colour a towards b by t in 0..1."""
    return tuple(clamp(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def scale(c, f):
    return tuple(clamp(round(v * f)) for v in c[:3])


def add(c, d):
    return tuple(clamp(c[i] + d) for i in range(3))


def safe(c):
    """A colour that never maps to 0 in 565."""
    c = tuple(clamp(v) for v in c[:3])
    if rgb565(c) == 0:
        return NEAR_BLACK
    return c


def new(w, h, colour):
    return Image.new("RGB", (w, h), tuple(colour))


def finish(img, keyed):
    """Mend an image so that the game shows exactly what was drawn.

    Every pixel that would be 0 in 565 becomes near-black.  In a keyed
    image the top-left pixel is the key; any other pixel whose 565 value
    equals the key's would vanish, so it is nudged away from it.
    """
    img = img.convert("RGB")
    px = img.load()
    w, h = img.size
    key = px[0, 0]
    key565 = rgb565(key)
    for y in range(h):
        for x in range(w):
            c = px[x, y]
            if keyed and c == key:
                continue
            v = rgb565(c)
            if v == 0:
                px[x, y] = NEAR_BLACK
            elif keyed and v == key565:
                px[x, y] = (c[0], clamp(c[1] + 8), c[2])
    return img


def check(img, keyed, name):
    """Raise if an image breaks the rules above."""
    px = img.load()
    w, h = img.size
    key = px[0, 0]
    key565 = rgb565(key)
    for y in range(h):
        for x in range(w):
            c = px[x, y]
            v = rgb565(c)
            if keyed and c == key:
                continue
            if v == 0:
                raise ValueError("%s: pixel %d,%d maps to 0" % (name, x, y))
            if keyed and v == key565:
                raise ValueError("%s: pixel %d,%d looks like the key" % (name, x, y))


def save(img, path, keyed):
    img = finish(img, keyed)
    check(img, keyed, path)
    # Pillow writes no time stamp unless asked, so the bytes only depend on
    # the pixels.
    img.save(path, format="PNG", optimize=True)
    return img


def blit_keyed(dst, src, x, y, key=None):
    """Copy src onto dst leaving out its key colour, as the game draws it."""
    sp = src.load()
    dp = dst.load()
    k = rgb565(sp[0, 0] if key is None else key)
    dw, dh = dst.size
    for j in range(src.size[1]):
        for i in range(src.size[0]):
            c = sp[i, j]
            if rgb565(c) == k:
                continue
            tx, ty = x + i, y + j
            if 0 <= tx < dw and 0 <= ty < dh:
                dp[tx, ty] = c[:3]
