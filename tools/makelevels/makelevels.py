#!/usr/bin/python3
"""Makes the shipped games and level files in data/levels/ from designs.py.

Run from anywhere:  python3 tools/makelevels/makelevels.py [--data DIR] [--preview FILE]
Every track is checked first (inside the play area above the HUD strip, clear of the
cannon, lanes apart); a fault stops the run with status 1 and writes nothing.  With
Pillow at hand (/usr/bin/python3 on Debian), --preview draws every level on one sheet.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)

import check        # noqa: E402
import designs      # noqa: E402
import write        # noqa: E402
from geometry import path_points, track_length  # noqa: E402


def build_games():
    games = []
    for game_file, prefix, builders in designs.GAMES:
        levels = []
        for n, build in enumerate(builders):
            level = build()
            level["file"] = "%s-%02d.xml" % (prefix, n + 1)
            levels.append(level)
        games.append((game_file, levels))
    return games


def report(games):
    for game_file, levels in games:
        print(game_file)
        for n, level in enumerate(levels):
            trains = level["trains"]
            lengths = "/".join("%d" % track_length(t["track"].sections) for t in trains)
            cars = "/".join("%d" % t["carriages"]["count"] for t in trains)
            speeds = "/".join("%.2f" % t["speed"] for t in trains)
            kinds = sorted({s.kind for t in trains for s in t["track"].sections})
            print("  %d %-14s %-16s %-7s track %s px, carriages %s, colours %d, speed %s, %s"
                  % (n + 1, level["file"], level["title"], level["theme"], lengths, cars,
                     trains[0]["carriages"]["colours"], speeds, "+".join(kinds)))


def preview(games, path):
    from PIL import Image, ImageDraw
    levels = [level for _, ls in games for level in ls]
    columns = 4
    rows = (len(levels) + columns - 1) // columns
    sheet = Image.new("RGB", (columns * 330, rows * 262), (40, 40, 40))
    for i, level in enumerate(levels):
        image = Image.new("RGB", (320, 240), (14, 20, 44))
        draw = ImageDraw.Draw(image)
        draw.rectangle((0, check.HUD_TOP, 319, 239), fill=(60, 70, 110))
        cx, cy = check.CANNON
        r = check.CANNON_CLEARANCE
        draw.ellipse((cx - r, cy - r, cx + r, cy + r), outline=(80, 40, 40))
        draw.rectangle((cx - 13, cy - 29, cx + 13, cy + 7), fill=(130, 140, 170))
        for t in level["trains"]:
            colour = tuple(int(t["colour"][k:k + 2], 16) for k in (1, 3, 5))
            points = path_points(t["track"].sections)
            draw.line([(p[0], p[1]) for p in points], fill=colour)
            next_mark = 0.0
            for p in points:
                if p[2] >= next_mark:
                    draw.ellipse((p[0] - 1, p[1] - 1, p[0] + 1, p[1] + 1), fill=colour)
                    next_mark += 12.0
            sx, sy = points[0][0], points[0][1]
            draw.rectangle((sx - 4, sy - 4, sx + 4, sy + 4), outline=(255, 255, 255))
            ex, ey = points[-1][0], points[-1][1]
            draw.line((ex - 4, ey - 4, ex + 4, ey + 4), fill=(255, 80, 80))
            draw.line((ex - 4, ey + 4, ex + 4, ey - 4), fill=(255, 80, 80))
        draw.text((4, 228), "%s %s" % (level["file"], level["title"]), fill=(255, 255, 255))
        sheet.paste(image, ((i % columns) * 330 + 5, (i // columns) * 262 + 11))
    sheet.save(path)
    print("preview: %s" % path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--data", default=os.path.join(HERE, "..", "..", "data"))
    parser.add_argument("--preview", default=None)
    parser.add_argument("--check-only", action="store_true")
    args = parser.parse_args()
    games = build_games()
    report(games)
    faults = [f for _, levels in games for level in levels for f in check.check_level(level)]
    if args.preview:
        preview(games, args.preview)
    for fault in faults:
        print("FAULT " + fault)
    if faults:
        return 1
    if args.check_only:
        return 0
    folder = os.path.join(args.data, "levels")
    os.makedirs(folder, exist_ok=True)
    for game_file, levels in games:
        for level in levels:
            with open(os.path.join(folder, level["file"]), "w", encoding="utf-8") as out:
                out.write(write.level_xml(level))
        with open(os.path.join(folder, game_file), "w", encoding="utf-8") as out:
            out.write(write.game_xml(levels))
    print("wrote %d levels in %d games to %s"
          % (sum(len(ls) for _, ls in games), len(games), os.path.normpath(folder)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
