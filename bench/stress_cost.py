"""What a second of sound costs, hostile modules against the shared songs
(figures, never a verdict).

Builds xmrender and write_stress_modules without sanitizers (build/bench),
writes the stress modules, renders 600 s of each module with
`xmrender --null` and prints the CPU time (user + system, best of N runs)
per second of sound and its ratio to the heaviest shared song.

Usage: python3 bench/stress_cost.py [runs]"""

import glob
import os
import resource
import subprocess
import sys
import tempfile

from bench_build import BUILD, ROOT, build_release
SECONDS = 600


def build():
    build_release("xmrender", "write_stress_modules")


def cpu_seconds(command):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    build()
    xmrender = os.path.join(BUILD, "tools", "xmrender", "xmrender")
    scratch = tempfile.mkdtemp(prefix="quorbix-stress-")
    subprocess.run([os.path.join(BUILD, "bench", "write_stress_modules"), scratch], check=True)
    songs = sorted(glob.glob(os.path.join(ROOT, "..", "shared", "fixtures", "xm", "songs", "*.xm")))
    stress = sorted(glob.glob(os.path.join(scratch, "*.xm")))
    costs = {}
    for module in songs + stress:
        best = min(cpu_seconds([xmrender, "-s", str(SECONDS), "--null", module]) for _ in range(runs))
        costs[module] = best / SECONDS * 1000
    heaviest = max(costs[m] for m in songs)
    print(f"{'module':28} {'ms per s':>9} {'x heaviest song':>16}")
    for module in songs + stress:
        print(f"{os.path.basename(module):28} {costs[module]:9.2f} {costs[module] / heaviest:16.1f}")


if __name__ == "__main__":
    main()
