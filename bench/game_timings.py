"""Whole-program timings of the game under wine64 (figures, never a verdict):
  - idle CPU at Beginner and at 49 x 49 for the game, its wineserver and the
    X server, in each pointer state: never over the window since the start,
    resting on a cell, on the title band, on an edge, on a control button,
    away after a visit, and the window minimised;
  - a new 49 x 49 field (F2): key to every cell painted covered, and
    whether any screenshot in between showed a cell with no cell look;
  - a 49 x 49 field with no mines, first click to the win message;
  - process start to the painted window, side by side with wine's notepad
    (start to its window mapped), alternately, and whether the skin chooser
    was ever seen;
  - window and GDI object counts of a 49 x 49 game before and after 20 new
    fields (GDI objects from wine's +gdi trace).
Run inside a wine session:
  scripts/wine-session.sh python3 bench/game_timings.py [runs] [--dist DIR] [--only idle,field,flood,start,objects]
  [--seconds S] (each idle state is measured over S seconds, 10 by default)"""

import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "tests", "e2e"))
from gamelib import TITLE as GAME_TITLE, Game, Screen, Skin, layout, reset_settings, run, wait_for, window_probe, wine_path  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DIST = os.path.join(ROOT, "dist", "win64")
TITLE = f"^{GAME_TITLE}$"


def settings(side, mines, skin):
    return {"Field": ("REG_DWORD", 2004), "Width": ("REG_SZ", str(side)), "Height": ("REG_SZ", str(side)),
            "Mines": ("REG_SZ", str(mines)), "Skin": ("REG_SZ", wine_path(skin))}


# --- processes of this session ---------------------------------------------------

def session_pids():
    """Pids of the game(s), the wineserver of this prefix and this display's X server."""
    prefix = os.environ.get("WINEPREFIX", "").encode()
    display = os.environ.get("DISPLAY", "")
    found = {"game": [], "wineserver": [], "X": []}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            comm = open(f"/proc/{pid}/comm").read().strip()
            if comm == "Xvfb":
                if display in open(f"/proc/{pid}/cmdline").read().split("\0"):
                    found["X"].append(pid)
                continue
            environ = open(f"/proc/{pid}/environ", "rb").read().split(b"\0")
            if b"WINEPREFIX=" + prefix not in environ:
                continue
            if comm.lower().startswith("quorbix"):
                found["game"].append(pid)
            elif comm.startswith("wineserver"):
                found["wineserver"].append(pid)
        except OSError:
            pass
    return found


def cpu_ticks(pids):
    total = 0
    for pid in pids:
        try:
            fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total


def start_game(dist, skin, side, mines, pointer=(1, 1)):
    """The game, once its window is on screen (a large field takes a while),
    started with the pointer at the given place of the screen."""
    game = Game(dist, skin, settings={k: v for k, v in settings(side, mines, skin).items() if k != "Skin"},
                pointer=pointer)
    deadline = time.time() + 120
    while not visible(TITLE) and time.time() < deadline:
        time.sleep(0.1)
    time.sleep(1)
    game.refresh_geometry()
    return game


def shares_over(seconds):
    """Share of one core of the game, the wineserver and the X server over the next seconds."""
    pids = session_pids()
    before = {k: cpu_ticks(v) for k, v in pids.items()}
    time.sleep(seconds)
    hz = os.sysconf("SC_CLK_TCK")
    return {k: (cpu_ticks(v) - before[k]) / hz / seconds for k, v in pids.items()}


IDLE_STATES = ("never over the window", "on a cell", "on the title band", "on an edge", "on a control button",
               "away after a visit", "minimised", "on a cell from the start")


def hold_display():
    """A client that stays connected: Xvfb resets itself, pointer included
    (back to the middle of the screen, where the game's window opens), each
    time its last client goes. While this runs, a parked pointer stays parked."""
    return subprocess.Popen(["xdotool", "sleep", "100000"])


def idle_round(dist, skin_folder, side, mines, seconds):
    """Two games taken through every pointer state in turn: the share of each
    over `seconds`, after two seconds of settling. The first starts with the
    pointer parked away; the second with it resting on a cell from the
    start, never moved."""
    skin = Skin(skin_folder)
    place = layout(skin, side, side, mines)
    m = skin.m
    band_start = m["logoWidth"] + m["topOrnamentWidth"]
    points = {
        "on a cell": (place["fieldLeft"] + m["cellWidth"] // 2, place["fieldTop"] + m["cellHeight"] // 2),
        # Between the logo's ornament and the new-game button, below the buttons.
        "on the title band": ((band_start + place["newGameLeft"]) // 2,
                              (m["buttonHeight"] + m["titleHeight"]) // 2),
        "on an edge": (m["edgeWidth"] // 2, place["fieldTop"] + place["fieldHeight"] // 2),
        "on a control button": (place["newGameLeft"] + m["buttonWidth"] // 2, m["buttonHeight"] // 2),
    }
    holder = hold_display()
    shares = {}
    try:
        game = start_game(dist, skin_folder, side, mines)
        try:
            for state in IDLE_STATES[:-1]:
                if state in points:
                    x, y = points[state]
                    run("xdotool", "mousemove", str(game.x + x), str(game.y + y))
                elif state == "away after a visit":
                    game.park_pointer()
                elif state == "minimised":
                    # The minimize button, second from the right edge.
                    x, y = place["width"] - 2 * m["buttonWidth"] + m["buttonWidth"] // 2, m["buttonHeight"] // 2
                    run("xdotool", "mousemove", str(game.x + x), str(game.y + y))
                    time.sleep(0.3)
                    run("xdotool", "click", "1")
                    # Without a window manager the X window stays mapped: ask the game's side.
                    iconic = lambda: window_probe(dist, "iconic", GAME_TITLE).stdout == "1"  # noqa: E731
                    if not wait_for(iconic, timeout=10, step=0.2):
                        raise RuntimeError("the window did not minimise")
                    game.park_pointer()
                time.sleep(2)
                shares[state] = shares_over(seconds)
        finally:
            game.stop()
        # The window opens in the middle of the screen: the middle cell of
        # its field is under the pointer before the window is there.
        screen = Screen()
        cell = (screen.width - place["width"]) // 2 + place["fieldLeft"] + (side // 2) * m["cellWidth"] + 1, \
            (screen.height - place["height"]) // 2 + place["fieldTop"] + (side // 2) * m["cellHeight"] + 1
        game = start_game(dist, skin_folder, side, mines, pointer=cell)
        try:
            time.sleep(2)
            shares[IDLE_STATES[-1]] = shares_over(seconds)
        finally:
            game.stop()
    finally:
        holder.kill()
        holder.wait()
    return shares


# --- the field on screen -------------------------------------------------------------

class FieldView:
    """Reads which cell look every cell of a 49 x 49 field shows."""

    def __init__(self, game, skin, side):
        self.game, self.skin, self.side = game, skin, side
        self.place = layout(skin, side, side, 0)
        self.cw, self.ch = skin.m["cellWidth"], skin.m["cellHeight"]
        self.looks = {bytes(c for row in skin.cell(look) for p in row for c in p): look for look in range(1, 14)}

    def shot(self):
        g = self.game
        raw = subprocess.run(["import", "-window", "root", "-crop", f"{g.w}x{g.h}+{g.x}+{g.y}", "-depth", "8",
                              "rgb:-"], capture_output=True).stdout
        looks = []
        for r in range(self.side):
            for c in range(self.side):
                x = self.place["fieldLeft"] + c * self.cw
                y = self.place["fieldTop"] + r * self.ch
                cell = b"".join(raw[((y + j) * g.w + x) * 3:((y + j) * g.w + x + self.cw) * 3] for j in range(self.ch))
                looks.append(self.looks.get(cell))
        return looks


def new_field_rounds(dist, skin_folder, rounds):
    """Seconds from F2 to a whole covered field, and the screenshots in between
    that showed a cell with no cell look."""
    skin = Skin(skin_folder)
    game = start_game(dist, skin_folder, 49, 400)
    results = []
    try:
        view = FieldView(game, skin, 49)
        for _ in range(rounds):
            x = view.place["fieldLeft"] + 24 * view.cw + view.cw // 2
            y = view.place["fieldTop"] + 24 * view.ch + view.ch // 2
            game.click(x, y)
            game.park_pointer()
            deadline = time.time() + 30
            while view.shot()[24 * 49 + 24] == 1 and time.time() < deadline:
                time.sleep(0.1)
            run("xdotool", "windowfocus", "--sync", game.window)
            blank = 0
            started = time.perf_counter()
            run("xdotool", "key", "F2")
            while True:
                looks = view.shot()
                if None in looks:
                    blank += 1
                if all(look == 1 for look in looks):
                    results.append((time.perf_counter() - started, blank))
                    break
                if time.perf_counter() - started > 60:
                    raise RuntimeError("no new field within a minute")
    finally:
        game.stop()
    return results


def flood_seconds(dist, skin_folder):
    skin = Skin(skin_folder)
    game = start_game(dist, skin_folder, 49, 0)
    try:
        field_left = (game.w - skin.m["cellWidth"] * 49) // 2
        field_top = skin.m["titleHeight"] + skin.m["edgeHeight"]
        run("xdotool", "mousemove", str(game.x + field_left + 4), str(game.y + field_top + 4))
        time.sleep(0.3)
        started = time.perf_counter()
        run("xdotool", "click", "1")
        if not wait_for(lambda: game.exists("Congratulations!"), timeout=300, step=0.02):
            raise RuntimeError("no win within five minutes")
        return time.perf_counter() - started
    finally:
        game.stop()


# --- start-up -----------------------------------------------------------------------------

def visible(name):
    return run("xdotool", "search", "--onlyvisible", "--name", name, check=False).stdout.split()


def quorbix_start(dist, skin_folder):
    """Seconds to the window mapped and to its frame painted; whether the
    skin chooser showed."""
    reset_settings(settings(9, 10, skin_folder))
    skin = Skin(skin_folder)
    corner = (skin.m["cornerOrnamentWidth"], skin.m["ornamentHeight"])
    expected = b"".join(bytes(p) for row in skin.piece(3, 1, 1, *corner) for p in row)
    started = time.perf_counter()
    process = subprocess.Popen(["wine", "./Quorbix.exe"], cwd=dist, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    mapped, chooser = None, False
    try:
        while True:
            chooser = chooser or bool(visible("^Select skin..$"))
            found = visible(TITLE)
            if found:
                mapped = mapped or time.perf_counter() - started
                values = dict(v.split("=") for v in run("xdotool", "getwindowgeometry", "--shell",
                                                        found[0]).stdout.split())
                x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
                region = f"{corner[0]}x{corner[1]}+{x + w - corner[0]}+{y + h - corner[1]}"
                shown = subprocess.run(["import", "-window", "root", "-crop", region, "-depth", "8", "rgb:-"],
                                       capture_output=True).stdout
                if w > 50 and shown == expected:
                    return mapped, time.perf_counter() - started, chooser
            if time.perf_counter() - started > 60:
                raise RuntimeError("no frame within a minute")
            time.sleep(0.01)
    finally:
        process.kill()
        process.wait()


def notepad_start():
    started = time.perf_counter()
    process = subprocess.Popen(["wine", "notepad"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not wait_for(lambda: visible("Notepad"), timeout=60, step=0.01):
            raise RuntimeError("no notepad within a minute")
        return time.perf_counter() - started
    finally:
        process.kill()
        process.wait()


# --- window and GDI objects ----------------------------------------------------------

def object_counts(dist, skin_folder, fields=20):
    reset_settings(settings(49, 400, skin_folder))
    log = os.path.join(ROOT, "build", "game_timings_gdi.log")
    env = dict(os.environ, WINEDEBUG="+gdi")
    with open(log, "w") as trace:
        process = subprocess.Popen(["wine", "./Quorbix.exe"], cwd=dist, stdout=subprocess.DEVNULL, stderr=trace,
                                   env=env)
    probe = os.path.join(ROOT, "build", "win64", "tests", "win", "window_probe.exe")

    def counts():
        time.sleep(3)
        windows = run("wine", probe, "children", GAME_TITLE, check=False).stdout.strip()
        live = re.findall(r"(?:allocated|freed) \w+ \w+ (\d+)/", open(log, errors="replace").read())
        return int(windows or -1), int(live[-1]) if live else -1

    try:
        while not visible(TITLE):
            time.sleep(0.1)
        window = visible(TITLE)[0]
        first = counts()
        for _ in range(fields):
            run("xdotool", "windowfocus", "--sync", window)
            run("xdotool", "key", "F2")
            time.sleep(1.5)
        return first, counts()
    finally:
        process.kill()
        process.wait()


def runs_text(values):
    return ", ".join(f"{v:.2f}" for v in values)


def main():
    args = sys.argv[1:]
    dist = DIST
    only = "idle,field,flood,start,objects"
    if "--dist" in args:
        i = args.index("--dist")
        dist = os.path.abspath(args[i + 1])
        del args[i:i + 2]
    if "--only" in args:
        i = args.index("--only")
        only = args[i + 1]
        del args[i:i + 2]
    seconds = 10.0
    if "--seconds" in args:
        i = args.index("--seconds")
        seconds = float(args[i + 1])
        del args[i:i + 2]
    runs = int(args[0]) if args else 3
    skin = os.path.join(dist, "skins", "default")

    if "idle" in only:
        for name, side, mines in (("Beginner", 9, 10), ("49x49", 49, 400)):
            rounds = [idle_round(dist, skin, side, mines, seconds) for _ in range(runs)]
            for state in IDLE_STATES:
                text = ", ".join(f"{who} {100 * statistics.median(r[state][who] for r in rounds):.1f}%"
                                 for who in ("game", "wineserver", "X"))
                print(f"idle {name}, pointer {state}, share of one core (median of {runs} x {seconds:g} s): {text}",
                      flush=True)
    if "field" in only:
        rounds = new_field_rounds(dist, skin, runs)
        print(f"new 49x49 field, F2 to every cell painted: median {statistics.median(t for t, _ in rounds):.2f} s "
              f"(runs: {runs_text(t for t, _ in rounds)}); screenshots with a cell showing no cell look: "
              f"{', '.join(str(b) for _, b in rounds)}", flush=True)
    if "flood" in only:
        floods = [flood_seconds(dist, skin) for _ in range(runs)]
        print(f"49x49 flood, first click to win message: median {statistics.median(floods):.2f} s "
              f"(runs: {runs_text(floods)})", flush=True)
    if "start" in only:
        ours, notepad = [], []
        for _ in range(runs):
            ours.append(quorbix_start(dist, skin))
            notepad.append(notepad_start())
        print(f"start-up, side by side: Quorbix window mapped median {statistics.median(m for m, _, _ in ours):.2f} s, "
              f"frame painted median {statistics.median(p for _, p, _ in ours):.2f} s "
              f"(runs: {runs_text(p for _, p, _ in ours)}); notepad window mapped median "
              f"{statistics.median(notepad):.2f} s (runs: {runs_text(notepad)}); "
              f"skin chooser seen in {sum(c for _, _, c in ours)} of {runs} starts", flush=True)
    if "objects" in only:
        (w0, g0), (w1, g1) = object_counts(dist, skin)
        print(f"49x49 game, child windows / GDI objects: first {w0} / {g0}, after 20 new fields {w1} / {g1}",
              flush=True)


if __name__ == "__main__":
    main()
