#!/usr/bin/env python3
"""Renders the thirteen harmonica recordings into assets/harmonica/NN.wav.

Each note is the General MIDI harmonica (program 22, 0-based) of the
FluidR3_GM soundfont rendered by fluidsynth for 32000 Hz output, with chorus
and reverb off and the soundfont's decay to a lower sustain level removed, so
the level does not sink after the attack. The soundfont's sample is an attack
(slightly flat, and louder) followed by a perfectly periodic loop, so each
recording keeps the first 50 ms of the attack and cross-fades, in phase, into
the periodic part: from 0.09 s on it is steady in pitch and level. fluidsynth tunes in whole cents, so the
pitch bend sets the note to the nearest cent and the synthesis rate (a hair
above or below 32000, the samples then taken as 32000 Hz) corrects the rest,
until a YIN estimate over the steady part matches the frequency the renderer
expects for that recording within 0.1 cent. The output is mono signed 16-bit
with a plain 44-byte header.

Usage: make_recordings.py [--soundfont PATH] [--out DIR]
Needs: fluidsynth, fluid-soundfont-gm. Standard library only.
"""

import argparse
import array
import math
import os
import struct
import subprocess
import sys
import tempfile

RATE = 32000
PROGRAM = 22  # harmonica, 0-based
LENGTH_S = 3.1  # written length; the loop region is well inside
HOLD_S = 4.4  # the note is held past the written length, so no release is heard
ATTACK_S = 0.05  # kept from the rendering's start
SPLICE_FADE_S = 0.04  # cross-fade from the attack into the periodic part
STEADY_SOURCE_S = 0.9  # the rendering is periodic from here on
MAX_SPREAD_CENTS = 0.5
MAX_SWING_DB = 1.0
STEADY_FROM_S = 0.14  # where loops are cut from
STEADY_TO_S = 2.9
TARGET_RMS = 0.2  # of the steady part, full scale 1.0
MAX_PEAK = 0.9
TOLERANCE_CENTS = 0.1
END_FADE_S = 0.01
SUSTAIN_DATA = 8192 - 1440

# MIDI number -> fundamental the renderer assumes for the recording (Hz).
RECORDINGS = [
    (48, 130.735), (52, 164.463), (55, 196.405), (60, 261.994), (64, 329.197),
    (67, 392.137), (72, 523.547), (76, 659.483), (79, 783.588), (84, 1045.277),
    (88, 1322.514), (91, 1573.365), (96, 2099.032),
]


def nominal(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def cents(f, ref):
    return 1200.0 * math.log2(f / ref)


# ---------- MIDI ----------

def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    return bytes(reversed(out))


def midi_file(midi, bend_cents):
    division = 480  # ticks per quarter at the default 120 bpm: 960 ticks per second
    bend = 8192 + round(bend_cents / 200.0 * 8192)
    if not 0 <= bend <= 16383:
        raise ValueError(f"bend {bend_cents} cents is out of range")
    events = [
        (0, bytes([0xC0, PROGRAM])),
        # pitch bend range: 2 semitones (RPN 0)
        (0, bytes([0xB0, 101, 0])), (0, bytes([0xB0, 100, 0])),
        (0, bytes([0xB0, 6, 2])), (0, bytes([0xB0, 38, 0])),
        (0, bytes([0xB0, 101, 127])), (0, bytes([0xB0, 100, 127])),
        (0, bytes([0xB0, 7, 127])), (0, bytes([0xB0, 11, 127])),
        (0, bytes([0xB0, 91, 0])), (0, bytes([0xB0, 93, 0])), (0, bytes([0xB0, 1, 0])),
        # Sustain level = peak level (SoundFont NRPN on sustainVolEnv, generator 37,
        # offset -1440 cB): the soundfont's decay would leave no steady loop region.
        (0, bytes([0xB0, 99, 120])), (0, bytes([0xB0, 98, 37])),
        (0, bytes([0xB0, 6, SUSTAIN_DATA >> 7])), (0, bytes([0xB0, 38, SUSTAIN_DATA & 0x7F])),
        (0, bytes([0xE0, bend & 0x7F, bend >> 7])),
        (int(0.05 * 960), bytes([0x90, midi, 100])),
        (int(HOLD_S * 960), bytes([0x80, midi, 0])),
        (int(0.5 * 960), bytes([0xFF, 0x2F, 0x00])),
    ]
    track = b"".join(vlq(delta) + data for delta, data in events)
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, division)
            + b"MTrk" + struct.pack(">I", len(track)) + track)


# ---------- rendering ----------

def read_wav_float(path):
    """Reads a RIFF WAV of 16-bit PCM or 32-bit float; returns (channels, samples)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    pos = 12
    fmt = None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif cid == b"data":
            tag, channels, _, _, _, bits = fmt
            if tag == 3 or (tag == 0xFFFE and bits == 32):
                samples = array.array("f", body)
            elif bits == 16:
                samples = array.array("h", body)
                samples = [s / 32768.0 for s in samples]
            else:
                raise ValueError(f"{path}: unsupported format {tag}/{bits}")
            return channels, list(samples)
        pos += 8 + size + (size & 1)
    raise ValueError(f"{path}: no data chunk")


def render(soundfont, midi, bend_cents, rate, workdir):
    mid = os.path.join(workdir, f"{midi}.mid")
    wav = os.path.join(workdir, f"{midi}-render.wav")
    with open(mid, "wb") as f:
        f.write(midi_file(midi, bend_cents))
    subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.5", "-R", "0", "-C", "0",
                    "-r", f"{rate:.4f}", "-T", "wav", "-O", "float", "-F", wav, soundfont, mid],
                   check=True, stdout=subprocess.DEVNULL)
    channels, interleaved = read_wav_float(wav)
    mono = [sum(interleaved[i:i + channels]) / channels
            for i in range(0, len(interleaved) - channels + 1, channels)]
    # Start at the onset: the first sample above -60 dB of the peak.
    peak = max(abs(v) for v in mono)
    onset = next(i for i, v in enumerate(mono) if abs(v) > peak * 1e-3)
    return mono[onset:]


def splice(x, period):
    """Attack, then the periodic part, joined where the two are in phase."""
    a, fade, s0 = int(ATTACK_S * RATE), int(SPLICE_FADE_S * RATE), int(STEADY_SOURCE_S * RATE)

    def correlation(o):
        return sum(x[a + k] * x[o + k] for k in range(fade))

    best = max(range(s0, s0 + int(period) + 2), key=correlation)
    joined = x[:a]
    for k in range(fade):
        w = (k + 1) / (fade + 1)
        joined.append(x[a + k] * (1 - w) + x[best + k] * w)
    joined.extend(x[best + fade:best + fade + int(LENGTH_S * RATE) - len(joined)])
    if len(joined) < int(LENGTH_S * RATE):
        raise RuntimeError("rendering too short")
    return joined


# ---------- pitch (plain YIN, refined over several periods) ----------

def difference(x, start, width, tau):
    seg = x[start:start + width]
    lag = x[start + tau:start + tau + width]
    return sum((a - b) * (a - b) for a, b in zip(seg, lag))


def parabola(dm, d0, dp):
    den = dm - 2.0 * d0 + dp
    return 0.0 if den == 0 else 0.5 * (dm - dp) / den


def yin_period(x, start, width=1024, min_f=100.0, max_f=2500.0, threshold=0.1):
    tau_min, tau_max = int(RATE / max_f), int(RATE / min_f) + 2
    d = [0.0] * (tau_max + 2)
    for tau in range(1, tau_max + 2):
        d[tau] = difference(x, start, width, tau)
    cmnd = [1.0] * (tau_max + 2)
    running = 0.0
    for tau in range(1, tau_max + 2):
        running += d[tau]
        cmnd[tau] = d[tau] * tau / running if running > 0 else 1.0
    best = None
    tau = tau_min
    while tau <= tau_max:
        if cmnd[tau] < threshold:
            while tau + 1 <= tau_max and cmnd[tau + 1] < cmnd[tau]:
                tau += 1
            best = tau
            break
        tau += 1
    if best is None:
        best = min(range(tau_min, tau_max + 1), key=lambda t: cmnd[t])
    coarse = best + parabola(cmnd[best - 1], cmnd[best], cmnd[best + 1])
    # Refine on the dip near a multiple of the period: the error is divided by the multiple.
    k = max(1, int(1500 / coarse))
    t = round(k * coarse)
    dm, d0, dp = (difference(x, start, 2048, t + o) for o in (-1, 0, 1))
    while dm < d0 or dp < d0:
        t += -1 if dm < d0 else 1
        dm, d0, dp = (difference(x, start, 2048, t + o) for o in (-1, 0, 1))
    return (t + parabola(dm, d0, dp)) / k


def measure(x):
    """Median frequency over the steady part, and the spread in cents."""
    freqs = []
    t = STEADY_FROM_S
    while t + 0.12 < STEADY_TO_S:
        freqs.append(RATE / yin_period(x, int(t * RATE)))
        t += 0.1
    freqs.sort()
    median = freqs[len(freqs) // 2]
    spread = cents(freqs[-1], freqs[0])
    return median, spread


def rms(x, a, b):
    seg = x[a:b]
    return math.sqrt(sum(v * v for v in seg) / len(seg))


def level_swing_db(x):
    """Largest minus smallest level (dB) of 50 ms blocks across the steady part."""
    block = RATE // 20
    levels = [20 * math.log10(rms(x, i, i + block))
              for i in range(int(STEADY_FROM_S * RATE), int(STEADY_TO_S * RATE) - block, block)]
    return max(levels) - min(levels)


# ---------- output ----------

def write_wav(path, samples):
    pcm = array.array("h", (max(-32768, min(32767, round(v * 32767))) for v in samples))
    if sys.byteorder != "little":
        pcm.byteswap()
    data = pcm.tobytes()
    header = (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
              + b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
              + b"data" + struct.pack("<I", len(data)))
    assert len(header) == 44
    with open(path, "wb") as f:
        f.write(header + data)


def make(soundfont, midi, target, workdir):
    bend = round(cents(target, nominal(midi)))
    rate = float(RATE)
    for attempt in range(8):
        x = splice(render(soundfont, midi, bend, rate, workdir), RATE / target)
        freq, spread = measure(x)
        error = cents(freq, target)
        if abs(error) <= TOLERANCE_CENTS:
            break
        rate *= 2.0 ** (error / 1200.0)
    else:
        raise RuntimeError(f"{midi}: pitch stays {error:+.3f} cents off")
    gain = TARGET_RMS / rms(x, int(STEADY_FROM_S * RATE), int(STEADY_TO_S * RATE))
    gain = min(gain, MAX_PEAK / max(abs(v) for v in x))
    fade = int(END_FADE_S * RATE)
    out = [v * gain for v in x]
    for i in range(fade):
        out[len(out) - 1 - i] *= i / fade
    swing = level_swing_db(out)
    if spread > MAX_SPREAD_CENTS or swing > MAX_SWING_DB:
        raise RuntimeError(f"{midi}: not steady (pitch spread {spread:.2f} cents, level swing {swing:.2f} dB)")
    return out, freq, error, bend, rate, spread, swing


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--soundfont", default="/usr/share/sounds/sf2/FluidR3_GM.sf2")
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "assets", "harmonica"))
    parser.add_argument("--only", type=int, nargs="*", help="MIDI numbers to render")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="harmonica-render-") as workdir:
        for midi, target in RECORDINGS:
            if args.only and midi not in args.only:
                continue
            out, freq, error, bend, rate, spread, swing = make(args.soundfont, midi, target, workdir)
            path = os.path.join(args.out, f"{midi}.wav")
            write_wav(path, out)
            print(f"{midi}: {freq:.4f} Hz ({error:+.3f} cents from {target}), bend {bend:+d} cents, rate {rate:.3f}, "
                  f"pitch spread {spread:.2f} cents, level swing {swing:.2f} dB, {len(out) / RATE:.2f} s")


if __name__ == "__main__":
    main()
