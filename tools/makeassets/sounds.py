"""The nine sound effects of a theme, synthesised.

A flavour dict shifts pitch and colour so that each theme has its own set:
pitch (factor), wave (an oscillator of synth), seed.
"""

import synth
from synth import RATE, note_freq


def _n(seconds):
    return int(seconds * RATE)


def fire(fl):
    n = _n(0.17)
    p = fl["pitch"]
    body = synth.tone(synth.sweep(820 * p, 190 * p, n, 0.6), synth.sine)
    body = synth.mul(body, synth.exp_decay(n, 0.05))
    hiss = synth.lowpass(synth.noise(n, fl["seed"] + 1), 2600)
    hiss = synth.mul(hiss, synth.exp_decay(n, 0.018))
    return [a * 0.9 + b * 0.7 for a, b in zip(body, hiss)]


def cannon_move(fl):
    n = _n(0.028)
    p = fl["pitch"]
    tick = synth.tone([1900 * p] * n, synth.sine)
    return synth.mul(tick, synth.exp_decay(n, 0.006))


def reload(fl):
    n = _n(0.13)
    p = fl["pitch"]
    out = [0.0] * n
    for at, f in ((0.0, 520), (0.055, 780)):
        m = _n(0.06)
        blip = synth.tone([f * p] * m, fl["wave"])
        blip = synth.mul(blip, synth.exp_decay(m, 0.012))
        click = synth.mul(synth.highpass(synth.noise(m, fl["seed"] + int(f)), 1500),
                          synth.exp_decay(m, 0.003))
        synth.mix_into(out, [a * 0.5 + b * 0.6 for a, b in zip(blip, click)], _n(at))
    return out


def removed_group(fl):
    n = _n(0.42)
    out = [0.0] * n
    base = fl["chime"]
    for k, step in enumerate((0, 4, 7, 12)):
        m = _n(0.22)
        f = note_freq(base + step)
        s = synth.tone([f] * m, fl["wave"])
        s2 = synth.tone([f * 2.0] * m, synth.sine)
        env = synth.exp_decay(m, 0.07)
        synth.mix_into(out, [(a * 0.35 + b * 0.3) * e for a, b, e in zip(s, s2, env)],
                       _n(0.055 * k))
    pop = synth.tone(synth.sweep(300, 1400, _n(0.04)), synth.sine)
    synth.mix_into(out, synth.mul(pop, synth.exp_decay(len(pop), 0.012)), 0, 0.6)
    return out


def _melody(notes, fl, length, vib=0.0):
    out = [0.0] * _n(length)
    for (t, dur, note, amp) in notes:
        m = _n(dur + 0.25)
        f = note_freq(note)
        freqs = [f * (1 + vib * synth.sine(i / RATE * 5.5) * min(1.0, i / (RATE * 0.15)))
                 for i in range(m)]
        a = synth.tone(freqs, fl["wave"])
        b = synth.tone(freqs, synth.SOFT_TRIANGLE)
        env = synth.envelope(m, 0.01, 0.12, 0.6, 0.22, hold=dur)
        synth.mix_into(out, [(x * 0.3 + y * 0.5) * e * amp for x, y, e in zip(a, b, env)],
                       _n(t))
    return synth.lowpass(out, 5000)


def game_over(fl):
    r = fl["root"]
    notes = [(0.0, 0.22, r + 7, 1.0), (0.25, 0.22, r + 6, 1.0),
             (0.5, 0.22, r + 5, 1.0), (0.75, 0.9, r + 4, 1.0),
             (0.75, 0.9, r - 8, 0.6)]
    return _melody(notes, fl, 2.0, vib=0.012)


def game_won(fl):
    r = fl["root"] + 12
    notes = [(0.0, 0.12, r, 0.9), (0.14, 0.12, r + 4, 0.9), (0.28, 0.12, r + 7, 0.9),
             (0.42, 0.9, r + 12, 1.0), (0.42, 0.9, r + 7, 0.6), (0.42, 0.9, r + 4, 0.5),
             (0.42, 0.9, r - 12, 0.6)]
    return _melody(notes, fl, 1.8, vib=0.008)


def bomb(fl):
    n = _n(0.75)
    rumble = synth.noise(n, fl["seed"] + 5)
    cut = synth.sweep(3200, 120, n, 0.35)
    rumble = synth.mul(synth.lowpass(rumble, cut), synth.exp_decay(n, 0.2))
    thump = synth.tone(synth.sweep(110 * fl["pitch"], 38, n, 0.5), synth.sine)
    thump = synth.mul(thump, synth.exp_decay(n, 0.16))
    return [a * 1.3 + b * 0.9 for a, b in zip(rumble, thump)]


def colour_bomb(fl):
    n = _n(0.8)
    out = [0.0] * n
    for k in range(6):
        m = _n(0.3)
        f = note_freq(fl["chime"] + 12 + (0, 3, 7, 10, 14, 19)[k])
        s = synth.tone([f] * m, synth.sine)
        synth.mix_into(out, synth.mul(s, synth.exp_decay(m, 0.08)), _n(0.045 * k), 0.45)
    boom = synth.lowpass(synth.noise(n, fl["seed"] + 9), synth.sweep(1800, 90, n, 0.4))
    boom = synth.mul(boom, synth.exp_decay(n, 0.14))
    synth.mix_into(out, boom, 0, 0.9)
    return out


def click(fl):
    n = _n(0.035)
    c = synth.tone([2400 * fl["pitch"]] * n, synth.sine)
    nz = synth.highpass(synth.noise(n, fl["seed"] + 3), 3000)
    env = synth.exp_decay(n, 0.005)
    return [(a * 0.7 + b * 0.4) * e for a, b, e in zip(c, nz, env)]


# (resource name, file, maker, peak level)
EFFECTS = (
    ("SND_FIREBULLET", "fire.wav", fire, 0.75),
    ("SND_CANNONMOVE", "cannonmove.wav", cannon_move, 0.3),
    ("SND_CANNONRELOAD", "reload.wav", reload, 0.55),
    ("SND_REMOVEDGROUP", "removegroup.wav", removed_group, 0.8),
    ("SND_GAMEOVER", "gameover.wav", game_over, 0.8),
    ("SND_GAMEWON", "gamewon.wav", game_won, 0.8),
    ("SND_BOMB", "bomb.wav", bomb, 0.9),
    ("SND_COLOURBOMB", "colourbomb.wav", colour_bomb, 0.85),
    ("SND_CLICK", "click.wav", click, 0.5),
)


def make_all(folder, flavour):
    made = []
    for (res, name, maker, peak) in EFFECTS:
        sig = synth.fade_edges(synth.normalise(maker(flavour), peak))
        synth.write_wav(folder + "/" + name, sig)
        made.append((res, name))
    return made
