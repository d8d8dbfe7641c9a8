"""What the credits scene costs under wine64 (figures, never a verdict):
  - the share of one core the game takes while it waits for input, while the
    scene's text scrolls, and while its point model turns; of that, the
    share of the threads the scene started (its own, and the music's when a
    sound device is there);
  - the same for the session's wineserver and X server, which carry the
    scene's timers and pictures;
  - how fast the text rises (the scene asks for one row every 46 ms).
Run inside a wine session: scripts/wine-session.sh python3 bench/credits_cpu.py [runs]"""

import os
import statistics
import sys
import time
from types import SimpleNamespace

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from credits_e2e import Picture, scenes  # noqa: E402
from game_timings import DIST, SKIN, settings  # noqa: E402
from gamelib import Game, wait_for  # noqa: E402

SCROLL_ROWS_PER_SECOND = 1 / 0.046


def session_processes():
    """pid -> role of the game, the wineserver and the X server of this session."""
    prefix = os.environ.get("WINEPREFIX", "").encode()
    display = os.environ.get("DISPLAY", "")
    found = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            comm = open(f"/proc/{pid}/comm").read().strip().lower()
            if comm.startswith("xvfb"):
                if display in open(f"/proc/{pid}/cmdline").read().split("\0"):
                    found[pid] = "X server"
                continue
            if not (comm.startswith("quorbix") or comm.startswith("wineserver")):
                continue
            # Another session's wine programs run in another prefix.
            if b"WINEPREFIX=" + prefix + b"\0" in open(f"/proc/{pid}/environ", "rb").read():
                found[pid] = "game" if comm.startswith("quorbix") else "wineserver"
        except OSError:
            pass
    return found


def clock_ticks(stat_path):
    fields = open(stat_path).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def game_threads(pids):
    """The thread ids of the game's process."""
    return {tid for pid, role in pids.items() if role == "game" for tid in os.listdir(f"/proc/{pid}/task")}


def cpu_ticks(pids, scene_threads):
    """role -> user and system clock ticks so far; the threads that came with
    the scene count on their own as well."""
    ticks = {}
    for pid, role in pids.items():
        try:
            ticks[role] = ticks.get(role, 0) + clock_ticks(f"/proc/{pid}/stat")
            if role == "game":
                for tid in scene_threads:
                    ticks["scene threads"] = ticks.get("scene threads", 0) + clock_ticks(
                        f"/proc/{pid}/task/{tid}/stat")
        except OSError:
            pass
    return ticks


def cpu_shares(seconds, scene_threads=()):
    """role -> share of one core over the next few seconds."""
    pids = session_processes()
    before = cpu_ticks(pids, scene_threads)
    time.sleep(seconds)
    after = cpu_ticks(pids, scene_threads)
    return {role: (after[role] - before.get(role, 0)) / os.sysconf("SC_CLK_TCK") / seconds for role in after}


def scroll_rate(scene):
    """Rows a second the text rose between two pictures three seconds apart."""
    first = Picture(scene)
    time.sleep(3)
    second = Picture(scene)
    tops = first.text_top(), second.text_top()
    if None in tops:
        return None
    return (tops[0] - tops[1]) / (second.taken - first.taken)


def measure(seconds=10):
    """(what, role -> share) for the three states of one run, the number of
    threads the scene started and the text's rate."""
    game = Game(DIST, SKIN, settings={k: v for k, v in settings(9, 10).items() if k != "Skin"})
    try:
        game.park_pointer()
        time.sleep(2)
        figures = [("waiting for input", cpu_shares(seconds))]
        threads = game_threads(session_processes())
        game.key("F1")
        opened = time.time()
        scene = wait_for(lambda: scenes(SimpleNamespace(dist=DIST)), timeout=10)[0]
        scene_threads = game_threads(session_processes()) - threads
        time.sleep(1)
        rate = scroll_rate(scene)
        figures.append(("scene open, text scrolling",
                        cpu_shares(min(seconds, opened + 23 - time.time()), scene_threads)))
        # The text stands after about 24.5 s, the model has flown in about 3 s later.
        time.sleep(max(0.0, opened + 30 - time.time()))
        figures.append(("scene open, model turning", cpu_shares(seconds, scene_threads)))
        return figures, len(scene_threads), rate
    finally:
        game.stop()


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    results = [measure() for _ in range(runs)]
    roles = ("game", "scene threads", "wineserver", "X server")
    print(f"share of one core, median of {runs} runs: " + ", ".join(roles))
    for index, (what, _) in enumerate(results[0][0]):
        shares = [figures[index][1] for figures, _, _ in results]
        print(f"  {what}: " + ", ".join(f"{100 * statistics.median(s.get(role, 0) for s in shares):.0f}%"
                                        for role in roles))
    print(f"threads that came with the scene: {', '.join(str(count) for _, count, _ in results)}")
    rates = [rate for _, _, rate in results if rate is not None]
    if rates:
        print(f"text rises {statistics.median(rates):.1f} rows a second (asked: {SCROLL_ROWS_PER_SECOND:.1f}; "
              f"runs: {', '.join(f'{r:.1f}' for r in rates)})")


if __name__ == "__main__":
    main()
