"""The tunes.  Melodies are note:length pairs, lengths in sixteenths; chords
are one bar each between the bars' strokes, two to a bar where written."""

DRUMS_STEADY = {
    "main": [("x", "X.......X.......", 1.0), ("s", "....X.......X...", 0.7),
             ("h", "x.x.x.x.x.x.x.x.", 0.35)],
    "light": [("x", "X...............", 0.8), ("h", "x...x...x...x...", 0.3)],
    "fill": [("x", "X.......X...X...", 1.0), ("s", "....X.......XxXx", 0.7),
             ("h", "x.x.x.x.x.x.x.x.", 0.35)],
}

DRUMS_DRIVE = {
    "main": [("x", "X.....x.X.......", 1.0), ("s", "....X.......X...", 0.75),
             ("h", "xxxxxxxxxxxxxxxx", 0.25), ("o", "..............x.", 0.3)],
    "light": [("x", "X.......X.......", 0.9), ("h", "x.x.x.x.x.x.x.x.", 0.3)],
}

DRUMS_BOUNCE = {
    "main": [("x", "X..x..X.X..x....", 1.0), ("s", "....X.......X...", 0.7),
             ("h", "x.xxx.xxx.xxx.xx", 0.28)],
    "light": [("x", "X.......X.......", 0.8), ("h", "..x...x...x...x.", 0.3)],
}

MAINMENU = {
    "name": "mainmenu", "bpm": 116, "seed": 101, "flavour": "bright",
    "drums": DRUMS_STEADY,
    "levels": {"lead": 0.32, "bass": 0.30, "arp": 0.10, "drums": 0.30},
    "sections": {
        "A": {"chords": "C | Am | F | G | C | Am | Dm G | C",
              "melody": "E5:4 G5:2 E5:2 C5:4 D5:2 E5:2 "
                        "A4:6 C5:2 E5:4 r:4 "
                        "F5:4 E5:2 D5:2 C5:4 A4:2 C5:2 "
                        "D5:8 B4:4 G4:4 "
                        "E5:4 G5:2 E5:2 C6:4 B5:2 A5:2 "
                        "G5:6 E5:2 C5:4 E5:4 "
                        "F5:4 A5:4 G5:2 F5:2 D5:2 B4:2 "
                        "C5:12 r:4"},
        "B": {"chords": "F | G | Em | Am | F | G | Am F | G",
              "melody": "A5:3 G5:1 F5:4 C5:4 F5:4 "
                        "G5:3 F5:1 D5:4 B4:4 D5:4 "
                        "E5:4 G5:4 B5:6 A5:2 "
                        "A5:8 E5:4 C5:4 "
                        "F5:2 G5:2 A5:2 C6:2 A5:4 F5:4 "
                        "G5:2 A5:2 B5:2 D6:2 B5:4 G5:4 "
                        "C6:4 B5:2 A5:2 A5:4 G5:2 F5:2 "
                        "G5:8 D5:4 B4:4"},
    },
    "form": [("A", {"bass": "rootfifth", "drums": "light", "lead": "bell", "arp": True,
                    "arp_rate": 4}),
             ("A", {"bass": "pulse", "arp": True}),
             ("B", {"bass": "pulse", "arp": True, "arp_rate": 2}),
             ("A", {"bass": "pulse", "arp": True, "drums": "fill"})],
}

ROLLING = {
    "name": "rolling", "bpm": 132, "seed": 202, "flavour": "bright",
    "drums": DRUMS_DRIVE,
    "levels": {"lead": 0.30, "bass": 0.32, "arp": 0.09, "drums": 0.32},
    "sections": {
        "A": {"chords": "Am | F | C | G | Am | F | E | E",
              "melody": "A4:2 C5:2 E5:2 A5:2 G5:3 E5:1 r:2 E5:2 "
                        "F5:2 E5:2 C5:2 A4:2 C5:4 r:2 A4:2 "
                        "G4:2 C5:2 E5:2 G5:2 F5:3 E5:1 D5:2 C5:2 "
                        "D5:6 B4:2 G4:4 B4:4 "
                        "A4:2 C5:2 E5:2 A5:2 B5:3 A5:1 G5:2 E5:2 "
                        "F5:2 A5:2 C6:2 A5:2 F5:4 E5:2 D5:2 "
                        "E5:4 G#5:4 B5:4 D6:4 "
                        "B5:6 G#5:2 E5:8"},
        "B": {"chords": "Dm | Am | Dm | E | F | G | Am | E",
              "melody": "D5:4 F5:2 A5:2 D6:4 C6:2 A5:2 "
                        "C6:3 B5:1 A5:4 E5:8 "
                        "F5:2 E5:2 D5:2 F5:2 A5:4 G5:2 F5:2 "
                        "E5:8 G#5:4 B5:4 "
                        "A5:2 G5:2 F5:2 A5:2 C6:4 A5:4 "
                        "B5:2 A5:2 G5:2 B5:2 D6:4 B5:4 "
                        "C6:4 B5:2 A5:2 E5:4 C5:4 "
                        "B4:4 E5:4 G#5:4 B5:4"},
    },
    "form": [("A", {"bass": "drive", "drums": "light"}),
             ("A", {"bass": "drive", "arp": True}),
             ("B", {"bass": "pulse", "arp": True, "lead": "bell", "octave": 0}),
             ("B", {"bass": "drive", "arp": True}),
             ("A", {"bass": "drive", "arp": True})],
}

BOUNCE = {
    "name": "bounce", "bpm": 120, "seed": 303, "flavour": "bright",
    "drums": DRUMS_BOUNCE,
    "levels": {"lead": 0.30, "bass": 0.32, "arp": 0.10, "drums": 0.30},
    "sections": {
        "A": {"chords": "F | Dm | Bb | C | F | Dm | Gm C | F",
              "melody": "C5:2 F5:2 A5:2 F5:2 C6:4 A5:4 "
                        "D5:2 F5:2 A5:2 F5:2 D6:4 C6:2 A5:2 "
                        "Bb5:4 A5:2 G5:2 F5:4 D5:4 "
                        "E5:2 G5:2 C6:2 G5:2 E5:4 C5:4 "
                        "A5:2 C6:2 F6:2 C6:2 A5:2 F5:2 C5:2 F5:2 "
                        "D6:6 C6:2 A5:4 F5:4 "
                        "G5:2 Bb5:2 D6:2 Bb5:2 C6:2 E6:2 G6:2 E6:2 "
                        "F6:8 C6:4 r:4"},
        "B": {"chords": "Bb | C | Am | Dm | Gm | C | F Bb | C",
              "melody": "D6:4 F6:4 D6:2 Bb5:2 F5:4 "
                        "E6:4 G6:4 E6:2 C6:2 G5:4 "
                        "C6:3 A5:1 E5:4 A5:4 C6:4 "
                        "D6:8 A5:8 "
                        "Bb5:2 A5:2 G5:2 A5:2 Bb5:4 D6:4 "
                        "C6:2 Bb5:2 A5:2 G5:2 E5:4 G5:4 "
                        "A5:4 C6:4 D6:4 F6:4 "
                        "E6:8 G5:4 C6:4"},
    },
    "form": [("A", {"bass": "bounce", "drums": "light", "octave": -1}),
             ("A", {"bass": "bounce", "arp": True, "octave": -1}),
             ("B", {"bass": "bounce", "arp": True, "octave": -1, "lead": "bell"}),
             ("A", {"bass": "bounce", "arp": True, "octave": -1})],
}

EMBERS = {
    "name": "embers", "bpm": 108, "seed": 404, "flavour": "warm",
    "drums": DRUMS_STEADY,
    "levels": {"lead": 0.30, "bass": 0.34, "arp": 0.12, "drums": 0.26},
    "sections": {
        "A": {"chords": "Dm | G | Dm | G | Bb | C | Dm | A",
              "melody": "D5:4 F5:2 A5:2 G5:6 F5:2 "
                        "B4:4 D5:2 G5:2 F5:4 E5:4 "
                        "D5:2 E5:2 F5:2 A5:2 C6:4 A5:4 "
                        "B5:8 G5:4 D5:4 "
                        "F5:4 Bb5:4 A5:2 G5:2 F5:4 "
                        "E5:4 G5:4 C6:4 Bb5:2 G5:2 "
                        "A5:6 F5:2 D5:8 "
                        "E5:4 C#5:4 A4:8"},
        "B": {"chords": "Gm | Dm | Gm | A | Bb | F | Gm | A",
              "melody": "G5:4 Bb5:4 D6:6 C6:2 "
                        "A5:8 F5:4 D5:4 "
                        "Bb5:2 A5:2 G5:2 A5:2 Bb5:4 G5:4 "
                        "A5:8 E5:4 C#5:4 "
                        "D6:4 C6:2 Bb5:2 F5:4 D5:4 "
                        "C6:4 A5:2 F5:2 C5:8 "
                        "Bb5:3 A5:1 G5:4 D5:4 G5:4 "
                        "A5:4 G5:2 E5:2 C#5:8"},
    },
    "form": [("A", {"bass": "halves", "drums": "light", "lead": "bell", "arp": True,
                    "arp_rate": 2}),
             ("A", {"bass": "rootfifth", "arp": True, "octave": -1}),
             ("B", {"bass": "rootfifth", "arp": True, "octave": -1}),
             ("A", {"bass": "pulse", "arp": True, "octave": -1, "drums": "fill"})],
}

CINDER = {
    "name": "cinder", "bpm": 138, "seed": 505, "flavour": "warm",
    "drums": DRUMS_DRIVE,
    "levels": {"lead": 0.28, "bass": 0.34, "arp": 0.09, "drums": 0.32},
    "sections": {
        "A": {"chords": "Em | C | D | B7 | Em | C | Am B | Em",
              "melody": "E5:2 G5:2 B5:2 E6:2 D6:2 B5:2 G5:2 B5:2 "
                        "C6:4 G5:2 E5:2 C5:4 E5:4 "
                        "D5:2 F#5:2 A5:2 D6:2 C6:2 A5:2 F#5:2 A5:2 "
                        "B5:6 A5:2 F#5:4 D#5:4 "
                        "E5:2 G5:2 B5:2 E6:2 F#6:4 E6:4 "
                        "G6:4 E6:2 C6:2 G5:4 E5:4 "
                        "A5:2 C6:2 E6:2 C6:2 B5:2 D#6:2 F#6:2 D#6:2 "
                        "E6:8 B5:4 r:4"},
        "B": {"chords": "Am | Em | Am | B | C | G | Am | B7",
              "melody": "A5:4 C6:4 E6:4 D6:2 C6:2 "
                        "B5:8 G5:4 E5:4 "
                        "A5:2 B5:2 C6:2 D6:2 E6:4 C6:4 "
                        "D#6:8 B5:4 F#5:4 "
                        "E6:4 D6:2 C6:2 G5:4 E5:4 "
                        "D6:4 B5:2 G5:2 D5:4 G5:4 "
                        "C6:2 B5:2 A5:2 B5:2 C6:4 E6:4 "
                        "D#6:4 C6:2 B5:2 A5:4 F#5:4"},
    },
    "form": [("A", {"bass": "drive", "drums": "light", "octave": -1}),
             ("A", {"bass": "drive", "arp": True, "octave": -1}),
             ("B", {"bass": "pulse", "arp": True, "octave": -1}),
             ("A", {"bass": "drive", "arp": True, "octave": -1, "lead": "bell"}),
             ("B", {"bass": "drive", "arp": True, "octave": -1})],
}

GLACIER = {
    "name": "glacier", "bpm": 100, "seed": 606, "flavour": "glass",
    "drums": DRUMS_STEADY,
    "levels": {"lead": 0.32, "bass": 0.32, "arp": 0.12, "drums": 0.24},
    "sections": {
        "A": {"chords": "G | Em | C | D | G | Bm | C D | G",
              "melody": "B4:4 D5:4 G5:6 F#5:2 "
                        "E5:4 G5:4 B5:8 "
                        "C6:4 B5:2 A5:2 G5:4 E5:4 "
                        "F#5:8 A5:4 D5:4 "
                        "B5:4 A5:2 G5:2 D5:4 G5:4 "
                        "F#5:6 D5:2 B4:8 "
                        "E5:4 G5:4 F#5:4 A5:4 "
                        "G5:12 r:4"},
        "B": {"chords": "Em | C | G | D | Em | C | Am | D",
              "melody": "G5:2 F#5:2 E5:4 B5:6 A5:2 "
                        "G5:2 E5:2 C5:4 E5:4 G5:4 "
                        "D6:6 B5:2 G5:4 B5:4 "
                        "A5:8 F#5:4 D5:4 "
                        "E5:2 F#5:2 G5:2 A5:2 B5:4 E6:4 "
                        "E6:4 D6:2 C6:2 G5:8 "
                        "A5:4 C6:4 E6:4 C6:4 "
                        "D6:8 C6:4 A5:4"},
    },
    "form": [("A", {"bass": "halves", "drums": "light", "lead": "bell", "arp": True,
                    "arp_rate": 2}),
             ("A", {"bass": "rootfifth", "arp": True}),
             ("B", {"bass": "rootfifth", "arp": True, "arp_rate": 2}),
             ("A", {"bass": "pulse", "arp": True, "drums": "fill"})],
}

SNOWDRIFT = {
    "name": "snowdrift", "bpm": 128, "seed": 707, "flavour": "glass",
    "drums": DRUMS_BOUNCE,
    "levels": {"lead": 0.30, "bass": 0.32, "arp": 0.10, "drums": 0.30},
    "sections": {
        "A": {"chords": "D | A | Bm | G | D | A | G A | D",
              "melody": "F#5:2 A5:2 D6:2 A5:2 F#5:2 A5:2 D6:4 "
                        "E6:4 C#6:2 A5:2 E5:4 A5:4 "
                        "D6:2 C#6:2 B5:2 F#5:2 D5:4 F#5:4 "
                        "G5:6 B5:2 D6:4 B5:4 "
                        "A5:2 F#5:2 D5:2 F#5:2 A5:2 D6:2 F#6:4 "
                        "E6:6 C#6:2 A5:4 E5:4 "
                        "D6:2 B5:2 G5:2 B5:2 C#6:2 E6:2 A6:2 G6:2 "
                        "F#6:8 D6:4 r:4"},
        "B": {"chords": "G | D | Em | A | G | D | Em A | D",
              "melody": "B5:4 D6:4 G6:4 F#6:2 E6:2 "
                        "F#6:4 D6:4 A5:8 "
                        "G5:2 A5:2 B5:2 E6:2 G6:4 E6:4 "
                        "C#6:8 E6:4 A5:4 "
                        "B5:2 C#6:2 D6:2 E6:2 D6:4 B5:4 "
                        "A5:4 F#5:4 D5:4 F#5:4 "
                        "G5:4 B5:4 A5:4 C#6:4 "
                        "D6:12 r:4"},
    },
    "form": [("A", {"bass": "bounce", "drums": "light", "octave": -1}),
             ("A", {"bass": "bounce", "arp": True, "octave": -1}),
             ("B", {"bass": "drive", "arp": True, "octave": -1, "lead": "bell"}),
             ("A", {"bass": "bounce", "arp": True, "octave": -1}),
             ("B", {"bass": "drive", "arp": True, "octave": -1})],
}
