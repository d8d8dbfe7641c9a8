"""What this engine and two general-purpose players do with the sequencer's
corner rules, tick by tick (figures for a person to read, never a verdict).

Writes the probe modules (bench/write_corner_modules.cpp: one channel, one
looped saw), renders each with openmpt123, xmp and xmrender, and prints for
every tick the channel's level on the 0..64 volume scale (the saw's RMS
against calibrate.xm's full-volume C-5) and, after "@", its pitch in
semitones from C-5 where it is not C-5; "." is silence.

Usage: python3 bench/corner_probe.py [--xmrender PATH] [NAME-PREFIX...]"""

import argparse
import glob
import math
import os
import shutil
import struct
import subprocess
import tempfile

from bench_build import BUILD, build_release

TICK = 882  # frames at BPM 125


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    # Find the data chunk.
    pos = 12
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if chunk == b"data":
            body = data[pos + 8:pos + 8 + size]
            frames = struct.unpack(f"<{len(body) // 2}h", body[:len(body) // 4 * 4])
            return [(frames[i] + frames[i + 1]) / 2 for i in range(0, len(frames) - 1, 2)]
        pos += 8 + size
    return []


def measure(samples, tick):
    """(RMS, median rising step) of one tick, away from its edges."""
    window = samples[tick * TICK + 200:tick * TICK + 860]
    if len(window) < 100:
        return 0.0, 0.0
    mean = sum(window) / len(window)
    rms = math.sqrt(sum((v - mean) ** 2 for v in window) / len(window))
    rises = sorted(b - a for a, b in zip(window, window[1:]) if b > a)
    return rms, (rises[len(rises) // 2] if rises else 0.0)


def ticks(path, calibration, count):
    samples = read_wav(path)
    cal_rms, cal_rise = calibration
    out = []
    for t in range(count):
        rms, rise = measure(samples, t)
        level = 64 * rms / cal_rms
        if level < 0.5:
            out.append(".")
            continue
        ratio = (rise / rms) / (cal_rise / cal_rms)
        semis = 12 * math.log2(ratio) if ratio > 0 else 0
        out.append(f"{level:.0f}" + (f"@{semis:+.2f}" if abs(semis) > 0.04 else ""))
    return out


def render(player, module, out):
    if player == "openmpt123":
        cmd = ["openmpt123", "--batch", "--quiet", "--filter", "2", "--ramping", "0", "--samplerate", "44100",
               "--channels", "2", "--no-float", "--force", "-o", out, module]
    elif player == "xmp":
        cmd = ["xmp", "--quiet", "-i", "linear", "-f", "44100", "-o", out, module]
    else:
        cmd = [player, "--force", module, out]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--xmrender")
    parser.add_argument("prefixes", nargs="*")
    args = parser.parse_args()
    build_release("xmrender", "write_corner_modules")
    xmrender = args.xmrender or os.path.join(BUILD, "tools", "xmrender", "xmrender")
    scratch = tempfile.mkdtemp(prefix="quorbix-corners-")
    subprocess.run([os.path.join(BUILD, "bench", "write_corner_modules"), scratch], check=True)
    players = [("mpt", "openmpt123"), ("xmp", "xmp"), ("ours", xmrender)]
    calibration = {}
    for short, player in players:
        wav = os.path.join(scratch, f"calibrate.{short}.wav")
        render(player, os.path.join(scratch, "calibrate.xm"), wav)
        calibration[short] = measure(read_wav(wav), 3)
    for module in sorted(glob.glob(os.path.join(scratch, "*.xm"))):
        name = os.path.basename(module)[:-3]
        if name == "calibrate" or (args.prefixes and not any(name.startswith(p) for p in args.prefixes)):
            continue
        with open(module, "rb") as f:
            rows = struct.unpack("<H", f.read()[336 + 5:336 + 7])[0]
        print(name)
        for short, player in players:
            wav = os.path.join(scratch, f"{name}.{short}.wav")
            render(player, module, wav)
            values = ticks(wav, calibration[short], (rows - 1) * 6)
            rows_text = " | ".join(" ".join(values[r:r + 6]) for r in range(0, len(values), 6))
            print(f"  {short:4} {rows_text}")
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
