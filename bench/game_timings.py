"""Whole-program timings of the game under wine64 (figures, never a verdict):
  - from process start to the first painted frame;
  - a 49 x 49 field with no mines, from the first click to the win message
    (every cell uncovered through a posted click);
  - the share of one core the game takes while it waits for input.
Run inside a wine session: scripts/wine-session.sh python3 bench/game_timings.py [runs]"""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from gamelib import TITLE, Game, Skin, reset_settings, run, wine_path  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DIST = os.path.join(ROOT, "dist", "win64")
SKIN = os.path.join(DIST, "skins", "default")


def settings(side, mines):
    return {"Field": ("REG_DWORD", 2004), "Width": ("REG_SZ", str(side)), "Height": ("REG_SZ", str(side)),
            "Mines": ("REG_SZ", str(mines)), "Skin": ("REG_SZ", wine_path(SKIN))}


def first_frame_seconds():
    reset_settings(settings(9, 10))
    skin = Skin(SKIN)
    corner = (skin.m["cornerOrnamentWidth"], skin.m["ornamentHeight"])
    started = time.perf_counter()
    process = subprocess.Popen(["wine", "./Quorbix.exe"], cwd=DIST, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        while True:
            found = run("xdotool", "search", "--name", f"^{TITLE}$", check=False).stdout.split()
            if found:
                values = dict(v.split("=") for v in run("xdotool", "getwindowgeometry", "--shell",
                                                        found[0]).stdout.split())
                x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
                if w > 50:
                    # The frame is painted once the bottom-right ornament is on screen.
                    region = f"{corner[0]}x{corner[1]}+{x + w - corner[0]}+{y + h - corner[1]}"
                    shown = subprocess.run(["import", "-window", "root", "-crop", region, "-depth", "8", "rgb:-"],
                                           capture_output=True).stdout
                    expected = b"".join(bytes(p) for row in skin.piece(3, 1, 1, *corner) for p in row)
                    if shown == expected:
                        return time.perf_counter() - started
            if time.perf_counter() - started > 60:
                raise RuntimeError("no frame within a minute")
            time.sleep(0.02)
    finally:
        process.kill()
        process.wait()


def flood_seconds():
    game = Game(DIST, SKIN, settings={k: v for k, v in settings(49, 0).items() if k != "Skin"})
    try:
        skin = Skin(SKIN)
        field_left = (game.w - skin.m["cellWidth"] * 49) // 2
        field_top = skin.m["titleHeight"] + skin.m["edgeHeight"]
        run("xdotool", "mousemove", str(game.x + field_left + 4), str(game.y + field_top + 4))
        time.sleep(0.3)
        started = time.perf_counter()
        run("xdotool", "click", "1")
        while not game.exists("Congratulations!"):
            if time.perf_counter() - started > 300:
                raise RuntimeError("no win within five minutes")
            time.sleep(0.02)
        return time.perf_counter() - started
    finally:
        game.stop()


def game_cpu_ticks():
    """User and system clock ticks of every running Quorbix.exe."""
    total = 0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if open(f"/proc/{pid}/comm").read().strip().lower().startswith("quorbix"):
                fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
                total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


def idle_cpu_share(seconds=10):
    game = Game(DIST, SKIN, settings={k: v for k, v in settings(9, 10).items() if k != "Skin"})
    try:
        game.park_pointer()
        time.sleep(2)
        before = game_cpu_ticks()
        time.sleep(seconds)
        return (game_cpu_ticks() - before) / os.sysconf("SC_CLK_TCK") / seconds
    finally:
        game.stop()


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    starts = [first_frame_seconds() for _ in range(runs)]
    floods = [flood_seconds() for _ in range(runs)]
    print(f"start to first painted frame: median {statistics.median(starts):.2f} s "
          f"(runs: {', '.join(f'{s:.2f}' for s in starts)})")
    idle = idle_cpu_share()
    print(f"idle, waiting for input: {100 * idle:.0f}% of one core")
    print(f"49x49 flood, first click to win message: median {statistics.median(floods):.2f} s "
          f"(runs: {', '.join(f'{s:.2f}' for s in floods)})")


if __name__ == "__main__":
    main()
