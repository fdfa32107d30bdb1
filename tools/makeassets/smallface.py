"""The score font's face, drawn pixel by pixel.

The score font writes the strip under the game and every text box, and
carries a dark ring all round each glyph so that it reads on every fill.
A ring costs a column on each side, so this face is one column narrower
than DejaVu Sans at 8 pixels for most glyphs, and its ascenders stop at
the cap height: ringed, its glyphs take the room the shadowed DejaVu glyphs
took (the slots of the strip and the editor's boxes were made for those).
Marks one column wide cannot be narrower and are one column wider ringed;
so are a few glyphs that would not read narrower (J, k, s, M, N, the
double quote, the question mark, the minus, the brackets).

Each block below draws the glyphs of its characters side by side, one word
per glyph and row: row 0 is the cap height, row 5 sits on the baseline and
rows 6 and 7 hold the descenders.
"""

ROWS = 8
BASELINE = 5

CAPITALS = ("ABCDEFGHIJKLM", """
.##. ##. .### ###. ### ## .### #.# # .# #..# #.. #...#
#..# #.# #... #..# #.. #. #... #.# # .# #.#. #.. ##.##
#..# ##. #... #..# ### ## #... ### # .# ##.. #.. #.#.#
#### #.# #... #..# #.. #. #.## #.# # .# ##.. #.. #...#
#..# #.# #... #..# #.. #. #..# #.# # .# #.#. #.. #...#
#..# ##. .### ###. ### #. .### #.# # ## #..# ### #...#
.... ... .... .... ... .. .... ... . .. .... ... .....
.... ... .... .... ... .. .... ... . .. .... ... .....
""", "NOPQRSTUVWXYZ", """
#..# .##. ##. .##. ###. .## ### #.# #..# #...# #..# #.# ####
##.# #..# #.# #..# #..# #.. .#. #.# #..# #...# #..# #.# ...#
##.# #..# #.# #..# #..# .#. .#. #.# #..# #...# .##. .#. ..#.
#.## #..# ##. #..# ###. ..# .#. #.# #..# #.#.# .##. .#. .#..
#.## #..# #.. #..# #.#. ..# .#. #.# .##. #.#.# #..# .#. #...
#..# .##. #.. .##. #..# ##. .#. ### .##. .#.#. #..# .#. ####
.... .... ... ...# .... ... ... ... .... ..... .... ... ....
.... .... ... .... .... ... ... ... .... ..... .... ... ....
""")

SMALL_LETTERS = ("abcdefghijklm", """
... #.. .. ..# ... .# ... #.. # # #.. # .....
... #.. .. ..# ... #. ... #.. . . #.. # .....
.## ##. ## .## .#. ## .## ##. # # #.# # ####.
#.# #.# #. #.# ### #. #.# #.# # # ##. # #.#.#
#.# #.# #. #.# #.. #. #.# #.# # # ##. # #.#.#
.## ##. ## .## .## #. .## #.# # # #.# # #.#.#
... ... .. ... ... .. ..# ... . # ... . .....
... ... .. ... ... .. ##. ... . . ... . .....
""", "nopqrstuvwxyz", """
... ... ... ... .. ... .. ... ... ..... ... ... ...
... ... ... ... .. ... #. ... ... ..... ... ... ...
##. .#. ##. .## ## .## ## #.# #.# #...# #.# #.# ###
#.# #.# #.# #.# #. #.. #. #.# #.# #.#.# .#. #.# .#.
#.# #.# #.# #.# #. ..# #. #.# #.# #.#.# .#. #.# #..
#.# .#. ##. .## #. ##. .# .## .#. .#.#. #.# .## ###
... ... #.. ..# .. ... .. ... ... ..... ... ..# ...
... ... #.. ..# .. ... .. ... ... ..... ... ##. ...
""")

DIGITS = ("0123456789", """
### .# ### ### #.# ### ### ### ### ###
#.# ## ..# ..# #.# #.. #.. ..# #.# #.#
#.# .# ..# .## #.# ### ### ..# ### #.#
#.# .# ### ..# ### ..# #.# .#. #.# ###
#.# .# #.. ..# ..# ..# #.# .#. #.# ..#
### .# ### ### ..# ### ### .#. ### ###
... .. ... ... ... ... ... ... ... ...
... .. ... ... ... ... ... ... ... ...
""")

MARKS = ("!\"$%^&*()_+-=[]", """
# #.# .#. ##..# .#. .#.. #.# .# #. ... ... .. ... ## ##
# #.# ### ##.#. #.# #.#. .#. #. .# ... ... .. ... #. .#
# ... #.. ..#.. ... .#.. #.# #. .# ... .#. .. ### #. .#
# ... ### ..#.. ... #.## ... #. .# ... ### ## ... #. .#
. ... ..# .#.## ... #..# ... #. .# ... .#. .. ### #. .#
# ... ### #..## ... .##. ... #. .# ... ... .. ... #. .#
. ... .#. ..... ... .... ... .# #. ... ... .. ... ## ##
. ... ... ..... ... .... ... .. .. ### ... .. ... .. ..
""", "{};'#:@~\\/|?,.<>", """
.# #. . # .... . .###. .... #. .# # ##. . . ... ...
.# #. . # .#.# . #...# .... #. .# # ..# . . ..# #..
.# #. # . #### # #.### ##.# #. .# # .#. . . .#. .#.
#. .# . . .#.# . #.#.# #.## .# #. # .#. . . #.. ..#
.# #. . . #### . #.### .... .# #. # ... . . .#. .#.
.# #. # . .#.# # #.... .... .# #. # .#. # # ..# #..
.# #. # . .... . .###. .... .. .. # ... # . ... ...
.. .. . . .... . ..... .... .. .. # ... . . ... ...
""")

BLOCKS = (CAPITALS, SMALL_LETTERS, DIGITS, MARKS)


def _read(blocks):
    glyphs = {}
    for i in range(0, len(blocks), 2):
        chars, drawing = blocks[i], blocks[i + 1]
        rows = [line.split() for line in drawing.strip("\n").split("\n")]
        assert len(rows) == ROWS, chars
        for row in rows:
            assert len(row) == len(chars), (chars, row)
        for k, ch in enumerate(chars):
            words = [row[k] for row in rows]
            assert len(set(len(w) for w in words)) == 1, ch
            glyphs[ch] = {(x, y - BASELINE - 1) for y, w in enumerate(words)
                          for x, c in enumerate(w) if c == "#"}
    return glyphs


GLYPHS = {}
for _block in BLOCKS:
    GLYPHS.update(_read(_block))
# Index 64 of the character list is a second small o.
assert set(GLYPHS) == set("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                          "!\"$%^&*()_+-=[]{};'#:@~\\/|?,.<>")


def mask(ch):
    """The inked pixels of one glyph, relative to its baseline as a rendered glyph's are."""
    return set(GLYPHS[ch])
