"""A small sequencer and the game's music.

Each tune is written out below as chords, a melody and an arrangement; the
sequencer plays a lead, a bass line, a broken-chord accompaniment and drums
from them.  Notes that ring past the end of a tune are wrapped round to its
start, so the file loops without a click.
"""

import math
import os
import random
import subprocess
import tempfile

import synth
from synth import RATE

NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
QUALITIES = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10),
             "m7": (0, 3, 7, 10), "maj7": (0, 4, 7, 11), "sus": (0, 5, 7)}


def midi(name):
    """'C#5' -> 73; the octave is the last character(s)."""
    i = 1
    n = NAMES[name[0]]
    while name[i] in "#b":
        n += 1 if name[i] == "#" else -1
        i += 1
    return n + 12 * (int(name[i:]) + 1)


def chord(symbol):
    """'F#m' -> (root pitch class, intervals)."""
    i = 1
    root = NAMES[symbol[0]]
    while i < len(symbol) and symbol[i] in "#b":
        root += 1 if symbol[i] == "#" else -1
        i += 1
    return root % 12, QUALITIES[symbol[i:]]


def parse_melody(text):
    """'E5:4 r:2 ...' -> [(step, length, midi or None)], length in 16ths."""
    out = []
    step = 0
    for tok in text.split():
        name, dur = tok.split(":")
        dur = int(dur)
        out.append((step, dur, None if name == "r" else midi(name)))
        step += dur
    return out, step


def parse_chords(text):
    """'C Am | F G' -> one list of chords per bar."""
    return [[chord(c) for c in bar.split()] for bar in text.split("|")]


# --- instruments ----------------------------------------------------------

_tables = {}


def _table(kind, harmonics):
    key = (kind, harmonics)
    if key in _tables:
        return _tables[key]
    size = 1024
    t = [0.0] * size
    for h in range(1, harmonics + 1):
        if kind == "square" and h % 2 == 0:
            continue
        if kind == "triangle":
            if h % 2 == 0:
                continue
            amp = (1.0 / (h * h)) * (1 if (h // 2) % 2 == 0 else -1)
        elif kind == "pulse":
            amp = math.sin(math.pi * h * 0.25) / h
        elif kind == "saw":
            amp = 1.0 / h
        elif kind == "square":
            amp = 1.0 / h
        else:
            amp = 1.0 if h == 1 else 0.0
        for i in range(size):
            t[i] += amp * math.sin(2 * math.pi * h * i / size)
    m = max(abs(v) for v in t) or 1.0
    t = [v / m for v in t]
    _tables[key] = t
    return t


class Instrument:
    def __init__(self, kind, max_harm, attack, decay, sustain, release,
                 vibrato=0.0, second=None, pluck=None):
        self.kind = kind
        self.max_harm = max_harm
        self.adsr = (attack, decay, sustain, release)
        self.vibrato = vibrato
        self.second = second        # (kind, level, ratio) of a second oscillator
        self.pluck = pluck          # decay time: a plucked, dying note
        self.cache = {}

    def _osc(self, kind, f, n, vib):
        harm = max(1, min(self.max_harm, int(RATE / 2 / f) - 1))
        t = _table(kind, harm)
        out = [0.0] * n
        phase = 0.0
        inc = f * 1024.0 / RATE
        delay = int(0.18 * RATE)
        for i in range(n):
            if vib and i > delay:
                k = min(1.0, (i - delay) / (0.25 * RATE))
                step = inc * (1 + vib * k * math.sin(2 * math.pi * 5.2 * i / RATE))
            else:
                step = inc
            j = int(phase)
            frac = phase - j
            a = t[j & 1023]
            out[i] = a + (t[(j + 1) & 1023] - a) * frac
            phase += step
            if phase >= 1024.0:
                phase -= 1024.0
        return out

    def render(self, note, length):
        key = (note, length)
        if key in self.cache:
            return self.cache[key]
        f = synth.note_freq(note)
        a, d, s, r = self.adsr
        n = length + int(r * RATE)
        sig = self._osc(self.kind, f, n, self.vibrato)
        if self.second:
            kind2, level, ratio = self.second
            sig2 = self._osc(kind2, f * ratio, n, self.vibrato)
            sig = [x + y * level for x, y in zip(sig, sig2)]
        if self.pluck:
            env = synth.exp_decay(n, self.pluck)
            tail = synth.envelope(n, a, 0.01, 1.0, r, hold=length / RATE)
            env = [x * y for x, y in zip(env, tail)]
        else:
            env = synth.envelope(n, a, d, s, r, hold=length / RATE)
        out = [x * e for x, e in zip(sig, env)]
        self.cache[key] = out
        return out


def _drum_kit(seed):
    n = int(0.25 * RATE)
    kick = synth.tone(synth.sweep(150, 42, n, 0.35), synth.sine)
    kick = synth.mul(kick, synth.exp_decay(n, 0.11))
    m = int(0.18 * RATE)
    snare_noise = synth.highpass(synth.noise(m, seed), 900)
    snare_tone = synth.tone(synth.sweep(220, 160, m), synth.triangle)
    snare = [(a * 0.8 + b * 0.5) * e for a, b, e in
             zip(snare_noise, snare_tone, synth.exp_decay(m, 0.05))]
    k = int(0.06 * RATE)
    hat = synth.highpass(synth.noise(k, seed + 1), 6000)
    hat = synth.mul(hat, synth.exp_decay(k, 0.012))
    k2 = int(0.2 * RATE)
    ohat = synth.highpass(synth.noise(k2, seed + 2), 5000)
    ohat = synth.mul(ohat, synth.exp_decay(k2, 0.06))
    for s in (kick, snare, hat, ohat):
        synth.fade_edges(s, 1)
    return {"x": kick, "s": snare, "h": hat, "o": ohat}


# --- the sequencer --------------------------------------------------------

BASS_PATTERNS = {
    # (step, length, chord tone index or 'o' octave / '5' fifth)
    "pulse": [(i * 2, 2, "o" if i % 2 else "r") for i in range(8)],
    "halves": [(0, 7, "r"), (8, 7, "5")],
    "rootfifth": [(0, 3, "r"), (4, 3, "5"), (8, 3, "r"), (12, 3, "5")],
    "drive": [(0, 2, "r"), (2, 2, "r"), (4, 2, "o"), (6, 2, "r"),
              (8, 2, "r"), (10, 2, "5"), (12, 2, "o"), (14, 2, "5")],
    "bounce": [(0, 3, "r"), (3, 1, "r"), (6, 2, "5"), (8, 3, "o"), (12, 2, "5"),
               (14, 2, "3")],
}


def _bass_note(root, quality, which):
    base = 36 + root
    if base > 47:
        base -= 12
    if which == "r":
        return base
    if which == "o":
        return base + 12
    if which == "5":
        return base + 7
    if which == "3":
        return base + quality[1]
    return base


def render_song(song):
    bpm = song["bpm"]
    step_len = RATE * 60.0 / bpm / 4.0
    sections = song["sections"]
    form = song["form"]
    total_steps = sum(16 * len(parse_chords(sections[name]["chords"]))
                      for name, _ in form)
    total = int(round(total_steps * step_len))
    voices = {k: [0.0] * total for k in ("lead", "bass", "arp", "drums")}
    inst = song["instruments"]
    kit = _drum_kit(song["seed"])
    rng = random.Random(song["seed"])

    def at(step):
        return int(round(step * step_len))

    bar0 = 0
    for name, arr in form:
        sec = sections[name]
        bars = parse_chords(sec["chords"])
        mel, length = parse_melody(sec["melody"])
        assert length == 16 * len(bars), (song["name"], name, length, len(bars))
        lead = inst[arr.get("lead", "lead")]
        shift = arr.get("octave", 0) * 12
        for (step, dur, note) in mel:
            if note is None:
                continue
            s0 = at(bar0 * 16 + step)
            n = at(bar0 * 16 + step + dur) - s0 - int(0.012 * RATE)
            synth.mix_into(voices["lead"], lead.render(note + shift, n), s0, 1.0, wrap=True)
        for b, chords in enumerate(bars):
            per = 16 // len(chords)
            for c, (root, quality) in enumerate(chords):
                first = (bar0 + b) * 16 + c * per
                # bass
                for (st, ln, which) in BASS_PATTERNS[arr.get("bass", "pulse")]:
                    if not c * per <= st < (c + 1) * per:
                        continue
                    s0 = at((bar0 + b) * 16 + st)
                    n = at((bar0 + b) * 16 + st + ln) - s0
                    note = _bass_note(root, quality, which)
                    synth.mix_into(voices["bass"], inst["bass"].render(note, n), s0, 1.0,
                                   wrap=True)
                # broken chords
                if arr.get("arp"):
                    rate = arr.get("arp_rate", 2)
                    tones = [60 + root + q for q in quality]
                    tones = [t - 12 if t > 71 else t for t in tones]
                    tones.sort()
                    pattern = tones + [tones[1] + 12 if len(tones) > 1 else tones[0] + 12]
                    for k, st in enumerate(range(0, per, rate)):
                        s0 = at(first + st)
                        n = at(first + st + rate) - s0
                        note = pattern[k % len(pattern)]
                        synth.mix_into(voices["arp"], inst["arp"].render(note, n), s0,
                                       1.0, wrap=True)
            # drums
            kit_bar = song["drums"].get(arr.get("drums", "main"))
            if kit_bar:
                for (sym, line, gain) in kit_bar:
                    for st, ch in enumerate(line):
                        if ch == "x" or ch == "X":
                            g = gain * (1.0 if ch == "X" else 0.75)
                            g *= 0.9 + 0.2 * rng.random()
                            synth.mix_into(voices["drums"], kit[sym],
                                           at((bar0 + b) * 16 + st), g, wrap=True)
        bar0 += len(bars)

    # a dotted-eighth echo on the lead, wrapped round like everything else
    delay = at(3)
    lead = voices["lead"]
    wet = [0.0] * total
    for rep, g in ((1, 0.32), (2, 0.12)):
        d = delay * rep
        for i in range(total):
            wet[(i + d) % total] += lead[i] * g
    levels = song["levels"]
    out = [0.0] * total
    for i in range(total):
        out[i] = ((lead[i] + wet[i]) * levels["lead"] + voices["bass"][i] * levels["bass"]
                  + voices["arp"][i] * levels["arp"] + voices["drums"][i] * levels["drums"])
    out = _loop_lowpass(out, 7000)
    peak = max(abs(v) for v in out) or 1.0
    return [math.tanh(1.2 * v / peak) / math.tanh(1.2) * 0.9 for v in out]


def _loop_lowpass(sig, cutoff):
    """A one-pole low-pass run twice round the loop, so that the filter's
    state at the start is the state the end leaves."""
    a = 1 - math.exp(-2 * math.pi * cutoff / RATE)
    y = 0.0
    for x in sig:
        y += a * (x - y)
    out = [0.0] * len(sig)
    for i, x in enumerate(sig):
        y += a * (x - y)
        out[i] = y
    return out


def write_ogg(path, sig, serial, quality=2):
    """Encode with oggenc at a fixed serial number, so the bytes repeat."""
    fd, tmp = tempfile.mkstemp(suffix=".wav")
    os.close(fd)
    try:
        synth.write_wav(tmp, sig)
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "-s", str(serial),
                        "-o", path, tmp], check=True)
    finally:
        os.remove(tmp)


# --- the instruments every tune may use -----------------------------------

def instruments(flavour):
    if flavour == "warm":
        return {
            "lead": Instrument("saw", 7, 0.012, 0.2, 0.55, 0.12, vibrato=0.006,
                               second=("sine", 0.6, 1.0)),
            "bell": Instrument("sine", 1, 0.004, 0.1, 0.3, 0.35, second=("sine", 0.35, 3.0),
                               pluck=0.35),
            "bass": Instrument("triangle", 9, 0.006, 0.1, 0.8, 0.05,
                               second=("square", 0.15, 1.0)),
            "arp": Instrument("triangle", 5, 0.003, 0.05, 0.4, 0.08, pluck=0.12),
        }
    if flavour == "glass":
        return {
            "lead": Instrument("triangle", 9, 0.006, 0.18, 0.55, 0.14, vibrato=0.005,
                               second=("sine", 0.5, 2.0)),
            "bell": Instrument("sine", 1, 0.002, 0.1, 0.3, 0.4, second=("sine", 0.3, 4.0),
                               pluck=0.45),
            "bass": Instrument("triangle", 11, 0.005, 0.08, 0.85, 0.05,
                               second=("sine", 0.4, 1.0)),
            "arp": Instrument("sine", 1, 0.002, 0.05, 0.3, 0.1, second=("sine", 0.25, 3.0),
                              pluck=0.16),
        }
    return {
        "lead": Instrument("pulse", 14, 0.008, 0.15, 0.6, 0.1, vibrato=0.007,
                           second=("square", 0.3, 1.003)),
        "bell": Instrument("sine", 1, 0.003, 0.1, 0.3, 0.3, second=("sine", 0.4, 2.0),
                           pluck=0.3),
        "bass": Instrument("triangle", 11, 0.005, 0.08, 0.85, 0.04,
                           second=("pulse", 0.2, 1.0)),
        "arp": Instrument("square", 6, 0.002, 0.05, 0.3, 0.06, pluck=0.09),
    }
