"""The landed screen worked without a mouse: XTest keys, a screen reader, and a held note."""

import subprocess
import time

import numpy as np

from atspi_driver import (Program, SinkKeepAwake, SinkRecorder, check, checked, do_action, extents, find,
                          find_all, focused, grab, keys, longest_quiet_run, press,
                          program_window, rms_envelope, run, wait_for, walk, xdotool)

NAVY = np.array([0x19, 0x3F, 0x4B])
SPLASH = np.array([0xF8, 0xD2, 0x92])
SILENT_RMS = 1e-3


def is_cell(node):
    return node.getRoleName() == "push button" and node.name[:1].isdigit()


def first_cell(app):
    """Hole 1 blow."""
    return find(app, role="push button", predicate=lambda n: n.name.startswith("1, Выдох, C4"))


def focused_node(app):
    """The deepest focused node: a scale card rather than the strip that holds it."""
    nodes = [n for n in walk(app) if focused(n)]
    return nodes[-1] if nodes else None


def node_key(node):
    return (node.name, node.getRoleName()) if node is not None else None


def ring_left_edge(node):
    """Six pixels one inside the control's left edge, around its middle."""
    x, y, w, h = extents(node)
    return grab(x + 1, y + h // 2 - 3, 1, 6)


def shows_ring(node):
    column = ring_left_edge(node)
    return bool(np.all(np.abs(column.astype(int) - NAVY).sum(axis=2) <= 24))


def tab_to(node, key="Tab"):
    before = grab(*extents(node))
    keys(key)
    wait_for(lambda: focused(node), 5, f"focus on {node.name!r}")
    wait_for(lambda: shows_ring(node), 5, f"the focus ring on {node.name!r}")
    check(np.any(grab(*extents(node)) != before), f"focus on {node.name!r} changed no pixel")


def tab_until(app, accept, key="Tab", limit=40):
    """Presses key until the focused node is one that accept takes; returns it."""
    for _ in range(limit):
        before = node_key(focused_node(app))
        keys(key)
        node = wait_for(lambda: (lambda n: n if n is not None and node_key(n) != before else None)(
            focused_node(app)), 5, "the focus to move")
        if accept(node):
            return node
    raise AssertionError(f"{key} never reached the control")


def tab_to_first_cell(app, reading_order_first):
    """Tab from the last app-bar button, through the selection band: the focus lands on the
    first cell in reading order."""
    before = grab(*extents(reading_order_first))
    node = tab_until(app, is_cell)
    check(node.name == reading_order_first.name,
          f"Tab went to {node.name!r}, not to {reading_order_first.name!r}")
    wait_for(lambda: shows_ring(node), 5, "the focus ring on the first cell")
    check(np.any(grab(*extents(node)) != before), "focus on the first cell changed no pixel")
    return node


def reading_order_first_cell(app):
    """The top line's leftmost cell, by where the cells are on the screen."""
    cells = find_all(app, predicate=is_cell)
    check(cells, "no cells on the bus")
    return min(cells, key=lambda n: (extents(n)[1], extents(n)[0]))


def loudest(seconds, action):
    """The loudest 10 ms of the sink within seconds after action."""
    recorder = SinkRecorder()
    time.sleep(0.2)
    action()
    time.sleep(seconds)
    samples = recorder.stop()
    return float(np.max(rms_envelope(samples))) if len(samples) >= 480 else 0.0


def heard(action, timeout=8.0):
    """Whether the sink plays something after action, waiting for the player to start."""
    recorder = SinkRecorder()
    time.sleep(0.2)
    action()
    try:
        wait_for(lambda: len(recorder.so_far()) >= 480
                 and np.max(rms_envelope(recorder.so_far())) > 0.01, timeout, "sound")
        return True
    except Exception:
        return False
    finally:
        recorder.stop()


def test_keyboard_alone_mutes_and_plays():
    with Program() as program:
        app = program.app()
        bendometer = find(app, name="Бендометр", role="push button", timeout=20)
        tab_sheet = find(app, name="Табулатура", role="push button", timeout=20)
        sound = find(app, name="Выключить звук", timeout=20)
        settings = find(app, name="Настройки", role="push button")
        first = reading_order_first_cell(app)
        # A started player, so that a muted cell that wrongly sounded would be heard at once.
        check(heard(lambda: press(first_cell(app))), "the player did not start")
        program_window(program)
        # The cover has gone: the first control holds the focus, without a ring until a key.
        wait_for(lambda: focused(bendometer), 5, "focus on the first control")
        check(not shows_ring(bendometer), "a ring showed before any key was used")

        tab_to(tab_sheet)
        tab_to(sound)
        icon_before = grab(*extents(sound))
        keys("Return")
        find(app, name="Включить звук", timeout=5)
        check(not checked(sound), "the sound toggle still reads as on")
        check(np.any(grab(*extents(sound)) != icon_before), "the icon did not change")

        tab_to(settings)
        cell = tab_to_first_cell(app, first)
        muted = loudest(1.5, lambda: keys("space"))
        check(muted < SILENT_RMS, f"a muted cell sounded (RMS {muted:.4f})")

        tab_until(app, lambda n: n.name == settings.name, "shift+Tab")
        tab_to(sound, "shift+Tab")
        keys("Return")
        find(app, name="Выключить звук", timeout=5)
        tab_to(settings)
        tab_to_first_cell(app, first)
        check(heard(lambda: keys("space")), "the cell played nothing")
        check(program.quit() == 0, "the program did not exit cleanly")


def control_names(app):
    names = []
    for node in walk(app):
        try:
            if node.getRoleName() in ("push button", "toggle button", "check box"):
                names.append(node.name)
        except Exception:
            continue  # gone while the tree was read, as the splash's cover lifts
    return names


def test_the_splash_covers_the_screen():
    with Program() as program:
        app = program.app(timeout=20)
        window = program_window(program)
        geometry = dict(line.split("=") for line in
                        xdotool("getwindowgeometry", "--shell", window).split("\n"))
        cx = int(geometry["X"]) + int(geometry["WIDTH"]) // 2
        cy = int(geometry["Y"]) + 8
        covered_polls = 0
        pressed = False
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            names = control_names(app)
            yellow = bool(np.all(grab(cx, cy, 1, 1)[0, 0] == SPLASH))
            if names:
                check(not yellow, f"controls on the bus under the splash: {names[:5]}")
                break
            if yellow:
                covered_polls += 1
                if not pressed:
                    # Early under the cover, which stays 650 ms after its icon: the key would
                    # land on the first control if anything beneath took keys.
                    keys("space")
                    pressed = True
        check(covered_polls > 0, "the splash was never seen")
        find(app, name="Бендометр", role="push button", timeout=5)
        check(not find_all(app, name="Назад"), "a key under the splash opened the Bendometer")
        outputs = subprocess.run(["pactl", "list", "short", "source-outputs"],
                                 capture_output=True, text=True).stdout
        check("protocol-native" not in outputs, f"the microphone was opened: {outputs}")
        check(program.quit() == 0, "the program did not exit cleanly")


def test_reader_toggle_works_as_a_click():
    with Program() as program:
        app = program.app()
        sound = find(app, name="Выключить звук", timeout=20)
        check(checked(sound), "sound on should read as a checked toggle")
        find(app, name="Настройки", role="push button")
        cell = first_cell(app)
        check(heard(lambda: press(cell)), "the player did not start")
        do_action(sound, "Toggle")
        find(app, name="Включить звук", timeout=5)
        check(not checked(sound), "the toggle action left the button checked")
        muted = loudest(1.5, lambda: press(cell))
        check(muted < SILENT_RMS, f"a cell sounded after the toggle action (RMS {muted:.4f})")
        press(sound)  # the press action, as a click
        find(app, name="Выключить звук", timeout=5)
        check(heard(lambda: press(cell)), "the cell played nothing after unmuting")
        check(program.quit() == 0, "the program did not exit cleanly")


def hold(app, prefix, seconds=1.6):
    """Holds a cell with the mouse; returns the longest quiet stretch of what the sink played."""
    cell = find(app, role="push button", predicate=lambda n: n.name.startswith(prefix))
    x, y, w, h = extents(cell)
    xdotool("mousemove", "--sync", x + w // 2, y + h // 2)
    with SinkKeepAwake():
        recorder = SinkRecorder()
        recorder.wait_until_flowing()
        xdotool("mousedown", "1")
        time.sleep(seconds)
        xdotool("mouseup", "1")
        time.sleep(0.3)
        samples = recorder.stop()
    gap = longest_quiet_run(samples)
    print(f"held {prefix!r}: longest quiet stretch {gap * 1000:.0f} ms", flush=True)
    return gap


def test_held_cell_sounds_without_a_gap():
    with Program() as program:
        app = program.app()
        find(app, name="Выключить звук", timeout=20)
        program_window(program)
        # The short note hands over to the sustained loop inside the output stream, so no hold
        # may fall silent, the first after launch included. A quiet run is counted in 5 ms
        # windows: one window is the fade's last step blurred over it.
        gaps = []
        for prefix in ("1, Выдох, C4", "2, Выдох, E4", "3, Вдох, B4", "2, Выдох, E4",
                       "1, Выдох, C4"):
            gaps.append(hold(app, prefix))
        print(f"held-note gaps: {[round(g * 1000) for g in gaps]} ms", flush=True)
        check(max(gaps) <= 0.005, f"a held note fell silent for {max(gaps) * 1000:.0f} ms")
        check(program.quit() == 0, "the program did not exit cleanly")


if __name__ == "__main__":
    run([test_keyboard_alone_mutes_and_plays, test_the_splash_covers_the_screen,
         test_reader_toggle_works_as_a_click, test_held_cell_sounds_without_a_gap])
