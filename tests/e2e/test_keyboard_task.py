"""A whole task done from the keyboard alone, with XTest keys, and the keys counted: harp key A,
position 2, minor blues, play the scale, open the Bendometer, A4 to 442, English, export a
chart, quit. After each dialog the focus is back on the control that opened it. A screen
reader entering the scale strip hears its first card."""

import os
import time

import numpy as np

from atspi_driver import (EventWatch, Program, SinkRecorder, check, find, focused, keys,
                          program_window, rms_envelope, run, temporary_folder, wait_for, walk)


ASCENDING = "Проиграть лад снизу вверх"
DESCENDING = "Проиграть лад сверху вниз"


class CountedKeys:
    """Presses keys through XTest and counts them; a chord such as ctrl+l is one key."""

    def __init__(self):
        self.count = 0
        self.steps = []

    def __call__(self, *names):
        self.count += len(names)
        keys(*names)

    def step(self, what):
        """Ends a step of the task: its keys are those since the previous step."""
        self.steps.append((what, self.count - sum(n for _, n in self.steps)))


def focused_node(app):
    """The deepest focused node: a card rather than the strip that holds it."""
    nodes = [n for n in walk(app) if focused(n)]
    return nodes[-1] if nodes else None


def focus_is(app, accept):
    node = focused_node(app)
    return node if node is not None and accept(node) else None


def wait_focus(app, accept, what):
    return wait_for(lambda: focus_is(app, accept), 10, f"the focus on {what}")


def tab_until(app, press, accept, what, key="Tab", limit=30):
    """Presses key (counted) until the focus is on a node that accept takes."""
    for _ in range(limit):
        node = focus_is(app, accept)
        if node is not None:
            return node
        before = focused_node(app)
        press(key)
        wait_for(lambda: focused_node(app) is not None and focused_node(app) != before, 5,
                 f"the focus to move towards {what}")
    raise AssertionError(f"{key} never reached {what}")


def named(name):
    return lambda n: n.name == name


def refocus(program):
    # Without a window manager a closed dialog gives no window the focus back; a real
    # desktop does it by itself.
    program_window(program)


def heard_within(recorder, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        samples = recorder.so_far()
        if len(samples) >= 480 and np.max(rms_envelope(samples)) > 0.01:
            return True
        time.sleep(0.05)
    return False


def test_the_task_by_keyboard_alone():
    documents = temporary_folder("reedwise-e2e-documents-")
    config = temporary_folder("reedwise-e2e-config-")
    with open(os.path.join(config, "user-dirs.dirs"), "w", encoding="utf-8") as dirs:
        dirs.write(f'XDG_DOCUMENTS_DIR="{documents}"\n')
    press = CountedKeys()
    with Program(config_home=config) as program:
        app = program.app()
        find(app, name="Бендометр", role="push button", timeout=20)
        program_window(program)
        wait_focus(app, named("Бендометр"), "the first control")

        # Harp key A: on the closed field "a" goes to Ab, "a" again to A.
        harp = tab_until(app, press, named("Гарм."), "the harp-key field")
        press("a", "a")
        wait_for(lambda: harp.description == "A", 5, "the harp key A")
        press.step("harp key A")

        # Position 2: one step down on the closed field.
        position = tab_until(app, press, named("Позиция"), "the position field")
        press("Down")
        wait_for(lambda: position.description == "2", 5, "position 2")
        press.step("position 2")

        # Minor blues: typed "м" moves through the scales that begin with it.
        scale = tab_until(app, press, named("Лад"), "the scale field")
        while scale.description != "Минорный блюз":
            check(press.count < 60, f"the scale field stopped at {scale.description!r}")
            before = scale.description
            press("Cyrillic_em")
            wait_for(lambda: scale.description != before, 5, "the scale to change")
        press.step("minor blues")

        # Play the scale upwards: the strip on the way is a single stop.
        play = tab_until(app, press, named(ASCENDING), "the play button")
        recorder = SinkRecorder()
        recorder.wait_until_flowing()
        press("space")
        sounded = heard_within(recorder, 8)
        recorder.stop()
        check(sounded, f"{play.name!r} played nothing")
        press.step("play the scale")

        # The Bendometer by its shortcut, then the A4 editor from its button.
        press("ctrl+l")
        find(app, name="Назад", role="push button", timeout=10)
        press.step("open the Bendometer")
        a4 = tab_until(app, press, lambda n: n.name.startswith("A4"), "the A4 button")
        press("space")
        wait_focus(app, lambda n: n.getRoleName() == "text", "the frequency field")
        press("4", "4", "2", "Return")
        a4 = find(app, name="A4 (ля) · 442,00 Гц", role="push button", timeout=10)
        refocus(program)
        wait_focus(app, lambda n: n.name.startswith("A4"), "the A4 button after the dialog")
        press.step("A4 to 442")

        # English, in the settings sheet; Escape closes it.
        tab_until(app, press, named("Настройки"), "the settings button", key="shift+Tab")
        press("space")
        tab_until(app, press, named("Язык"), "the language field")
        press("e")
        find(app, name="Language", timeout=10)
        press("Escape")
        refocus(program)
        wait_focus(app, named("Settings"), "the settings button after the sheet")
        press.step("English")

        # Export the chart under the suggested name.
        press("ctrl+shift+e")
        wait_focus(app, lambda n: n.getRoleName() == "text", "the file name field")
        press("Return")
        wait_for(lambda: any(name.endswith(".pdf") for name in os.listdir(documents)), 15,
                 "the exported chart")
        refocus(program)
        wait_focus(app, named("Settings"), "the settings button after the export dialog")
        press.step("export a chart")

        press("ctrl+q")
        check(program.process.wait(15) == 0, "the program did not exit cleanly")
        press.step("quit")
    steps = ", ".join(f"{what} {n}" for what, n in press.steps)
    print(f"keyboard task: {press.count} keys ({steps})", flush=True)


def test_entering_the_strip_announces_its_first_card():
    with Program() as program:
        app = program.app()
        find(app, name="Бендометр", role="push button", timeout=20)
        program_window(program)
        wait_focus(app, named("Бендометр"), "the first control")
        press = CountedKeys()
        tab_until(app, press, named(DESCENDING), "the button before the strip")
        with EventWatch("object:state-changed:focused") as watch:
            press("Tab")
            card = wait_focus(app, lambda n: n.getRoleName() == "push button"
                              and n.getIndexInParent() == 0
                              and n.parent.getRoleName() != "tool bar", "the first card")
            heard = watch.wait_for(lambda e: e.detail1 == 1 and e.source.name == card.name, 5,
                                   "the first card announced")
            time.sleep(0.3)
            watch.wait_for(lambda e: True, 1, "any event")
            last = [e for e in watch.events if e.detail1 == 1][-1]
            check(last.source.name == card.name,
                  f"the last focus heard was {last.source.name!r} ({last.source.getRoleName()}),"
                  f" not the card {card.name!r}")
            check(heard is not None, "no focus event for the card")
        press("Right")
        wait_focus(app, lambda n: n.getRoleName() == "push button"
                   and n.getIndexInParent() == 1 and n.parent == card.parent, "the second card")
        press("Tab")
        wait_focus(app, named(ASCENDING), "the play button after one Tab")
        check(program.quit() == 0, "the program did not exit cleanly")


if __name__ == "__main__":
    run([test_the_task_by_keyboard_alone, test_entering_the_strip_announces_its_first_card])
