"""How closely our renders follow two general-purpose players, band by band
(figures, never a verdict).

Renders each module of ../shared/fixtures/xm/songs/ with Debian's openmpt123
(linear interpolation) and xmp (linear interpolation, full stereo separation), and with xmrender for
as long as openmpt123 played it, all 16-bit stereo at 44100 Hz; then
band_agreement correlates the dB envelopes of 10 octave bands over 23 ms
frames for each pair of renders, weighted by each band's energy. Printed per
song: ours against each player, the two players against each other, and the
same for the upper five octaves alone (1-16 kHz, unweighted mean), where
drum tails and quiet notes show most.

Usage: python3 bench/band_agreement.py [--xmrender PATH]
(PATH: another build of xmrender to measure, e.g. one of an older commit)"""

import argparse
import glob
import os
import shutil
import subprocess
import tempfile

from bench_build import BUILD, ROOT, build_release

UPPER_BANDS = 5


def agreement(tool, first, second):
    """(weighted correlation, mean correlation of the upper bands)."""
    lines = subprocess.run([tool, first, second], check=True, capture_output=True, text=True).stdout.split("\n")
    bands = [float(line.split()[1]) for line in lines[1:] if line.strip()]
    return float(lines[0]), sum(bands[-UPPER_BANDS:]) / UPPER_BANDS


def wav_seconds(path):
    return (os.path.getsize(path) - 44) / (44100 * 4)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--xmrender")
    args = parser.parse_args()
    build_release("xmrender", "band_agreement")
    xmrender = args.xmrender or os.path.join(BUILD, "tools", "xmrender", "xmrender")
    tool = os.path.join(BUILD, "bench", "band_agreement")
    modules = sorted(glob.glob(os.path.join(ROOT, "..", "shared", "fixtures", "xm", "songs", "*.xm")))
    scratch = tempfile.mkdtemp(prefix="quorbix-bands-")
    mpt, xmp, ours = (os.path.join(scratch, name) for name in ("openmpt123.wav", "xmp.wav", "ours.wav"))
    print(f"{'module':28} {'ours~openmpt123':>16} {'ours~xmp':>16} {'openmpt123~xmp':>16}   (weighted / upper 5)")
    for module in modules:
        subprocess.run(["openmpt123", "--batch", "--quiet", "--filter", "2", "--samplerate", "44100", "--channels",
                        "2", "--no-float", "--force", "-o", mpt, module], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["xmp", "--quiet", "-i", "linear", "-P", "100", "-f", "44100", "-o", xmp, module], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([xmrender, "-s", f"{wav_seconds(mpt):.3f}", module, ours], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pairs = [agreement(tool, ours, mpt), agreement(tool, ours, xmp), agreement(tool, mpt, xmp)]
        print(f"{os.path.basename(module):28}" + "".join(f" {w:7.3f} / {u:6.3f}" for w, u in pairs))
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
