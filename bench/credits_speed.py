"""CPU cost of the credits scene's core (figures, never a verdict).

Builds credits_bench without sanitizers (build/bench) and prints the time of
one composed picture (text redrawn, two overlays) and of one second of the
scene with every timer at its period, that is the share of one core the
scene's own work takes (the two bitmap copies per picture are not in it;
bench/credits_cpu.py measures the whole game under wine).

Usage: python3 bench/credits_speed.py"""

import json
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")


def main():
    if not os.path.exists(os.path.join(BUILD, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DQUORBIX_SANITIZE=OFF", "-DQUORBIX_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "--target", "credits_bench"], check=True, stdout=subprocess.DEVNULL)
    out = subprocess.run([os.path.join(BUILD, "bench", "credits_bench"), "--benchmark_min_time=0.5",
                          "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    results = {b["name"]: b for b in json.loads(out)["benchmarks"]}
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

    def seconds(name):
        b = results[name]
        return b["cpu_time"] * scale[b["time_unit"]]

    print(f"one composed picture:            {seconds('BM_ComposePicture') * 1e6:8.1f} us")
    print(f"one noise fill (28160 draws):    {seconds('BM_FillNoise') * 1e6:8.1f} us")
    print(f"one dot and model step:          {seconds('BM_StepEdgeDotsWithModel') * 1e6:8.1f} us")
    second = seconds("BM_SceneSecond")
    print(f"one second of the scene:         {second * 1e3:8.2f} ms = {second * 100:.1f}% of one core")


if __name__ == "__main__":
    main()
