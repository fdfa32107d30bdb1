#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/seeds/<target>/: small valid files
of each kind (and a few near misses), from which the fuzzers start."""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def options():
    write("options", "full.xml", """<?xml version="1.0" encoding="UTF-8"?>
<options>
  <sound enabled="1" musicvolume="64" effectvolume="300"/>
  <game credits="3"/>
  <mouse enabled="0" sensitivity="500"/>
  <key fire="120" swap="98" left="276" right="275"/>
</options>
""")
    write("options", "partial.xml",
          '<options><sound enabled="2"/><key fire=" -7x"/><key left=""/></options>')
    write("options", "otherroot.xml", '<settings><game credits="0"/></settings>')


GRAPHICS = ["GFX_BUBBLE_RED", "GFX_BUBBLE_ORANGE", "GFX_BUBBLE_GREEN", "GFX_BUBBLE_BLUE",
            "GFX_BUBBLE_YELLOW", "GFX_BUBBLE_BOMB", "GFX_BUBBLE_COLOURBOMB",
            "GFX_BUBBLE_SPEED", "GFX_CANNON", "GFX_BACKGROUND", "GFX_HUD"]
FONTS = ["FONT_DEFAULT_LARGE", "FONT_DEFAULT", "FONT_DEFAULT_SMALL", "FONT_SCORE",
         "FONT_MENU", "FONT_BUTTON", "FONT_DIALOG"]
SOUNDS = ["SND_FIREBULLET", "SND_CANNONMOVE", "SND_CANNONRELOAD", "SND_REMOVEDGROUP",
          "SND_GAMEOVER", "SND_GAMEWON", "SND_BOMB", "SND_COLOURBOMB", "SND_CLICK"]


def theme():
    lines = ['<?xml version="1.0"?>', "<theme>", "<graphics>"]
    lines += ['<graphic id="%s" src="g%d.png"/>' % (g, i) for i, g in enumerate(GRAPHICS)]
    lines += ["</graphics>", "<fonts>"]
    lines += ['<font id="%s" src="font.png"/>' % f for f in FONTS]
    lines += ["</fonts>", "<sounds>"]
    lines += ['<sound id="%s" src="s.wav"/>' % s for s in SOUNDS]
    lines += ["</sounds>", "<music>", '<track src="theme.xml"/>',
              '<track src="missing.ogg"/>', "<track/>", "</music>", "</theme>", ""]
    write("theme", "full.xml", "\n".join(lines))
    write("theme", "partial.xml", '<theme><graphics><graphic id="GFX_HUD" src="a.png"/>'
          '<graphic id="GFX_HUD" src="b.png"/></graphics><fonts/></theme>')
    write("theme", "badid.xml", '<theme><sounds><sound id="SND_NOPE" src="x"/></sounds></theme>')


def bmp24(width, height, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b)."""
    row = (width * 3 + 3) & ~3
    body = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        body += line + b"\0" * (row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + bytes(body)


def png(width, height, pixel):
    raw = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                   for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
            + chunk(b"IEND", b""))


def glyph_runs(widths):
    """Ink columns of runs of the widths, split by one background column, after one."""
    ink = set()
    x = 1
    for w in widths:
        ink.update(range(x, x + w))
        x += w + 1
    return ink, x


def font():
    ink, width = glyph_runs([3, 5, 2])
    write("font", "three.bmp", bmp24(width, 4, lambda x, y: (0, 0, 0) if x in ink
                                     else (255, 255, 255)))
    ink, width = glyph_runs([1 + n % 3 for n in range(96)])
    write("font", "full.bmp", bmp24(width, 3, lambda x, y: (200, 10, 10) if x in ink
                                    else (0, 255, 0)))
    ink, width = glyph_runs([2, 1, 4, 1, 1, 2, 3, 1, 1, 2, 1])
    write("font", "edge.png", png(width - 1, 2, lambda x, y: (9, 9, 9) if x in ink or y == 1
                                  else (255, 255, 255)))


def fastest_time():
    rows = [("AB", "easy.gms", 3, 200), ("C", "hard.gms", 5, 999), ("XYZ", "g", 3, 201)]
    text = ['<?xml version="1.0" encoding="UTF-8"?>', "<fastesttimes>"]
    text += ['  <fastesttime name="%s" game="%s" level="%d" score="%d"/>' % r for r in rows]
    text += ["  <comment/>", "</fastesttimes>", ""]
    write("fastesttime", "three.hsc", "\n".join(text))
    many = ["<fastesttimes>"]
    many += ['<fastesttime name="P%d" game="game%d.gms" level="%d" score="%s"/>'
             % (i, i, i % 4, "x" if i == 5 else str(100 - i)) for i in range(12)]
    many += ["</fastesttimes>"]
    write("fastesttime", "twelve.hsc", "\n".join(many))
    write("fastesttime", "empty.hsc", "<fastesttimes/>")


LEVELS = os.path.join(HERE, "..", "data", "levels")


def shipped(name):
    with open(os.path.join(LEVELS, name), "rb") as f:
        return f.read()


HANDMADE_LEVEL = """<?xml version="1.0"?>
<level>
  <cannons>
    <cannon type="rotation" pos="160,230" bulletreloadtime="" bulletspeed="x">
      <bullets random="1" colour-num="5">
        <bullet type="red" number="4"/>
        <bullet type="SFX_RAINBOW" special="true" number="2"/>
        <bullet type="SFX_SPEED" special="yes"/>
      </bullets>
    </cannon>
    <cannon pos="10,10"/>
  </cannons>
  <trainstations>
    <train speed="1.5">
      <track colour="#10FF8">
        <line startpos="0,0" endpos="100,0"/>
        <bend/>
        <arc startpos="100,0" endpos="100,100" centre="100,50" rotation="anticlockwise"/>
        <spiral startpos="100,100" endpos="150,150" centre="160,120" rotation="clockwise"/>
      </track>
      <carriages random="0">
        <carriage type="blue" number="3"/>
        <carriage type="green" number="-1"/>
        <carriage type="purple"/>
      </carriages>
    </train>
    <train>
      <track colour="#FF0000"><line startpos="5,5" endpos="5,5"/></track>
      <carriages random="1" colour-num="2" carriage-num="0">
        <carriage type="SFX_SPEED" special="true" number="3"/>
        <carriage type="yellow" number="7"/>
      </carriages>
    </train>
  </trainstations>
</level>
"""


def levels(target):
    write(target, "gentle-01.xml", shipped("gentle-01.xml"))
    write(target, "hard-06.xml", shipped("hard-06.xml"))
    write(target, "handmade.xml", HANDMADE_LEVEL)
    write(target, "notrain.xml", '<level><cannons><cannon pos="1,2"/></cannons></level>')


def games():
    write("game", "two.gms", """<?xml version="1.0" encoding="UTF-8"?>
<game>
  <level src="one.xml" theme="default"/>
  <!-- a second level -->
  <level src="one.xml"/>
  <other src="x"/>
</game>
""")
    write("game", "notheme.gms", '<game><level src="one.xml" theme=""/></game>')
    write("game", "missing.gms", '<game><level src="none.xml" theme="default"/></game>')
    write("game", "clean.gms", '<game><level src="one.xml" theme="clean"/></game>')
    write("game", "nolevel.gms", '<game><levels/></game>')


def main():
    options()
    theme()
    font()
    fastest_time()
    levels("editorlevel")
    levels("level")
    games()
    return 0


if __name__ == "__main__":
    sys.exit(main())
