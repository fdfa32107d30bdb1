#!/usr/bin/python3
"""Makes every picture, font, sound and music file that Quendrel reads.

Run from anywhere:  /usr/bin/python3 tools/makeassets/makeassets.py
The files go to data/ beside tools/ (or --data DIR); a contact sheet of
everything goes to /tmp/quendrel-contact-sheet.png (or --sheet FILE).
Running it again gives the same bytes.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

import faces        # noqa: E402
import fonts        # noqa: E402
import gfx          # noqa: E402
import music        # noqa: E402
import pictures     # noqa: E402
import pixels       # noqa: E402
import scenery      # noqa: E402
import smallface    # noqa: E402
import sounds       # noqa: E402
import songs        # noqa: E402
import synth        # noqa: E402

NEAR_BLACK = (16, 16, 24)

# --- the themes -----------------------------------------------------------

def theme_fonts(large, text, score, menu, button, dialog):
    """The seven fonts of a theme: the same faces and sizes everywhere, each theme's colours."""
    return {
        "FONT_DEFAULT_LARGE": fonts.FontStyle("DejaVuSans-Bold.ttf", 14, large,
                                              outline=NEAR_BLACK),
        "FONT_DEFAULT": fonts.FontStyle("DejaVuSans-Bold.ttf", 10, text, shadow=NEAR_BLACK),
        "FONT_DEFAULT_SMALL": fonts.FontStyle("DejaVuSans.ttf", 8, text, shadow=NEAR_BLACK),
        # Also every text box's: a dark ring keeps the letters readable on the grey of a
        # box without the focus as on the black of one with it, and the cursor, drawn over
        # the first column of the glyph under it, covers only the ring. The face is drawn
        # a column narrower than DejaVu's, so that ringed it fits the strip's slots and the
        # editor's boxes as the shadowed DejaVu did.
        "FONT_SCORE": fonts.FontStyle(smallface, None, score, outline=NEAR_BLACK),
        # Also the letters of the end-of-game bubbles: a dark ring keeps them readable on
        # every bubble colour, the light ones included.
        "FONT_MENU": fonts.FontStyle("DejaVuSans-Bold.ttf", 9, menu, outline=NEAR_BLACK),
        "FONT_BUTTON": fonts.FontStyle("DejaVuSans-Bold.ttf", 9, button),
        "FONT_DIALOG": fonts.FontStyle("DejaVuSans.ttf", 9, dialog, shadow=NEAR_BLACK),
    }


DEFAULT = {
    "name": "default",
    "seed": 11,
    "sky": [(0, (16, 26, 62)), (0.55, (22, 38, 78)), (1, (10, 18, 44))],
    "cloud": (44, 66, 120), "cloud_strength": 0.35,
    "grid": (76, 100, 160),
    "hills": None,
    "nebula": (70, 44, 120),
    "picture_hills": [((26, 40, 82), 204, 12), ((16, 26, 58), 222, 8)],
    "stars": 90, "star_colours": [(200, 210, 255), (255, 250, 220), (160, 190, 255)],
    "embers": 0,
    "vignette": 0.35,
    "hud": ((58, 78, 128), (34, 46, 84)),
    "hud_light": (130, 160, 220), "hud_dark": (16, 20, 40),
    "hud_slot": (14, 20, 44), "hud_slot_edge": (8, 10, 24),
    "bubbles": {"blue": (40, 110, 240), "red": (215, 30, 45), "green": (40, 190, 60),
                "yellow": (250, 220, 40), "orange": (255, 130, 10)},
    "bomb": ((70, 70, 82), (200, 160, 60), ((255, 255, 200), (255, 170, 40))),
    "speed": ((215, 220, 232), (40, 60, 200)),
    "cannon": {"metal": (120, 135, 165), "metal_dark": (36, 42, 70),
               "metal_light": (220, 230, 250), "accent": (214, 172, 70)},
    "fonts": theme_fonts(large=[(255, 255, 255), (170, 210, 255)],
                         text=(240, 244, 255), score=(255, 232, 150),
                         menu=[(255, 255, 255), (255, 255, 255), (200, 224, 255)],
                         button=(20, 26, 64), dialog=(246, 248, 255)),
    "sound": {"pitch": 1.0, "wave": synth.SOFT_SQUARE, "seed": 1, "chime": 76, "root": 67},
    "music": [songs.ROLLING, songs.BOUNCE],
    # the fixed pictures take their colours from the default theme
    "menu_panel": ((30, 44, 92), (20, 30, 66)),
    "menu_panel_light": (90, 120, 190), "menu_panel_dark": (10, 14, 34),
    "button": ((70, 120, 220), (30, 56, 140)),
    "button_light": (170, 205, 255), "button_dark": (14, 22, 60),
    "dialog": ((62, 84, 140), (40, 56, 104)),
    "dialog_light": (140, 170, 230), "dialog_dark": (16, 22, 48),
    "dialog_box": (30, 42, 84),
    "glow": (60, 80, 150),
}

EMBER = {
    "name": "ember",
    "seed": 23,
    "sky": [(0, (46, 16, 32)), (0.5, (36, 14, 28)), (1, (20, 8, 16))],
    "cloud": (96, 34, 40), "cloud_strength": 0.42,
    "grid": None,
    "hills": [((50, 18, 28), 196, 18), ((34, 12, 20), 214, 12)],
    "ridge_glow": (255, 120, 40),
    "stars": 30, "star_colours": [(255, 200, 160), (255, 230, 200)],
    "embers": 140,
    "vignette": 0.4,
    "hud": ((110, 52, 36), (64, 26, 22)),
    "hud_light": (220, 140, 90), "hud_dark": (24, 10, 10),
    "hud_slot": (34, 12, 14), "hud_slot_edge": (18, 8, 8),
    "bubbles": {"blue": (50, 120, 235), "red": (205, 25, 50), "green": (60, 185, 70),
                "yellow": (255, 225, 60), "orange": (255, 140, 20)},
    "bomb": ((64, 58, 58), (190, 120, 60), ((255, 255, 190), (255, 120, 30))),
    "speed": ((230, 220, 205), (170, 40, 140)),
    "cannon": {"metal": (150, 110, 90), "metal_dark": (54, 30, 28),
               "metal_light": (250, 220, 190), "accent": (230, 190, 90)},
    "fonts": theme_fonts(large=[(255, 250, 230), (255, 190, 110)],
                         text=(255, 244, 230), score=(255, 214, 160),
                         menu=[(255, 255, 240), (255, 250, 220), (255, 210, 150)],
                         button=(48, 16, 20), dialog=(255, 246, 236)),
    "sound": {"pitch": 0.8, "wave": synth.BELL, "seed": 2, "chime": 74, "root": 62},
    "music": [songs.EMBERS, songs.CINDER],
}

FROST = {
    "name": "frost",
    "seed": 37,
    "sky": [(0, (10, 44, 62)), (0.55, (14, 58, 76)), (1, (6, 26, 40))],
    "cloud": (44, 116, 136), "cloud_strength": 0.32,
    "grid": None,
    "hills": [((24, 70, 90), 190, 22), ((14, 46, 62), 212, 14)],
    "ridge_glow": (220, 250, 255),
    "stars": 70, "star_colours": [(220, 250, 255), (255, 255, 255), (170, 230, 255)],
    "embers": 0,
    "snow": 160,
    "vignette": 0.35,
    "hud": ((70, 120, 140), (36, 70, 88)),
    "hud_light": (170, 225, 240), "hud_dark": (10, 26, 34),
    "hud_slot": (10, 30, 42), "hud_slot_edge": (6, 18, 26),
    "bubbles": {"blue": (36, 100, 235), "red": (220, 36, 56), "green": (36, 196, 80),
                "yellow": (252, 224, 48), "orange": (255, 128, 16)},
    "bomb": ((58, 66, 80), (170, 200, 220), ((255, 255, 255), (150, 220, 255))),
    "speed": ((230, 246, 252), (20, 120, 150)),
    "cannon": {"metal": (140, 170, 185), "metal_dark": (30, 52, 66),
               "metal_light": (240, 252, 255), "accent": (110, 200, 230)},
    "fonts": theme_fonts(large=[(255, 255, 255), (170, 235, 255)],
                         text=(236, 252, 255), score=(190, 240, 255),
                         menu=[(255, 255, 255), (240, 252, 255), (180, 232, 250)],
                         button=(14, 40, 56), dialog=(240, 252, 255)),
    "sound": {"pitch": 1.15, "wave": synth.BELL, "seed": 3, "chime": 79, "root": 69},
    "music": [songs.GLACIER, songs.SNOWDRIFT],
}

THEMES = (DEFAULT, EMBER, FROST)

GRAPHIC_FILES = (
    ("GFX_BUBBLE_RED", "bubble_red.png"),
    ("GFX_BUBBLE_ORANGE", "bubble_orange.png"),
    ("GFX_BUBBLE_GREEN", "bubble_green.png"),
    ("GFX_BUBBLE_BLUE", "bubble_blue.png"),
    ("GFX_BUBBLE_YELLOW", "bubble_yellow.png"),
    ("GFX_BUBBLE_BOMB", "bubble_bomb.png"),
    ("GFX_BUBBLE_COLOURBOMB", "bubble_colourbomb.png"),
    ("GFX_BUBBLE_SPEED", "bubble_speed.png"),
    ("GFX_CANNON", "cannon.png"),
    ("GFX_BACKGROUND", "background.png"),
    ("GFX_HUD", "hud.png"),
)

FONT_FILES = (
    ("FONT_DEFAULT_LARGE", "font_large.png"),
    ("FONT_DEFAULT", "font_default.png"),
    ("FONT_DEFAULT_SMALL", "font_small.png"),
    ("FONT_SCORE", "font_score.png"),
    ("FONT_MENU", "font_menu.png"),
    ("FONT_BUTTON", "font_button.png"),
    ("FONT_DIALOG", "font_dialog.png"),
)

COLOUR_ORDER = ("blue", "red", "green", "yellow", "orange")


def theme_graphics(look):
    b = look["bubbles"]
    g = {
        "GFX_BUBBLE_RED": gfx.plain_bubble(b["red"]),
        "GFX_BUBBLE_ORANGE": gfx.plain_bubble(b["orange"]),
        "GFX_BUBBLE_GREEN": gfx.plain_bubble(b["green"]),
        "GFX_BUBBLE_BLUE": gfx.plain_bubble(b["blue"]),
        "GFX_BUBBLE_YELLOW": gfx.plain_bubble(b["yellow"]),
        "GFX_BUBBLE_BOMB": gfx.bomb(*look["bomb"]),
        "GFX_BUBBLE_COLOURBOMB": gfx.colour_bomb([b[k] for k in COLOUR_ORDER]),
        "GFX_BUBBLE_SPEED": gfx.speed_bubble(*look["speed"]),
        "GFX_CANNON": gfx.cannon(look["cannon"]),
        "GFX_BACKGROUND": scenery.background(look),
        "GFX_HUD": scenery.hud(look),
    }
    return g


def write_theme_xml(path, tracks, sound_files):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<theme>", "  <graphics>"]
    for res, name in GRAPHIC_FILES:
        lines.append('    <graphic id="%s" src="%s"/>' % (res, name))
    lines += ["  </graphics>", "  <fonts>"]
    for res, name in FONT_FILES:
        lines.append('    <font id="%s" src="%s"/>' % (res, name))
    lines += ["  </fonts>", "  <sounds>"]
    for res, name in sound_files:
        lines.append('    <sound id="%s" src="%s"/>' % (res, name))
    lines += ["  </sounds>", "  <music>"]
    for name in tracks:
        lines.append('    <track src="%s"/>' % name)
    lines += ["  </music>", "</theme>", ""]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def serial_of(name):
    """A fixed Ogg stream serial per tune, taken from its name."""
    v = 0
    for ch in name:
        v = (v * 131 + ord(ch)) % 2000000000
    return v + 1


def make_song(song, path):
    song = dict(song)
    song["instruments"] = music.instruments(song["flavour"])
    music.write_ogg(path, music.render_song(song), serial_of(song["name"]))


def build_theme(look, data, want):
    folder = os.path.join(data, "themes", look["name"])
    os.makedirs(folder, exist_ok=True)
    made = {"graphics": {}, "fonts": {}}
    graphics = theme_graphics(look)
    for res, name in GRAPHIC_FILES:
        keyed = res != "GFX_BACKGROUND"
        made["graphics"][res] = pixels.save(graphics[res], os.path.join(folder, name), keyed)
    for res, name in FONT_FILES:
        img = fonts.render(look["fonts"][res])
        errors = fonts.check_image(img, name)
        if errors:
            raise SystemExit("\n".join(errors))
        made["fonts"][res] = pixels.save(img, os.path.join(folder, name), keyed=True)
    sound_files = [(res, name) for (res, name, _, _) in sounds.EFFECTS]
    if "sounds" in want:
        sounds.make_all(folder, look["sound"])
    tracks = []
    for song in look["music"]:
        name = "music_%s.ogg" % song["name"]
        tracks.append(name)
        if "music" in want:
            make_song(song, os.path.join(folder, name))
    write_theme_xml(os.path.join(folder, "theme.xml"), tracks, sound_files)
    made["look"] = look
    return made


def build_fixed(data, default_made, want):
    gfx_dir = os.path.join(data, "gfx")
    editor_dir = os.path.join(gfx_dir, "leveleditor")
    os.makedirs(editor_dir, exist_ok=True)
    g = default_made["graphics"]
    bubbles = {k: g["GFX_BUBBLE_" + k.upper()] for k in COLOUR_ORDER}
    cannon = g["GFX_CANNON"]
    look = DEFAULT
    fixed = {
        "intro.png": (pictures.intro(look, bubbles, cannon), False),
        "menu.png": (pictures.menu(look, bubbles, cannon), False),
        "menubutton.png": (pictures.menu_button(look), True),
        "aboutus.png": (pictures.about(look, bubbles), True),
        "options.png": (pictures.options(look, bubbles, cannon), True),
        "FastestTime.png": (pictures.fastest(look, bubbles), True),
        "endgame.png": (pictures.endgame(look, bubbles), False),
    }
    made = {}
    for name, (img, keyed) in fixed.items():
        made[name] = pixels.save(img, os.path.join(gfx_dir, name), keyed)
    made["faces"] = faces.make_all(editor_dir)
    if "music" in want:
        snd = os.path.join(data, "snd")
        os.makedirs(snd, exist_ok=True)
        make_song(songs.MAINMENU, os.path.join(snd, "mainmenu.ogg"))
    return made


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--data", default=os.path.join(HERE, "..", "..", "data"))
    ap.add_argument("--sheet", default="/tmp/quendrel-contact-sheet.png")
    ap.add_argument("--skip", default="", help="comma list of: sounds, music")
    args = ap.parse_args()
    want = {"sounds", "music"} - set(s for s in args.skip.split(",") if s)
    data = os.path.abspath(args.data)
    themes = [build_theme(look, data, want) for look in THEMES]
    fixed = build_fixed(data, themes[0], want)
    import sheet
    sheet.make(args.sheet, themes, fixed)
    print("made the assets in %s; contact sheet %s" % (data, args.sheet))


if __name__ == "__main__":
    main()
