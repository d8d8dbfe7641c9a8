"""Takes the README's pictures from the real game (run by screenshots.sh
inside a wine session): python3 screenshots.py DIST OUT"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from credits_e2e import POINT_GREY, Picture, scenes  # noqa: E402
from game_e2e import Fixture  # noqa: E402
from gamelib import TITLE, Game, Skin, layout, run, wait_for, window_probe  # noqa: E402

# Field number, columns, rows, mines, and how many cells the first click
# should open for a picture that shows some play.
PRESETS = {"beginner": (2000, 9, 9, 10, 20), "expert": (2002, 32, 16, 99, 40)}


def settings(preset):
    number, columns, rows, mines, _ = PRESETS[preset]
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
    least `wanted` cells (mines are laid at random), at most twelve tries."""
    middle = (rows // 2, columns // 2)
    corners = ((0, 0), (rows - 1, columns - 1))
    for attempt in range(12):
        if attempt > 0:
            game.click(f.place["newGameLeft"] + f.skin.m["buttonWidth"] // 2, f.skin.m["buttonHeight"] // 2)
        # A field is built cell by cell: wait for the last one.
        built = lambda s: all(f.cell_look(s, game, *cell) == 1 for cell in corners + (middle,))  # noqa: E731
        wait_for(lambda: built(f.settle(game)), timeout=30)
        f.click_cell(game, *middle)
        screen = f.settle(game, lambda s: f.cell_look(s, game, *middle) not in (1, 2))
        opened = sum(1 for r in range(rows) for c in range(columns) if f.cell_look(screen, game, r, c) not in (1, None))
        if opened >= wanted:
            return


def field_shot(f, out, name, preset, skin_folder=None):
    _, columns, rows, mines, wanted = PRESETS[preset]
    f.place = layout(f.skin, rows, columns, mines)
    game = Game(f.dist, skin_folder or f.skin_folder, settings=settings(preset))
    try:
        open_field(f, game, rows, columns, wanted)
        # A clock that has started running.
        time.sleep(2.2)
        f.settle(game)
        shoot(os.path.join(out, name), [game_box(game)])
        return game
    except BaseException:
        game.stop()
        raise


def stats_row(played, won, streak, longest, hundredths, rate):
    data = b"".join(n.to_bytes(4, "little") for n in (played, won, streak, longest))
    return ("REG_BINARY", (data + hundredths.to_bytes(8, "little") + rate.to_bytes(4, "little")).hex())


def player_shots(f, out, options=False):
    """A paused field, the Best times window with some games played, and the
    About box (and the Options dialog, when the rest of the pictures are not
    taken)."""
    f.place = layout(f.skin, 9, 9, 10)
    values = dict(settings("beginner"))
    values.update({
        "StatsBeginner": stats_row(12, 7, 2, 4, 7 * 1543, 2310),
        "StatsIntermediate": stats_row(5, 2, 0, 1, 2 * 7125, 1420),
        "StatsExpert": stats_row(2, 0, 0, 0, 0, 0),
        "LastGame": ("REG_BINARY", b"".join(n.to_bytes(4, "little") for n in (1, 1, 1288, 21, 27)).hex()),
        "Marks": ("REG_BINARY", "01000000"),
    })
    game = Game(f.dist, f.skin_folder, settings=values)
    try:
        open_field(f, game, 9, 9, 20)
        # A flag and a question mark on two covered cells.
        screen = f.settle(game)
        covered = [(r, c) for r in range(9) for c in range(9) if f.cell_look(screen, game, r, c) == 1]
        for cell, clicks in zip(covered[:2], (1, 2)):
            for _ in range(clicks):
                f.click_cell(game, *cell, button=3)
                time.sleep(0.3)
        time.sleep(2.2)
        f.settle(game)
        shoot(os.path.join(out, "marks.png"), [game_box(game)])
        game.key("p")
        time.sleep(1.0)
        f.settle(game)
        shoot(os.path.join(out, "paused.png"), [game_box(game)])
        game.key("p")
        time.sleep(0.5)
        game.key("F4")
        wait_for(lambda: window_box("Best times"), timeout=15)
        time.sleep(0.5)
        shoot(os.path.join(out, "best-times.png"), [window_box("Best times")])
        window_probe(f.dist, "close", "Best times")
        wait_for(lambda: not window_box("Best times"))
        window_probe(f.dist, "command", TITLE, "10102")  # CommandAbout
        wait_for(lambda: window_box("About Quorbix"), timeout=15)
        time.sleep(0.5)
        shoot(os.path.join(out, "about.png"), [window_box("About Quorbix")])
        window_probe(f.dist, "close", "About Quorbix")
        wait_for(lambda: not window_box("About Quorbix"))
        if options:
            game.key("F3")
            wait_for(lambda: window_box("Options"), timeout=15)
            time.sleep(0.5)
            shoot(os.path.join(out, "options.png"), [game_box(game), window_box("Options")])
            window_probe(f.dist, "close", "Options")
    finally:
        game.stop()


def main():
    dist, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    skins = os.path.join(dist, "skins")
    f = Fixture(dist, os.path.join(skins, "default"), os.path.join(out, ".."))
    if sys.argv[3:] == ["players"]:
        player_shots(f, out, options=True)
        return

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
        scene = wait_for(lambda: scenes(f), timeout=15)[0]
        game.park_pointer()
        # The best-time tables follow the testers' names after a gap of some
        # hundred rows: once the text's top has jumped down over that gap,
        # wait for their heading to rise near the top of the picture.
        tops = []

        def tables_up():
            tops.append(Picture(scene).text_top())
            known = [t for t in tops if t is not None]
            jumped = any(b - a > 60 for a, b in zip(known, known[1:]))
            return jumped and known[-1] <= 25

        wait_for(tables_up, timeout=90, step=0.05)
        shoot(os.path.join(out, "credits.png"), [game_box(game), scene[:4]])

        def model_turning():
            picture = Picture(scene)
            return POINT_GREY in {picture.rows[y][x] for x, y in picture.model_pixels()}

        wait_for(model_turning, timeout=90, step=1.0)
        time.sleep(4)
        shoot(os.path.join(out, "credits-model.png"), [game_box(game), scene[:4]])
    finally:
        game.stop()

    player_shots(f, out)

    for name in sorted(os.listdir(skins)):
        folder = os.path.join(skins, name)
        if name == "default" or not os.path.isfile(os.path.join(folder, "skin.dat")):
            continue
        f.skin_folder = folder
        f.skin = Skin(folder)
        field_shot(f, out, f"skin-{name}.png", "beginner", folder).stop()


if __name__ == "__main__":
    main()
