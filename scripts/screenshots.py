"""Takes the README's pictures from the real game (run by screenshots.sh
inside a wine session): python3 screenshots.py DIST OUT"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from game_e2e import Fixture  # noqa: E402
from gamelib import Game, Skin, layout, run, wait_for, window_probe  # noqa: E402

PRESETS = {"beginner": (2000, 9, 9, 10), "expert": (2002, 32, 16, 99)}


def settings(preset):
    number, columns, rows, mines = PRESETS[preset]
    return {"Field": ("REG_DWORD", number), "Width": ("REG_SZ", str(columns)), "Height": ("REG_SZ", str(rows)),
            "Mines": ("REG_SZ", str(mines))}


def shoot(path, boxes):
    """Saves the part of the screen that holds every (left, top, right, bottom) box."""
    left, top = min(b[0] for b in boxes), min(b[1] for b in boxes)
    right, bottom = max(b[2] for b in boxes), max(b[3] for b in boxes)
    run("import", "-window", "root", "-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage",
        "-strip", path)
    print(f"{path}: {right - left} x {bottom - top}")


def window_box(name):
    found = run("xdotool", "search", "--onlyvisible", "--name", f"^{name}$", check=False).stdout.split()
    if not found:
        return None
    values = dict(v.split("=") for v in run("xdotool", "getwindowgeometry", "--shell", found[0]).stdout.split())
    x, y = int(values["X"]), int(values["Y"])
    return (x, y, x + int(values["WIDTH"]), y + int(values["HEIGHT"]))


def game_box(game):
    game.refresh_geometry()
    return (game.x, game.y, game.x + game.w, game.y + game.h)


def open_field(f, game, rows, columns, wanted):
    """Uncovers the middle cell of new fields until the first click opens at
    least `wanted` cells (mines are laid at random), at most ten tries."""
    middle = (rows // 2, columns // 2)
    for _ in range(10):
        f.click_cell(game, *middle)
        screen = f.settle(game, lambda s: f.cell_look(s, game, *middle) not in (1, 2))
        opened = sum(1 for r in range(rows) for c in range(columns) if f.cell_look(screen, game, r, c) != 1)
        if opened >= wanted:
            return
        game.key("F2")
        f.settle(game, lambda s: f.cell_look(s, game, *middle) == 1)


def field_shot(f, out, name, preset, skin_folder=None):
    _, columns, rows, mines = PRESETS[preset]
    f.place = layout(f.skin, rows, columns, mines)
    game = Game(f.dist, skin_folder or f.skin_folder, settings=settings(preset))
    try:
        open_field(f, game, rows, columns, rows * columns // 4)
        # A clock that has started running.
        time.sleep(2.2)
        f.settle(game)
        shoot(os.path.join(out, name), [game_box(game)])
        return game
    except BaseException:
        game.stop()
        raise


def main():
    dist, out = sys.argv[1], sys.argv[2]
    skins = os.path.join(dist, "skins")
    f = Fixture(dist, os.path.join(skins, "default"), os.path.join(out, ".."))

    field_shot(f, out, "expert.png", "expert").stop()

    game = field_shot(f, out, "beginner.png", "beginner")
    try:
        game.key("F3")
        wait_for(lambda: window_box("Options"), timeout=15)
        time.sleep(0.5)
        shoot(os.path.join(out, "options.png"), [game_box(game), window_box("Options")])
        window_probe(dist, "close", "Options")
        wait_for(lambda: not window_box("Options"))

        game.key("F1")
        # The best-time tables stand in the middle of the picture some 13 s
        # in; the model turns once the text has gone, some 25 s in.
        started = time.time()
        scene = wait_for(lambda: window_probe(dist, "windows", "Credits").stdout.split(), timeout=15)
        box = tuple(map(int, scene[1:5]))
        game.park_pointer()
        for name, moment in (("credits.png", 13.5), ("credits-model.png", 32)):
            time.sleep(max(0, started + moment - time.time()))
            shoot(os.path.join(out, name), [game_box(game), box])
    finally:
        game.stop()

    for name in sorted(os.listdir(skins)):
        folder = os.path.join(skins, name)
        if name == "default" or not os.path.isfile(os.path.join(folder, "skin.dat")):
            continue
        f.skin_folder = folder
        f.skin = Skin(folder)
        field_shot(f, out, f"skin-{name}.png", "beginner", folder).stop()


if __name__ == "__main__":
    main()
