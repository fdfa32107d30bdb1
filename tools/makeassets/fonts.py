"""Bitmap font images, and the game's own reading of them.

A font image is one row of the 94 glyphs of CHARACTERLIST, each a run of
inked columns, separated by blank columns of the top-left (key) colour; the
image height is the line height.  The glyphs are rendered one by one from
DejaVu with FreeType's hinter in monochrome, so that they stay crisp at the
handheld's 320x240, or taken from a face drawn pixel by pixel (smallface).
"""

from PIL import Image, ImageDraw, ImageFont

import pixels

CHARACTERLIST = ("ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                 "abcdefghijklmnopqrstuvwxyz"
                 "0123456789"
                 "!\"o$%^&*()_+-=[]{};'#:@~\\/|?,.<>")
assert len(CHARACTERLIST) == 94

DEJAVU = "/usr/share/fonts/truetype/dejavu/"


class FontStyle:
    """How one font image looks.

    face: a DejaVu file name, rendered at size pixels, or a drawn face (a
    module with mask(ch), the inked pixels relative to the baseline).  ink: one colour, or a list of colours from the top row to the bottom
    row of the letters (spread over the cap height).  shadow: colour of a
    one-pixel drop shadow to the lower right, or None.  outline: colour of
    a one-pixel ring all round, or None.
    """

    def __init__(self, face, size, ink, shadow=None, outline=None):
        self.face = face
        self.size = size
        self.ink = ink
        self.shadow = shadow
        self.outline = outline


def _glyph_mask(font, ch, size):
    """The set of inked pixels of one glyph, relative to its baseline."""
    pad = size * 2
    img = Image.new("L", (size * 4, size * 5), 0)
    draw = ImageDraw.Draw(img)
    draw.fontmode = "1"
    draw.text((pad, pad * 2), ch, font=font, fill=255, anchor="ls")
    px = img.load()
    ink = set()
    for y in range(img.size[1]):
        for x in range(img.size[0]):
            if px[x, y] > 127:
                ink.add((x - pad, y - pad * 2))
    return ink


def _layers(ink, style):
    """Split a glyph into ink, outline and shadow pixels."""
    outline = set()
    if style.outline is not None:
        for (x, y) in ink:
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    p = (x + dx, y + dy)
                    if p not in ink:
                        outline.add(p)
    shadow = set()
    if style.shadow is not None:
        body = ink | outline
        for (x, y) in body:
            p = (x + 1, y + 1)
            if p not in body:
                shadow.add(p)
    return ink, outline, shadow


def _ink_colour(style, y, cap_top, baseline):
    if isinstance(style.ink, tuple):
        return style.ink
    cols = style.ink
    span = max(1, baseline - cap_top)
    t = (y - cap_top) / span
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    i = int(round(t * (len(cols) - 1)))
    return cols[i]


def _masks(style):
    """The function giving a glyph's inked pixels for the style's face."""
    if not isinstance(style.face, str):
        return style.face.mask
    font = ImageFont.truetype(DEJAVU + style.face, style.size)
    return lambda ch: _glyph_mask(font, ch, style.size)


def render(style):
    """Render a font image for a style; returns a PIL RGB image."""
    mask = _masks(style)
    glyphs = []
    for ch in CHARACTERLIST:
        ink, outline, shadow = _layers(mask(ch), style)
        glyphs.append((ink, outline, shadow))
    cap = mask("H")
    cap_top = min(y for (_, y) in cap)
    top = min(y for g in glyphs for layer in g for (_, y) in layer)
    bottom = max(y for g in glyphs for layer in g for (_, y) in layer)
    height = bottom - top + 1

    # Lay the glyphs out: a blank key column first, then each glyph
    # followed by one blank column.
    columns = []
    for (ink, outline, shadow) in glyphs:
        every = ink | outline | shadow
        x0 = min(x for (x, _) in every)
        x1 = max(x for (x, _) in every)
        cells = {}
        for (x, y) in shadow:
            cells[(x, y)] = style.shadow
        for (x, y) in outline:
            cells[(x, y)] = style.outline
        for (x, y) in ink:
            cells[(x, y)] = _ink_colour(style, y, cap_top, 0)
        _bridge_gaps(cells, x0, x1, style)
        columns.append((x0, x1, cells))
    width = 1 + sum(x1 - x0 + 2 for (x0, x1, _) in columns)
    img = Image.new("RGB", (width, height), pixels.KEY)
    px = img.load()
    at = 1
    for (x0, x1, cells) in columns:
        for (x, y), c in cells.items():
            px[at + x - x0, y - top] = pixels.safe(c)
        at += x1 - x0 + 2
    return img


def _bridge_gaps(cells, x0, x1, style):
    """Ink every column inside a glyph.

    The game splits glyphs at blank columns, so a glyph made of two marks
    (the double quote at small sizes) would count as two.  Such a gap gets
    one pixel of the shadow (or ink) colour at the foot of the mark to its
    left, which reads as part of the mark.
    """
    used = {}
    for (x, y) in cells:
        used.setdefault(x, []).append(y)
    filler = style.shadow or style.outline or (
        style.ink if isinstance(style.ink, tuple) else style.ink[-1])
    last_foot = None
    for x in range(x0, x1 + 1):
        if x in used:
            last_foot = max(used[x])
        else:
            cells[(x, last_foot)] = filler


# --- the game's reading of a font image -----------------------------------

class BitmapFont:
    """Reads a font image the way the game does, to check and to preview."""

    def __init__(self, img):
        self.img = img.convert("RGB")
        self.height = self.img.size[1]
        self.glyphs, self.runs = self._scan()
        self.space = self.glyphs[9][1] if len(self.glyphs) > 9 else 0
        self.index = {}
        for i, ch in enumerate(CHARACTERLIST):
            self.index.setdefault(ch, i)

    def _blank(self, px, x, key):
        return all(pixels.rgb565(px[x, y]) == key for y in range(self.height))

    def _scan(self):
        """Every run of inked columns, and the first 94 as glyphs."""
        px = self.img.load()
        key = pixels.rgb565(px[0, 0])
        runs = []
        start = None
        for x in range(self.img.size[0]):
            blank = self._blank(px, x, key)
            if not blank and start is None:
                start = x
            elif blank and start is not None:
                runs.append((start, x - start))
                start = None
        if start is not None:
            runs.append((start, self.img.size[0] - start))
        return runs[:94], runs

    def text_width(self, text):
        w = 0
        for ch in text:
            if ch == " ":
                w += self.space
            elif ch in self.index:
                w += self.glyphs[self.index[ch]][1] + 1
        return w

    def draw(self, dst, rect, valign, halign, text):
        """Draw as the game does: valign 0 top, 1 centre, 2 bottom;
        halign 0 left, 1 centre, 3 right."""
        x1, y1, x2, y2 = rect
        if halign == 1:
            hx = int(x1) + int(abs(x2 - x1) * 0.5) - self.text_width(text) // 2
        elif halign == 3:
            hx = int(x2) - self.text_width(text)
        else:
            hx = int(x1)
        if valign == 1:
            vy = int(abs(y2 - y1) * 0.5 + y1) - self.height // 2
        elif valign == 2:
            vy = int(y2) - self.height
        else:
            vy = int(y1)
        cursor = 0
        for ch in text:
            if ch == " ":
                cursor += self.space
                continue
            if ch not in self.index:
                continue
            gx, gw = self.glyphs[self.index[ch]]
            x = hx + cursor
            cursor += gw + 1
            if x < x1 or x + gw > x2:
                break
            glyph = self.img.crop((gx, 0, gx + gw, self.height))
            pixels.blit_keyed(dst, glyph, x, vy, key=self.img.getpixel((0, 0)))


def check_image(img, name):
    """Errors of a font image against the rules the game reads it by."""
    errors = []
    font = BitmapFont(img)
    if len(font.runs) != 94:
        errors.append("%s: %d glyphs, not 94" % (name, len(font.runs)))
    px = img.convert("RGB").load()
    if px[0, 0] != pixels.KEY and pixels.rgb565(px[0, 0]) != pixels.rgb565(pixels.KEY):
        errors.append("%s: top-left pixel is not the key colour" % name)
    key = pixels.rgb565(px[0, 0])
    w, h = img.size
    for y in range(h):
        for x in range(w):
            v = pixels.rgb565(px[x, y])
            if v == 0:
                errors.append("%s: pixel %d,%d maps to 0" % (name, x, y))
                return errors
    if not errors and font.space <= 0:
        errors.append("%s: no space width" % name)
    del key
    return errors
