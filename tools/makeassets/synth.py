"""A tiny synthesiser shared by the sound effects and the music."""

import math
import random
import struct
import wave

RATE = 22050
TAU = 2 * math.pi


def note_freq(n):
    """MIDI note number to Hz."""
    return 440.0 * 2 ** ((n - 69) / 12.0)


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix_into(dst, src, at=0, gain=1.0, wrap=False):
    n = len(dst)
    for i, v in enumerate(src):
        j = at + i
        if j >= n:
            if not wrap:
                break
            j %= n
        dst[j] += v * gain


def envelope(n, attack, decay, sustain, release, hold=None):
    """ADSR over n samples; times in seconds; hold is when release starts."""
    a = max(1, int(attack * RATE))
    d = max(1, int(decay * RATE))
    r = max(1, int(release * RATE))
    hold = n - r if hold is None else min(n - r, int(hold * RATE))
    out = [0.0] * n
    for i in range(n):
        if i < a:
            v = i / a
        elif i < a + d:
            v = 1.0 - (1.0 - sustain) * (i - a) / d
        else:
            v = sustain
        if i >= hold:
            k = (i - hold) / r
            v *= max(0.0, 1.0 - k)
        out[i] = v
    return out


def exp_decay(n, seconds):
    k = math.exp(-1.0 / max(1.0, seconds * RATE))
    v = 1.0
    out = [0.0] * n
    for i in range(n):
        out[i] = v
        v *= k
    return out


def tone(freqs, wave_fn, amp=1.0):
    """Oscillator over a list of per-sample frequencies."""
    out = [0.0] * len(freqs)
    phase = 0.0
    for i, f in enumerate(freqs):
        out[i] = wave_fn(phase) * amp
        phase += f / RATE
        phase -= int(phase)
    return out


def sweep(f0, f1, n, curve=1.0):
    return [f0 + (f1 - f0) * ((i / max(1, n - 1)) ** curve) for i in range(n)]


def sine(p):
    return math.sin(TAU * p)


def triangle(p):
    return 4 * p - 1 if p < 0.5 else 3 - 4 * p


def square(p, duty=0.5):
    return 1.0 if p < duty else -1.0


def noise(n, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(sig, cutoff):
    """One-pole low-pass; cutoff may be a number or a per-sample list."""
    out = [0.0] * len(sig)
    y = 0.0
    fixed = not isinstance(cutoff, list)
    if fixed:
        a = 1 - math.exp(-TAU * cutoff / RATE)
    for i, x in enumerate(sig):
        if not fixed:
            a = 1 - math.exp(-TAU * cutoff[i] / RATE)
        y += a * (x - y)
        out[i] = y
    return out


def highpass(sig, cutoff):
    low = lowpass(sig, cutoff)
    return [a - b for a, b in zip(sig, low)]


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def normalise(sig, peak=0.89):
    m = max(1e-9, max(abs(v) for v in sig))
    return [v * peak / m for v in sig]


def fade_edges(sig, ms=3):
    """Ramps at both ends so a sound never starts or stops on a step."""
    n = min(len(sig) // 2, int(RATE * ms / 1000))
    for i in range(n):
        g = i / n
        sig[i] *= g
        sig[-1 - i] *= g
    return sig


def write_wav(path, sig):
    """16-bit mono PCM at RATE; the wave module writes no dates."""
    frames = bytearray()
    for v in sig:
        s = int(round(max(-1.0, min(1.0, v)) * 32767))
        frames += struct.pack("<h", s)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(frames))


def harmonics(*amps):
    """A band-limited wave made of the first few harmonics, so that bright
    tones do not fold back into noise at this sample rate."""
    pairs = [(h + 1, a) for h, a in enumerate(amps) if a]
    total = sum(abs(a) for _, a in pairs)

    def wave_fn(p):
        return sum(a * math.sin(TAU * h * p) for h, a in pairs) / total
    return wave_fn


SOFT_SQUARE = harmonics(1.0, 0.0, 0.33, 0.0, 0.2)
SOFT_TRIANGLE = harmonics(1.0, 0.0, -0.11, 0.0, 0.04)
BELL = harmonics(1.0, 0.5, 0.0, 0.25)
