"""End-to-end test of the music commands with the installed plug-in, the
sound device sent into a raw file (QUORBIX_ALSA_CAPTURE):
python3 music_e2e.py TEST DIST SKIN TMP"""

import os
import time

from game_e2e import Fixture, check
from gamelib import TITLE, run, run_named_test, wait_for, window_probe, wine_path


def captured_size(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


def loudest_since(path, offset, seconds):
    """The loudest 16-bit sample the device took in the next few seconds."""
    time.sleep(seconds)
    with open(path, "rb") as capture:
        capture.seek(offset)
        data = capture.read()
    data = data[:len(data) // 2 * 2]
    return max((abs(int.from_bytes(data[i:i + 2], "little", signed=True)) for i in range(0, len(data), 2)),
               default=0)


def fresh_capture():
    """The raw file the sound device writes into, emptied."""
    capture = os.environ["QUORBIX_ALSA_CAPTURE"]
    if os.path.exists(capture):
        os.remove(capture)
    return capture


def write_tune(f):
    tune = os.path.join(f.tmp, "tune.xm")
    writer = os.path.join(f.dist, "..", "..", "build", "win64", "tests", "win", "write_tune.exe")
    run("wine", writer, wine_path(tune))
    return tune


def load_music(f, game, path):
    """Loads a file through the menu's "Load music" and its file chooser."""
    window_probe(f.dist, "command", TITLE, "10004")
    check(wait_for(lambda: game.exists("Select Music.."), timeout=15), "no music chooser")
    time.sleep(0.5)
    window_probe(f.dist, "settext", "Select Music..", "1148", wine_path(path))
    window_probe(f.dist, "click", "Select Music..", "1")
    check(wait_for(lambda: not game.exists("Select Music.."), timeout=15), "the chooser stays")


def test_music(f):
    capture = fresh_capture()
    tune = write_tune(f)
    elsewhere = os.path.join(f.tmp, "elsewhere")
    os.makedirs(elsewhere, exist_ok=True)

    # Started from another folder: the plug-in is still found beside the game.
    game = f.start(cwd=elsewhere)
    try:
        load_music(f, game, tune)
        check(wait_for(lambda: captured_size(capture) > 44100, timeout=15), "nothing reached the device")
        check(loudest_since(capture, captured_size(capture), 1.0) > 0, "the capture is silent while playing")

        window_probe(f.dist, "command", TITLE, "10005")  # CommandPause
        time.sleep(1.0)  # what was already queued drains
        check(loudest_since(capture, captured_size(capture), 1.0) == 0, "still sounding after Pause")

        # While paused, "Load music" changes nothing: still silent.
        load_music(f, game, tune)
        time.sleep(0.5)
        check(loudest_since(capture, captured_size(capture), 1.0) == 0, "Load music while paused played")

        # "Play" resumes, Stop stops.
        window_probe(f.dist, "command", TITLE, "10005")  # CommandPause
        check(loudest_since(capture, captured_size(capture), 1.5) > 0, "silent after resuming")
        window_probe(f.dist, "command", TITLE, "10006")  # CommandStop
        time.sleep(1.0)
        check(loudest_since(capture, captured_size(capture), 1.0) == 0, "still sounding after Stop")
    finally:
        game.stop()


if __name__ == "__main__":
    run_named_test(globals(), Fixture)
