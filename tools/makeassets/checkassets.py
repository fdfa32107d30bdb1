#!/usr/bin/python3
"""Checks the files under data/ against the rules the game reads them by.

Every font image of every theme must scan to exactly 94 glyphs (runs of
non-blank columns, a column being blank when all its pixels have the 565
value of the top-left pixel); no picture may hold a pixel that is 0 in 565
(windows treat it as see-through); keyed pictures must not show their key
colour where they should show; sizes must be those the screens use; the
letters of the bubble font must stand out on every plain bubble, and those
of the text box font on every text box fill, whole beside the cursor; sounds
must be 22050 Hz 16-bit WAV and music Ogg Vorbis.

Run:  /usr/bin/python3 tools/makeassets/checkassets.py [data folder]
Exits with status 1 and lists the faults if any.
"""

import os
import sys
import wave
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

from PIL import Image  # noqa: E402

import fonts           # noqa: E402
import pixels          # noqa: E402

GFX_SIZES = {"GFX_BACKGROUND": (320, 240), "GFX_HUD": (320, 14)}
BUBBLE_SIZE = (13, 13)
FIXED = {"intro.png": (320, 240), "menu.png": (320, 240), "menubutton.png": (104, 26),
         "aboutus.png": (300, 200), "options.png": (240, 160),
         "FastestTime.png": (240, 160), "endgame.png": (320, 240)}
FACES = ("load", "save", "quit", "line", "line-a", "arc", "arc-a", "spiral", "spiral-a",
         "removetracksection", "previoustracksection", "nexttracksection", "newtrack",
         "removetrack", "previoustrack", "nexttrack", "trainprops", "cannonprops",
         "gridprops")
GFX_NAMES = ("GFX_BUBBLE_RED", "GFX_BUBBLE_ORANGE", "GFX_BUBBLE_GREEN", "GFX_BUBBLE_BLUE",
             "GFX_BUBBLE_YELLOW", "GFX_BUBBLE_BOMB", "GFX_BUBBLE_COLOURBOMB",
             "GFX_BUBBLE_SPEED", "GFX_CANNON", "GFX_BACKGROUND", "GFX_HUD")
FONT_NAMES = ("FONT_DEFAULT_LARGE", "FONT_DEFAULT", "FONT_DEFAULT_SMALL", "FONT_SCORE",
              "FONT_MENU", "FONT_BUTTON", "FONT_DIALOG")
# The letters of the end-of-game bubbles are drawn in this font on every bubble colour.
LETTER_FONT = "FONT_MENU"
PLAIN_BUBBLES = ("GFX_BUBBLE_RED", "GFX_BUBBLE_ORANGE", "GFX_BUBBLE_GREEN",
                 "GFX_BUBBLE_BLUE", "GFX_BUBBLE_YELLOW")
# The contrast asked of bold text: the edge of every letter against the bubble under it,
# and the inside of the letter against its edge.
LETTER_CONTRAST = 3.0
# Every text box writes in this font on its fill: (8, 8, 8) with the focus and
# (153, 153, 153) without for the initials and the credits, (51, 51, 51) in the editor
# and the file box.
TEXT_BOX_FONT = "FONT_SCORE"
TEXT_BOX_FILLS = ((8, 8, 8), (153, 153, 153), (51, 51, 51))
SND_NAMES = ("SND_FIREBULLET", "SND_CANNONMOVE", "SND_CANNONRELOAD", "SND_REMOVEDGROUP",
             "SND_GAMEOVER", "SND_GAMEWON", "SND_BOMB", "SND_COLOURBOMB", "SND_CLICK")


def check_picture(path, size, keyed, errors):
    if not os.path.isfile(path):
        errors.append("%s: missing" % path)
        return None
    img = Image.open(path)
    if img.mode not in ("RGB", "P", "L"):
        errors.append("%s: mode %s is not opaque" % (path, img.mode))
    img = img.convert("RGB")
    if size and img.size != size:
        errors.append("%s: %dx%d, not %dx%d" % ((path,) + img.size + size))
    try:
        pixels.check(img, keyed, path)
    except ValueError as e:
        errors.append(str(e))
    return img


def check_sound(path, errors):
    try:
        with wave.open(path, "rb") as w:
            if (w.getframerate(), w.getsampwidth()) != (22050, 2):
                errors.append("%s: not 22050 Hz 16-bit" % path)
            if w.getnframes() > 22050 * 3:
                errors.append("%s: longer than 3 s" % path)
    except (OSError, wave.Error) as e:
        errors.append("%s: %s" % (path, e))


def check_music(path, errors):
    if not os.path.isfile(path):
        errors.append("%s: missing" % path)
        return
    with open(path, "rb") as f:
        head = f.read(64)
    if not head.startswith(b"OggS") or b"vorbis" not in head:
        errors.append("%s: not Ogg Vorbis" % path)


def luminance(c):
    """Relative luminance of an sRGB colour, 0 for black to 1 for white."""
    def linear(v):
        v = v / 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(v) for v in c)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)))
    return (lb + 0.05) / (la + 0.05)


def mean_colour(img):
    """The average colour of a keyed picture's shown pixels."""
    px = img.load()
    shown = [px[x, y] for y in range(img.size[1]) for x in range(img.size[0])
             if pixels.rgb565(px[x, y]) != pixels.rgb565(pixels.KEY)]
    return tuple(sum(c[i] for c in shown) / len(shown) for i in range(3))


def letter_layers(img):
    """The colours of a font image's letters where they meet what is under them (any
    pixel beside the key, diagonals included), and the colours found only inside."""
    px = img.load()
    w, h = img.size
    key = pixels.rgb565(px[0, 0])

    def keyed(x, y):
        return x < 0 or y < 0 or x >= w or y >= h or pixels.rgb565(px[x, y]) == key

    edge, shown = set(), set()
    for y in range(h):
        for x in range(w):
            if keyed(x, y):
                continue
            shown.add(px[x, y])
            if any(keyed(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                edge.add(px[x, y])
    return edge, shown - edge


def check_contrast(path, grounds, errors):
    """Letters stand out on every ground (a name and a colour): their edge contrasts with
    it, or (a dark ring on a dark ground) their inside does; and the inside contrasts with
    the edge."""
    edge, inside = letter_layers(Image.open(path).convert("RGB"))
    for name, ground in grounds:
        by_edge = min(contrast(c, ground) for c in edge)
        by_inside = min((contrast(c, ground) for c in inside), default=0.0)
        if max(by_edge, by_inside) < LETTER_CONTRAST:
            errors.append("%s: letters on %s contrast %.2f at the edge and %.2f inside, "
                          "below %.1f" % (path, name, by_edge, by_inside, LETTER_CONTRAST))
    if inside:
        worst = min(contrast(a, b) for a in inside for b in edge)
        if worst < LETTER_CONTRAST:
            errors.append("%s: the inside of the letters contrasts %.2f with their edge"
                          % (path, worst))


def check_letters(folder, named, errors):
    """The end-of-game bubbles' letters on every plain bubble."""
    grounds = [(res, mean_colour(Image.open(os.path.join(folder, named[res])).convert("RGB")))
               for res in PLAIN_BUBBLES]
    check_contrast(os.path.join(folder, named[LETTER_FONT]), grounds, errors)


def check_cursor_column(path, errors):
    """The text box draws its cursor over the first column of the glyph under it: that
    column must hold the letters' edge alone, none of their inside, so the letter under
    the cursor stays whole."""
    img = Image.open(path).convert("RGB")
    edge, inside = letter_layers(img)
    if not inside:
        errors.append("%s: the letters have no inside within their edge, so the cursor "
                      "covers part of them" % path)
        return
    px = img.load()
    font = fonts.BitmapFont(img)
    covered = [ch for ch, (gx, _) in zip(fonts.CHARACTERLIST, font.glyphs)
               if any(px[gx, y] in inside for y in range(img.size[1]))]
    if covered:
        errors.append("%s: the cursor covers the inside of %s" % (path, "".join(covered)))


def check_theme(folder, errors):
    root = ET.parse(os.path.join(folder, "theme.xml")).getroot()
    if root.tag != "theme":
        errors.append("%s: root is not theme" % folder)
    named = {}
    for kind, path, names in (("graphic", "graphics/graphic", GFX_NAMES),
                              ("font", "fonts/font", FONT_NAMES),
                              ("sound", "sounds/sound", SND_NAMES)):
        for el in root.findall(path):
            named[el.get("id")] = el.get("src")
        for n in names:
            if not named.get(n):
                errors.append("%s: no %s %s" % (folder, kind, n))
    for res in GFX_NAMES:
        if named.get(res):
            size = GFX_SIZES.get(res, BUBBLE_SIZE if "BUBBLE" in res else None)
            check_picture(os.path.join(folder, named[res]), size,
                          res != "GFX_BACKGROUND", errors)
    for res in FONT_NAMES:
        if named.get(res):
            img = check_picture(os.path.join(folder, named[res]), None, True, errors)
            if img is not None:
                errors.extend(fonts.check_image(img, os.path.join(folder, named[res])))
    if all(named.get(res) for res in PLAIN_BUBBLES + (LETTER_FONT,)):
        check_letters(folder, named, errors)
    if named.get(TEXT_BOX_FONT):
        path = os.path.join(folder, named[TEXT_BOX_FONT])
        check_contrast(path, [("the text box fill %s" % (fill,), fill)
                              for fill in TEXT_BOX_FILLS], errors)
        check_cursor_column(path, errors)
    for res in SND_NAMES:
        if named.get(res):
            check_sound(os.path.join(folder, named[res]), errors)
    tracks = [el.get("src") for el in root.findall("music/track")]
    if len(tracks) < 2:
        errors.append("%s: fewer than two music tracks" % folder)
    for t in tracks:
        check_music(os.path.join(folder, t), errors)


def main():
    data = os.path.abspath(sys.argv[1] if len(sys.argv) > 1
                           else os.path.join(HERE, "..", "..", "data"))
    errors = []
    themes = sorted(os.listdir(os.path.join(data, "themes")))
    if "default" not in themes or len(themes) < 2:
        errors.append("need the default theme and at least one more")
    for t in themes:
        check_theme(os.path.join(data, "themes", t), errors)
    for name, size in FIXED.items():
        check_picture(os.path.join(data, "gfx", name), size,
                      name in ("menubutton.png", "aboutus.png", "options.png",
                               "FastestTime.png"), errors)
    for face in FACES:
        check_picture(os.path.join(data, "gfx", "leveleditor", face + ".png"), (28, 28),
                      False, errors)
    check_music(os.path.join(data, "snd", "mainmenu.ogg"), errors)
    for e in errors:
        print(e)
    print("%d themes checked: %s" % (len(themes), "faults found" if errors else "all good"))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
