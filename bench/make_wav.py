#!/usr/bin/env python3
"""Writes deterministic WAV files of music-like sound into a folder:
music16_stereo.wav (16-bit, stereo, 44.1 kHz, 30 s), music16_mono.wav
(16-bit, mono, 44.1 kHz, 30 s) and music8_mono.wav (8-bit, mono, 22.05 kHz,
30 s). Chords with a bass and a melody, each note a few harmonics under an
envelope, a little hiss; the two channels share most of their content
(panned voices, a short delay on one side), as recordings do. Synthetic
sound flatters some predictors, so real speech goes beside it:
speech16_mono.wav joins the voice recordings that alsa-utils installs
(16-bit, mono, 48 kHz), when they are there.
Usage: bench/make_wav.py FOLDER"""
import array
import glob
import math
import os
import random
import struct
import sys

SECONDS = 30
TABLE_SIZE = 4096
# A warm timbre: the fundamental and three overtones.
TABLE = [sum(a * math.sin(2 * math.pi * h * i / TABLE_SIZE) for h, a in ((1, 1.0), (2, 0.45), (3, 0.2), (4, 0.1)))
         for i in range(TABLE_SIZE)]
# Semitones above the key's root: I, V, vi, IV, then ii, V, I, IV.
PROGRESSION = [(0, 4, 7), (7, 11, 14), (9, 12, 16), (5, 9, 12), (2, 5, 9), (7, 11, 14), (0, 4, 7), (5, 9, 12)]
MAJOR_SCALE = [0, 2, 4, 5, 7, 9, 11, 12, 14, 16]
ROOT_HZ = 220.0
SPEECH = "/usr/share/sounds/alsa/[FRS]*.wav"  # the spoken channel names; Noise.wav is left out


def note_hz(semitones):
    return ROOT_HZ * 2 ** (semitones / 12)


def add_note(left, right, rate, start, length, hz, amplitude, pan, decay):
    """Mixes one note into both channels: a 10 ms attack, then an exponential
    decay; pan 0 is left, 1 right; the right side hears it 0.3 ms later."""
    first = int(start * rate)
    count = min(int(length * rate), len(left) - first)
    attack = max(1, rate // 100)
    fade = math.exp(-1 / (decay * rate))
    step = hz * TABLE_SIZE / rate
    delay = int(0.0003 * rate)
    gain_left, gain_right = amplitude * (1 - pan), amplitude * pan
    phase, envelope = 0.0, 1.0
    for i in range(count):
        level = (i / attack if i < attack else envelope) * TABLE[int(phase) & (TABLE_SIZE - 1)]
        left[first + i] += gain_left * level
        j = first + i + delay
        if j < len(right):
            right[j] += gain_right * level
        phase += step
        if i >= attack:
            envelope *= fade


def render(rate, seed):
    rng = random.Random(seed)
    frames = SECONDS * rate
    left, right = [0.0] * frames, [0.0] * frames
    bar = 1.5
    for index in range(int(SECONDS / bar)):
        chord = PROGRESSION[index % len(PROGRESSION)]
        start = index * bar
        for k, semitones in enumerate(chord):
            add_note(left, right, rate, start, bar, note_hz(semitones), 0.09, 0.3 + 0.2 * k, 0.9)
        add_note(left, right, rate, start, bar, note_hz(chord[0] - 12), 0.16, 0.5, 0.6)
        for beat in range(6):
            if rng.random() < 0.8:
                hz = note_hz(12 + rng.choice(MAJOR_SCALE))
                add_note(left, right, rate, start + beat * bar / 6, bar / 6, hz, 0.1, rng.uniform(0.2, 0.8), 0.12)
    for i in range(frames):  # hiss, mostly common to both channels
        common = rng.uniform(-1, 1) * 0.0006
        left[i] += common + rng.uniform(-1, 1) * 0.0003
        right[i] += common + rng.uniform(-1, 1) * 0.0003
    return left, right


def wav_bytes(rate, channels, bits, samples):
    data = samples.tobytes()
    block = channels * bits // 8
    return (struct.pack("<4sI4s", b"RIFF", 36 + len(data), b"WAVE") +
            struct.pack("<4sIHHIIHH", b"fmt ", 16, 1, channels, rate, rate * block, block, bits) +
            struct.pack("<4sI", b"data", len(data)) + data)


def gain_to(peak, *channels):
    """The factor that brings the loudest sample to peak, as mastering does."""
    return peak / max(abs(v) for channel in channels for v in channel)


def write_stereo16(path):
    left, right = render(44100, 1)
    gain = gain_to(0.9 * 32767, left, right)
    samples = array.array("h", (round(v * gain) for pair in zip(left, right) for v in pair))
    if sys.byteorder != "little":
        samples.byteswap()
    with open(path, "wb") as f:
        f.write(wav_bytes(44100, 2, 16, samples))


def write_mono16(path):
    left, right = render(44100, 3)
    mono = [l + r for l, r in zip(left, right)]
    gain = gain_to(0.9 * 32767, mono)
    samples = array.array("h", (round(v * gain) for v in mono))
    if sys.byteorder != "little":
        samples.byteswap()
    with open(path, "wb") as f:
        f.write(wav_bytes(44100, 1, 16, samples))


def data_chunk(wav):
    """The sample bytes of a plain WAV file."""
    at = 12
    while at + 8 <= len(wav):
        tag, size = struct.unpack_from("<4sI", wav, at)
        if tag == b"data":
            return wav[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    return b""


def write_speech16(path):
    files = sorted(glob.glob(SPEECH))
    if not files:
        return
    data = b"".join(data_chunk(open(name, "rb").read()) for name in files)
    with open(path, "wb") as f:
        f.write(wav_bytes(48000, 1, 16, array.array("h", data)))


def write_mono8(path):
    left, right = render(22050, 2)
    mono = [l + r for l, r in zip(left, right)]
    gain = gain_to(0.9 * 127, mono)
    samples = array.array("B", (128 + round(v * gain) for v in mono))
    with open(path, "wb") as f:
        f.write(wav_bytes(22050, 1, 8, samples))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_wav.py FOLDER")
    os.makedirs(sys.argv[1], exist_ok=True)
    write_stereo16(os.path.join(sys.argv[1], "music16_stereo.wav"))
    write_mono16(os.path.join(sys.argv[1], "music16_mono.wav"))
    write_mono8(os.path.join(sys.argv[1], "music8_mono.wav"))
    write_speech16(os.path.join(sys.argv[1], "speech16_mono.wav"))


if __name__ == "__main__":
    main()
