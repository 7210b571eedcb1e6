"""The bend trainer as a player meets it through a screen reader: the real program, a target
set from a diagram cell's menu opened with the Menu key, a harmonica tone played into the test
microphone, the score read out, and the attempt kept across a restart."""

import glob
import os
import sqlite3
import subprocess
import tempfile
import wave

from atspi_driver import (Program, check, find, focused, keys, program_window, run,
                          temporary_folder, wait_for, press)

RENDER_TONE = os.environ["REEDWISE_RENDER_TONE"]
SINK = os.environ.get("REEDWISE_TEST_SINK", "out")


def render(midi, cents, seconds):
    handle, path = tempfile.mkstemp(prefix="reedwise-tone-", suffix=".wav")
    os.close(handle)
    subprocess.run([RENDER_TONE, path, str(midi), str(cents), str(seconds)], check=True)
    return path


def described(app, description, timeout=10):
    return find(app, predicate=lambda n: n.description == description, timeout=timeout)


def target_cell(app):
    """Hole 3, the whole-step draw bend: A4 on the C harp."""
    return find(app, role="push button", timeout=10,
                predicate=lambda n: n.name.startswith("3, ") and ", A4," in n.name)


def attempts(data_home):
    found = glob.glob(os.path.join(data_home, "**", "practice.sqlite"), recursive=True)
    if not found:
        return []
    with sqlite3.connect(found[0]) as db:
        return db.execute("SELECT cell, held_ms FROM attempts").fetchall()


def test_target_from_the_cell_menu_scores_and_keeps_an_attempt():
    data_home = temporary_folder("reedwise-e2e-data-")
    config_home = temporary_folder("reedwise-e2e-config-")
    tone = render(69, 0, 1.5)
    with Program(config_home=config_home, extra_env={"XDG_DATA_HOME": data_home}) as program:
        app = program.app()
        press(find(app, name="Бендометр", role="push button", timeout=15))
        status = described(app, "Точность")
        cell = target_cell(app)
        program_window(program)
        cell.queryComponent().grabFocus()
        wait_for(lambda: focused(cell), timeout=5, what="the cell to take the focus")
        keys("Menu")
        # The menu is found under the cell by walking the tree, as a screen reader does.
        item = find(cell, name="Практиковать эту ноту", role="menu item", timeout=5)
        press(item)
        wait_for(lambda: cell.name.endswith(", цель упражнения"), timeout=5,
                 what="the cell to be named the target")
        player = subprocess.Popen(["paplay", f"--device={SINK}", "--latency-msec=10", tone])
        wait_for(lambda: status.name == "Точно в цель", timeout=5, what="On target")
        player.wait(10)
        score = find(app, role="label", timeout=5,
                     predicate=lambda n: n.name.startswith("Достигнута за"))
        check("удержана 1." in score.name, f"the score {score.name!r}")
        check(program.quit() == 0, "the program did not exit cleanly")
    stored = attempts(data_home)
    check(len(stored) == 1 and stored[0][0] == "2-drawBend-2", f"stored {stored}")
    with wave.open(tone) as played:
        length = 1000 * played.getnframes() / played.getframerate()
    # Held from the first settled reading to the tone's end, within a few frames.
    check(length - 350 <= stored[0][1] <= length + 100,
          f"held {stored[0][1]} ms of a {length:.0f} ms tone")
    # Another run opens the same history: its progress lists today's attempt.
    with Program(config_home=config_home, extra_env={"XDG_DATA_HOME": data_home}) as program:
        app = program.app()
        press(find(app, name="Бендометр", role="push button", timeout=15))
        cell = target_cell(app)
        program_window(program)
        cell.queryComponent().grabFocus()
        wait_for(lambda: focused(cell), timeout=5, what="the cell to take the focus")
        keys("t")
        wait_for(lambda: cell.name.endswith(", цель упражнения"), timeout=5,
                 what="the cell to be named the target")
        press(find(app, name="Успехи…", role="push button", timeout=5))
        find(app, role="label", timeout=5, predicate=lambda n: n.name.endswith("попыток: 1"))
        check(program.quit() == 0, "the program did not exit cleanly")
    os.unlink(tone)


if __name__ == "__main__":
    run([test_target_from_the_cell_menu_scores_and_keeps_an_attempt])
