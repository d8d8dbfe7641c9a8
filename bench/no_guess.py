"""Speed of the no-guess dealer (figures, never a verdict).

Builds no_guess_bench without sanitizers (build/bench) and prints, for the
three presets and a 49 x 49 field at 20 % mines, the median and worst
dealing time over 1000 seeds (each with its own first click; wall-clock
time, so run it on a quiet machine) and the share
of dealt fields the solver clears from that click, one line per case:
`expert median_ms=12.3 worst_ms=140.0 cleared=100.0%`.

Usage: python3 bench/no_guess.py [SEEDS]"""

import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")
CASES = [("beginner", 9, 9, 10), ("intermediate", 16, 16, 40), ("expert", 16, 32, 99), ("49x49", 49, 49, 480)]


def main():
    seeds = sys.argv[1] if len(sys.argv) > 1 else "1000"
    if not os.path.exists(os.path.join(BUILD, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DQUORBIX_SANITIZE=OFF", "-DQUORBIX_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "--target", "no_guess_bench"], check=True, stdout=subprocess.DEVNULL)
    for name, rows, columns, mines in CASES:
        line = subprocess.run([os.path.join(BUILD, "bench", "no_guess_bench"), name, str(rows), str(columns),
                               str(mines), seeds], check=True, capture_output=True, text=True).stdout
        print(line.strip(), flush=True)


if __name__ == "__main__":
    main()
