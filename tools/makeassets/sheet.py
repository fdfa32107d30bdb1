"""A contact sheet of every asset, drawn the way the game will draw them:
a level of each theme with its HUD texts and a message box, the menu, the
about, options and fastest-times screens over the menu, the title and the
end of a game, the bubbles, cannon angles, editor faces, and every font's
full character list."""

import math

from PIL import Image, ImageDraw

import fonts
import pictures
import pixels


BG = (56, 56, 64)
LABEL = (230, 230, 230)


# --- the game's drawing, in python ------------------------------------------

def rotate(src, degrees):
    """The game's rotation: exact quarter turns, otherwise 16.16 fixed
    point nearest-neighbour sampling about the centre."""
    a = int(degrees)
    if a % 90 == 0:
        q = (a // 90) % 4
        return src.rotate(90 * q, expand=True) if q else src.copy()
    th = degrees * 0.017453292519943295
    s, c = math.sin(th), math.cos(th)
    W, H = src.size
    W2 = int(max(abs(c * W + s * H), abs(c * W - s * H)))
    H2 = int(max(abs(s * W + c * H), abs(s * W - c * H)))
    bg = src.getpixel((0, 0))
    dst = Image.new("RGB", (W2, H2), bg)
    sp, dp = src.load(), dst.load()
    isin, icos = int(s * 65536), int(c * 65536)
    u = (W2 - 1) * 32768.0
    ax = W2 * 32768 - int(c * u)
    ay = H2 * 32768 - int(s * u)
    xd = (W - W2) * 32768
    yd = (H - H2) * 32768
    cy = H2 // 2
    for y in range(H2):
        dy = cy - y
        sx = xd + ax + isin * dy
        sy = yd + ay - icos * dy
        for x in range(W2):
            if not (sx < 0 or sy < 0 or sx > W * 65536 - 1 or sy > H * 65536 - 1):
                dp[x, y] = sp[sx >> 16, sy >> 16]
            sx += icos
            sy += isin
    return dst


def nearest(v):
    return int(math.floor(v + 0.5))


def draw_offset(dst, g, pos, angle, offx, offy):
    w, h = g.size
    img = g if angle == 0.0 else rotate(g, angle * 180 / math.pi)
    w2, h2 = img.size
    if offx == 0 and offy == 0:
        ox = oy = 0
    else:
        ox = (offx * w) // 100 - w // 2
        oy = (offy * h) // 100 - h // 2
        if angle != 0.0:
            d = nearest(math.sqrt(ox * ox + oy * oy))
            ox = nearest(math.sin(angle) * d)
            oy = nearest(math.cos(angle) * d)
        ox += w2 // 2
        oy += h2 // 2
    pixels.blit_keyed(dst, img, nearest(pos[0]) - ox, nearest(pos[1]) - oy)


def bubble(dst, g, x, y):
    draw_offset(dst, g, (x, y), 0.0, 50, 50)


def window_frame(img, x, y, w, h, colour, thickness=2):
    d = ImageDraw.Draw(img)
    d.rectangle([x, y, x + w - 1, y + h - 1], fill=colour)
    light = tuple(min(255, v + 48) for v in colour)
    dark = tuple(max(0, v - 48) for v in colour)
    for i in range(thickness):
        d.line([(x + i, y + i), (x + i, y + h - i - 1)], fill=light)
        d.line([(x + i + 1, y + i), (x + w - i - 1, y + i)], fill=light)
        d.line([(x + i, y + h - i - 1), (x + w - i - 1, y + h - i - 1)], fill=dark)
        d.line([(x + w - i - 1, y + i + 1), (x + w - i - 1, y + h - i - 1)], fill=dark)


def message_box(img, font, text):
    w, h = font.text_width(text), font.height
    left, top = (280 - w) // 2, (200 - h) // 2
    window_frame(img, left, top, w + 40, h + 40, (154, 53, 104))
    font.draw(img, (left + 20, top + 20, left + w + 20, top + h + 20), 0, 0, text)


def button(img, font, rect, caption, colour=(112, 183, 254)):
    x1, y1, x2, y2 = rect
    d = ImageDraw.Draw(img)
    d.rectangle([x1, y1, x2 - 1, y2 - 1], fill=colour)
    d.line([(x1, y1), (x1, y2 - 1)], fill=(255, 255, 255))
    d.line([(x1 + 1, y1), (x2 - 1, y1)], fill=(255, 255, 255))
    d.line([(x1, y2 - 1), (x2 - 1, y2 - 1)], fill=(60, 60, 60))
    d.line([(x2 - 1, y1 + 1), (x2 - 1, y2 - 1)], fill=(60, 60, 60))
    font.draw(img, rect, 1, 1, caption)


def text_box(img, font, rect, text, fill):
    x1, y1, x2, y2 = rect
    d = ImageDraw.Draw(img)
    d.rectangle([x1, y1, x2, y2], fill=fill)
    d.rectangle([x1, y1, x2, y2], outline=(240, 240, 240))
    w = x2 - x1
    h = y2 - y1
    font.draw(img, (x1 + 2, y1 + 2, x1 + w - 4, y1 + h - 4), 0, 0, text)


# --- the scenes ---------------------------------------------------------------

def _arc(cx, cy, r, a0, a1, n=120):
    return [(cx + r * math.cos(a0 + (a1 - a0) * i / n), cy - r * math.sin(a0 + (a1 - a0) * i / n))
            for i in range(n + 1)]


def _along(points, step):
    out, carry = [], 0.0
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        seg = math.hypot(x1 - x0, y1 - y0)
        d = carry
        while d <= seg:
            t = d / seg if seg else 0
            out.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * t))
            d += step
        carry = d - seg
    return out


def level_scene(theme, angle, message):
    g = theme["graphics"]
    f = {k: fonts.BitmapFont(v) for k, v in theme["fonts"].items()}
    img = g["GFX_BACKGROUND"].copy()
    pixels.blit_keyed(img, g["GFX_HUD"], 0, 226)
    d = ImageDraw.Draw(img)
    tracks = [
        ([(-10, 40), (120, 40)] + _arc(120, 90, 50, math.pi / 2, -math.pi / 2)[1:]
         + [(40, 140)] + _arc(40, 170, 30, math.pi / 2, 3 * math.pi / 2)[1:] + [(300, 200)],
         (230, 200, 90)),
        ([(330, 20), (220, 20)] + _arc(220, 80, 60, math.pi / 2, math.pi * 1.2)[1:],
         (120, 220, 255)),
    ]
    kinds = ["GFX_BUBBLE_RED", "GFX_BUBBLE_RED", "GFX_BUBBLE_BLUE", "GFX_BUBBLE_GREEN",
             "GFX_BUBBLE_GREEN", "GFX_BUBBLE_YELLOW", "GFX_BUBBLE_ORANGE",
             "GFX_BUBBLE_ORANGE", "GFX_BUBBLE_BOMB", "GFX_BUBBLE_BLUE",
             "GFX_BUBBLE_COLOURBOMB", "GFX_BUBBLE_YELLOW", "GFX_BUBBLE_SPEED",
             "GFX_BUBBLE_RED", "GFX_BUBBLE_GREEN"]
    for n, (pts, colour) in enumerate(tracks):
        d.line([(int(x), int(y)) for (x, y) in pts], fill=colour)
        for i, (x, y) in enumerate(_along(pts, 12)[3:3 + (22 if n == 0 else 11)]):
            bubble(img, g[kinds[(i + n * 5) % len(kinds)]], x, y)
    # a bullet in flight, the cannon with its loaded and next bubbles
    bubble(img, g["GFX_BUBBLE_YELLOW"], 120, 150)
    px, py = 160.0, 230.0
    bubble(img, g["GFX_BUBBLE_GREEN"], px + 16, 234)
    bubble(img, g["GFX_BUBBLE_BLUE"], px - 18 * math.sin(angle), py - 18 * math.cos(angle))
    draw_offset(img, g["GFX_CANNON"], (px, py), angle, 50, 80)
    score = f["FONT_SCORE"]
    score.draw(img, (194, 230, 246, 237), 1, 0, "Level 3")
    score.draw(img, (4, 230, 60, 237), 1, 0, "Time 128")
    score.draw(img, (71, 230, 130, 237), 1, 0, "Sum 1047")
    score.draw(img, (262, 230, 314, 237), 1, 0, "Lives 2")
    if message:
        message_box(img, f["FONT_MENU"], message)
    return img


def menu_scene(default, fixed):
    img = fixed["menu.png"].copy()
    font = fonts.BitmapFont(default["fonts"]["FONT_MENU"])
    face = fixed["menubutton.png"]
    for caption, y in (("New Game", 40), ("Fastest Times", 68), ("Options", 96),
                       ("About Us", 152), ("Quit", 180)):
        pixels.blit_keyed(img, face, 32, y)
        font.draw(img, (32, y, 32 + face.size[0], y + face.size[1]), 1, 1, caption)
    return img


def about_scene(default, fixed):
    img = menu_scene(default, fixed)
    pixels.blit_keyed(img, fixed["aboutus.png"], 10, 20)
    return img


def options_scene(default, fixed):
    img = menu_scene(default, fixed)
    win = Image.new("RGB", (240, 160), (0, 0, 0))
    win.paste(img.crop((40, 40, 280, 200)))
    pixels.blit_keyed(win, fixed["options.png"], 0, 0)
    dialog = fonts.BitmapFont(default["fonts"]["FONT_DIALOG"])
    score = fonts.BitmapFont(default["fonts"]["FONT_SCORE"])
    btn = fonts.BitmapFont(default["fonts"]["FONT_BUTTON"])
    for (x1, y1, x2, y2, s) in ((12, 23, 68, 33, "GAME"), (20, 34, 68, 44, "Credits"),
                                (12, 45, 68, 55, "SOUND"), (20, 56, 68, 66, "Enabled"),
                                (20, 67, 68, 77, "Volume"), (20, 78, 68, 88, "Music"),
                                (20, 89, 68, 99, "Effects"),
                                (12, 100, 212, 110, "CONTROLS - KEYS"),
                                (20, 111, 68, 121, "Fire: "), (68, 111, 154, 121, "x"),
                                (20, 122, 68, 132, "Swap: "), (68, 122, 154, 132, "b"),
                                (20, 133, 68, 143, "Left: "), (68, 133, 154, 143, "left"),
                                (20, 144, 68, 154, "Right: "), (68, 144, 154, 154, "right")):
        dialog.draw(win, (x1, y1, x2, y2), 0, 0, s)
    text_box(win, score, (68, 34, 82, 50), "3", (153, 153, 153))
    d = ImageDraw.Draw(win)
    d.rectangle([68, 56, 74, 62], fill=(102, 102, 102), outline=(60, 60, 60))
    d.line([(69, 57), (73, 61)], fill=(255, 255, 255))
    d.line([(73, 57), (69, 61)], fill=(255, 255, 255))
    for (y, v) in ((78, 96), (89, 64)):
        d.line([(68, y + 5), (154, y + 5)], fill=(51, 51, 51))
        kx = 68 + v * 86 // 128
        d.ellipse([kx - 5, y, kx + 5, y + 10], fill=(51, 51, 51))
    button(win, btn, (154, 138, 189, 148), "Keys")
    button(win, btn, (193, 138, 228, 148), "Ok")
    pixels.blit_keyed(img, win, 40, 40, key=(0, 0, 0))
    return img


def fastest_scene(default, fixed):
    img = menu_scene(default, fixed)
    win = Image.new("RGB", (240, 160), (0, 0, 0))
    pixels.blit_keyed(win, fixed["FastestTime.png"], 0, 0)
    font = fonts.BitmapFont(default["fonts"]["FONT_MENU"])
    # the game's columns: rank, name, game, levels, time
    rank, name_col, game_col, lvl_col, time_col = ((8, 42), (28, 70), (72, 146), (152, 178),
                                                   (180, 230))
    for ((x1, x2), s) in ((name_col, "Name"), (game_col, "Game"), (lvl_col, "Lvl"),
                          (time_col, "Time")):
        font.draw(win, (x1, 30, x2, 100), 0, 0, s)
    rows = [("WWW", "Classic", 12, 943), ("AJB", "Classic", 12, 1010),
            ("Q", "Spirals", 9, 611), ("MEG", "Easy Going", 8, 402),
            ("TOM", "Classic", 7, 388), ("ZED", "Spirals", 5, 301),
            ("KAT", "Easy Going", 4, 99), ("ANN", "Classic", 2, 87),
            ("BOB", "Spirals", 1, 45), ("ABC", "Classic", 1, 60)]
    for i, row in enumerate(rows):
        y = pictures.FASTEST_FIRST_ROW + pictures.FASTEST_ROW_PITCH * i
        texts = ("%d)" % (i + 1),) + row[:2] + ("%d" % row[2], "%d" % row[3])
        for (x1, x2), s in zip((rank, name_col, game_col, lvl_col, time_col), texts):
            font.draw(win, (x1, y, x2, y + 20), 0, 0, s)
    pixels.blit_keyed(img, win, 40, 40, key=(0, 0, 0))
    return img


def endgame_scene(default, fixed, text="Thank you for playing\nQuendrel"):
    img = fixed["endgame.png"].copy()
    g = default["graphics"]
    font = fonts.BitmapFont(default["fonts"]["FONT_MENU"])
    names = ["GFX_BUBBLE_BLUE", "GFX_BUBBLE_RED", "GFX_BUBBLE_GREEN", "GFX_BUBBLE_YELLOW",
             "GFX_BUBBLE_ORANGE"]
    cx, cy = 160.0, 120.0
    lines = text.split("\n")
    word = 0
    for k in range(10):
        a = k * 0.7
        bubble(img, g[names[k % 4]], 160 + 40 * math.cos(a) * (1 + k % 3),
               120 + 30 * math.sin(a) * (1 + k % 2) - 40)
    for li, line in enumerate(lines):
        x = cx - 6 * len(line) + 6
        y = cy + 12 * li
        for ch in line:
            if ch == " ":
                word += 1
                x += 12
                continue
            bubble(img, g[names[(word * 3 + 1) % 5]], x, y)
            hw, hh = font.text_width(ch) // 2, font.height // 2
            font.draw(img, (x - hw, y - hh, x + hw, y + hh), 1, 1, ch)
            x += 12
        word += 1
    return img


def faces_strip(fixed):
    faces = fixed["faces"]
    img = Image.new("RGB", (len(faces) * 32 + 4, 36), (124, 124, 124))
    for i, (_, face) in enumerate(faces):
        img.paste(face, (4 + i * 32, 4))
    return img


def sprites_strip(theme):
    g = theme["graphics"]
    order = ["GFX_BUBBLE_BLUE", "GFX_BUBBLE_RED", "GFX_BUBBLE_GREEN", "GFX_BUBBLE_YELLOW",
             "GFX_BUBBLE_ORANGE", "GFX_BUBBLE_BOMB", "GFX_BUBBLE_COLOURBOMB",
             "GFX_BUBBLE_SPEED"]
    img = g["GFX_BACKGROUND"].crop((0, 0, 300, 64)).copy()
    for i, k in enumerate(order):
        bubble(img, g[k], 10 + i * 16, 12)
        pixels.blit_keyed(img, g[k], 4 + i * 16, 24)
        img.paste(g[k], (4 + i * 16, 42))
    for j, a in enumerate((0.0, math.pi / 2, math.pi / 4, -math.pi / 6, -math.pi / 2)):
        x = 160 + j * 30
        pos = (x, 44.0)
        bubble(img, g["GFX_BUBBLE_RED"], pos[0] - 18 * math.sin(a), pos[1] - 18 * math.cos(a))
        draw_offset(img, g["GFX_CANNON"], pos, a, 50, 80)
        img.putpixel((int(pos[0]), int(pos[1])), (255, 255, 255))
    return img


def font_strip(theme, name, shade):
    font = fonts.BitmapFont(theme["fonts"][name])
    h = font.height
    half = len(fonts.CHARACTERLIST) // 2
    lines = [name + "  line height %d" % h, fonts.CHARACTERLIST[:half],
             fonts.CHARACTERLIST[half:], "The quick brown fox jumps: 0123456789"]
    width = max(font.text_width(s) for s in lines) + 8
    img = Image.new("RGB", (max(width, 200), len(lines) * (h + 2) + 4), shade)
    for i, s in enumerate(lines):
        font.draw(img, (4, 2 + i * (h + 2), img.size[0], 2 + i * (h + 2) + h), 0, 0, s)
    return img


def make(path, themes, fixed):
    default = themes[0]
    scenes = [level_scene(themes[0], 0.55, "Level 3"),
              level_scene(themes[1], -0.9, "Cool - Time 42"),
              level_scene(themes[2], 0.2, "You lose - Try again"),
              level_scene(themes[0], -1.5, None),
              menu_scene(default, fixed), about_scene(default, fixed),
              options_scene(default, fixed), fastest_scene(default, fixed),
              fixed["intro.png"], endgame_scene(default, fixed)]
    s = 2
    strips = [faces_strip(fixed)]
    for t in themes:
        strips.append(sprites_strip(t))
    for t in themes:
        for name in t["fonts"]:
            shade = (154, 53, 104) if name in ("FONT_MENU",) else (
                (112, 183, 254) if name == "FONT_BUTTON" else (60, 64, 80))
            strips.append(font_strip(t, name, shade))
    width = 2 * 320 * s + 3 * 8
    rows = (len(scenes) + 1) // 2
    height = rows * (240 * s + 8) + 8 + sum(st.size[1] * s + 8 for st in strips)
    sheet = Image.new("RGB", (width, height), BG)
    for i, sc in enumerate(scenes):
        x = 8 + (i % 2) * (320 * s + 8)
        y = 8 + (i // 2) * (240 * s + 8)
        sheet.paste(sc.resize((320 * s, 240 * s), Image.NEAREST), (x, y))
    y = 8 + rows * (240 * s + 8)
    for st in strips:
        sheet.paste(st.resize((st.size[0] * s, st.size[1] * s), Image.NEAREST), (8, y))
        y += st.size[1] * s + 8
    sheet.save(path)
    # the scenes one by one as well, at their own size, for a close look
    base = path[:-4] if path.endswith(".png") else path
    names = ["level-default", "level-ember", "level-frost", "level-default-aim", "menu", "about", "options", "fastest",
             "intro", "endgame"]
    for n, sc in zip(names, scenes):
        sc.save("%s-%s.png" % (base, n))

