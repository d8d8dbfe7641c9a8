"""Render speed in x realtime (figures, never a verdict).

Builds xmrender and mixer_bench without sanitizers (build/bench), then
renders each module of ../shared/fixtures/xm/songs/ and the default skin's
music.xm to a WAV file with xmrender and with Debian's openmpt123 (linear
interpolation: filter 2) and xmp (linear interpolation), all at 44100 Hz
16-bit stereo, and prints each one's speed (seconds of sound per second of
run, best of N runs) and our ratio to each. Then the mixer's ns per
voice-frame.

Usage: python3 bench/render_speed.py [runs]"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

from bench_build import BUILD, ROOT, build_release
BYTES_PER_SECOND = 44100 * 4


def build():
    build_release("xmrender", "mixer_bench")


def timed(command, wav, runs):
    """Best wall time of the command and the seconds of sound it wrote."""
    best = None
    for _ in range(runs):
        if os.path.exists(wav):
            os.remove(wav)
        start = time.perf_counter()
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        took = time.perf_counter() - start
        if done.returncode != 0 or not os.path.exists(wav):
            return None, None
        best = took if best is None else min(best, took)
    seconds = (os.path.getsize(wav) - 44) / BYTES_PER_SECOND
    return best, seconds


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    build()
    xmrender = os.path.join(BUILD, "tools", "xmrender", "xmrender")
    modules = sorted(glob.glob(os.path.join(ROOT, "..", "shared", "fixtures", "xm", "songs", "*.xm")))
    modules.append(os.path.join(ROOT, "assets", "skins", "default", "music.xm"))
    peers = [p for p in ("openmpt123", "xmp") if shutil.which(p)]
    scratch = tempfile.mkdtemp(prefix="quorbix-bench-")
    print(f"{'module':28} {'length s':>8} {'xmrender x':>11}" + "".join(f" {p + ' x':>13} {'ratio':>6}" for p in peers))
    ratios = {p: [] for p in peers}
    for module in modules:
        name = os.path.basename(module)
        peer_results = {}
        wav = os.path.join(scratch, "peer.wav")
        if "openmpt123" in peers:
            peer_results["openmpt123"] = timed(["openmpt123", "--batch", "--quiet", "--filter", "2", "--samplerate",
                                                "44100", "--channels", "2", "--no-float", "--force", "-o", wav,
                                                module], wav, runs)
        if "xmp" in peers:
            peer_results["xmp"] = timed(["xmp", "--quiet", "-i", "linear", "-f", "44100", "-o", wav, module], wav, runs)
        # The song's own length, as the first peer found it (60 s without peers).
        length = next((s for t, s in peer_results.values() if s), 60.0)
        ours = os.path.join(scratch, "ours.wav")
        took, seconds = timed([xmrender, "-s", f"{length:.3f}", module, ours], ours, runs)
        speed = seconds / took
        line = f"{name:28} {length:8.1f} {speed:11.1f}"
        for peer in peers:
            t, s = peer_results[peer]
            if t:
                peer_speed = s / t
                ratios[peer].append(speed / peer_speed)
                line += f" {peer_speed:13.1f} {speed / peer_speed:6.2f}"
            else:
                line += f" {'failed':>13} {'':>6}"
        print(line)
    for peer, values in ratios.items():
        if values:
            product = 1.0
            for v in values:
                product *= v
            print(f"geometric mean of xmrender / {peer}: {product ** (1 / len(values)):.2f}")
    shutil.rmtree(scratch, ignore_errors=True)
    print()
    subprocess.run([os.path.join(BUILD, "bench", "mixer_bench"), "--benchmark_min_time=0.2"], check=False)


if __name__ == "__main__":
    main()
