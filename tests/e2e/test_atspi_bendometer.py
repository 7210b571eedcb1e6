"""The Bendometer as a player meets it through a screen reader: the real program, a harmonica
tone played into the test microphone, the A4 editor and the calibration."""

import glob
import os
import re
import subprocess
import tempfile
import time

from atspi_driver import (Program, TestFailure, check, find, find_all, press, run,
                          temporary_folder, wait_for)

RENDER_TONE = os.environ["REEDWISE_RENDER_TONE"]
SINK = os.environ.get("REEDWISE_TEST_SINK", "out")


def render(midi, cents, seconds):
    """A WAV of the program's own harmonica tone, `cents` away from the note."""
    handle, path = tempfile.mkstemp(prefix="reedwise-tone-", suffix=".wav")
    os.close(handle)
    subprocess.run([RENDER_TONE, path, str(midi), str(cents), str(seconds)], check=True)
    return path


def play(path):
    return subprocess.Popen(["paplay", f"--device={SINK}", "--latency-msec=10", path])


def described(app, description, timeout=10):
    return find(app, predicate=lambda n: n.description == description, timeout=timeout)


def open_bendometer(app):
    press(find(app, name="Бендометр", role="push button", timeout=15))
    return described(app, "Нота")


def a4_button(app, pattern, timeout=10):
    try:
        return find(app, role="push button",
                    predicate=lambda n: re.fullmatch(pattern, n.name) is not None,
                    timeout=timeout)
    except TestFailure as error:
        shown = [n.name for n in find_all(app, role="push button")]
        raise TestFailure(f"no A4 button like {pattern!r} among {shown}") from error


def percent_of(text):
    match = re.fullmatch(r"([+-]\d+\.\d\d) %", text)
    return float(match.group(1)) if match else None


def stored_texts(config_home):
    texts = []
    for path in glob.glob(os.path.join(config_home, "**", "*"), recursive=True):
        if os.path.isfile(path):
            with open(path, encoding="utf-8", errors="replace") as handle:
                texts.append(handle.read())
    return "\n".join(texts)


def test_a_flat_g4_reads_flat_and_vanishes_after_the_tone():
    tone = render(67, -30, 2.5)
    with Program() as program:
        app = program.app()
        note = open_bendometer(app)
        deviation = described(app, "Отклонение")
        status = described(app, "Точность")
        check(note.name == "—", f"a note before any sound: {note.name!r}")
        player = play(tone)
        wait_for(lambda: note.name == "G4", timeout=5, what="the note G4")
        value = wait_for(lambda: percent_of(deviation.name), timeout=2, what="a percent")
        check(-2.2 < value < -1.2, f"deviation {deviation.name!r}, expected about -1.72 %")
        check(status.name == "Ниже", f"status {status.name!r}")
        # The needle reads as a value: the same deviation, in percent, within the scale's ends.
        needle = find(app, name="Шкала точности").queryValue()
        # Read together, as each reading renews both.
        wait_for(lambda: abs(needle.currentValue - percent_of(deviation.name)) < 0.006,
                 timeout=2, what=f"the needle ({needle.currentValue}) to read as the panel"
                                 f" ({deviation.name})")
        check(-2.2 < needle.currentValue < -1.2, f"the needle reads {needle.currentValue}")
        check((round(needle.minimumValue, 2), round(needle.maximumValue, 2)) == (-2.85, 2.93),
              f"the needle's range {needle.minimumValue}..{needle.maximumValue}")
        player.wait(10)
        stopped = time.monotonic()
        wait_for(lambda: note.name == "—", timeout=2, what="the note to vanish", interval=0.005)
        elapsed = time.monotonic() - stopped
        check(elapsed <= 0.4, f"the note stayed {elapsed * 1000:.0f} ms after the tone")
        check(program.quit() == 0, "the program did not exit cleanly")
    os.unlink(tone)


def test_edited_a4_shows_and_survives_a_restart():
    config_home = temporary_folder("reedwise-e2e-config-")
    with Program(config_home=config_home) as program:
        app = program.app()
        open_bendometer(app)
        press(a4_button(app, r"A4 \(ля\) · 440,00 Гц"))
        field = find(app, name="Частота, Гц", role="text")
        field.queryEditableText().setTextContents("442,5")
        press(find(app, name="Сохранить", role="push button"))
        a4_button(app, r"A4 \(ля\) · 442,50 Гц")
        check(not find_all(app, role="dialog"), "the editor stayed open")
        check(program.quit() == 0, "the program did not exit cleanly")
    check("442.5" in stored_texts(config_home), "the stored record lacks 442.5")
    with Program(config_home=config_home) as program:
        app = program.app()
        open_bendometer(app)
        a4_button(app, r"A4 \(ля\) · 442,50 Гц", timeout=10)
        # A refused value keeps the dialog open with the message and changes nothing.
        press(a4_button(app, r"A4 \(ля\) · 442,50 Гц"))
        field = find(app, name="Частота, Гц", role="text")
        field.queryEditableText().setTextContents("4001")
        press(find(app, name="Сохранить", role="push button"))
        find(app, name="Введите частоту от 45 до 4000 Гц", role="label")
        press(find(app, name="Отмена", role="push button"))
        wait_for(lambda: not find_all(app, role="dialog"), timeout=5, what="the editor to close")
        a4_button(app, r"A4 \(ля\) · 442,50 Гц")
        check(program.quit() == 0, "the program did not exit cleanly")


def test_calibration_from_a_played_c5_closes_by_itself():
    # C5 under A4 = 439.1: 523.25 × 439.1 / 440 Hz.
    cents = 1200 * __import__("math").log2(439.1 / 440.0)
    tone = render(72, cents, 6)
    with Program() as program:
        app = program.app()
        open_bendometer(app)
        press(find(app, name="Калибровка", role="push button"))
        find(app, name="Сыграйте и удерживайте ноту C (до) в любой октаве.", role="label")
        player = play(tone)
        wait_for(lambda: not find_all(app, role="dialog"), timeout=6,
                 what="the calibration dialog to close by itself")
        a4_button(app, r"A4 \(ля\) · 439,1\d Гц", timeout=3)
        player.kill()
        player.wait()
        check(program.quit() == 0, "the program did not exit cleanly")
    os.unlink(tone)


def remap_module():
    listing = subprocess.run(["pactl", "list", "short", "modules"], capture_output=True,
                             text=True, check=True).stdout
    for line in listing.splitlines():
        if "module-remap-source" in line:
            return line.split("\t")[0]
    return None


def test_a_microphone_removed_mid_stream_shows_the_error_line():
    module = remap_module()
    check(module is not None, "no test microphone")
    errors = ("Не удалось получить звук с микрофона. Попробуйте включить его снова.",
              "Не удалось включить микрофон. Проверьте доступ и устройство ввода.")
    tone = render(67, 0, 3)
    try:
        with Program() as program:
            app = program.app()
            note = open_bendometer(app)
            player = play(tone)
            wait_for(lambda: note.name == "G4", timeout=5, what="the note G4")
            subprocess.run(["pactl", "unload-module", module], check=True)
            find(app, role="label", predicate=lambda n: n.name in errors, timeout=10)
            player.kill()
            player.wait()
            check(program.quit() == 0, "the program did not exit cleanly")
    finally:
        subprocess.run(["pactl", "load-module", "module-remap-source", "master=out.monitor",
                        "source_name=mic", "source_properties=device.description=LoopMic"],
                       capture_output=True)
        subprocess.run(["pactl", "set-default-source", "mic"])
        os.unlink(tone)


if __name__ == "__main__":
    run([test_a_flat_g4_reads_flat_and_vanishes_after_the_tone,
         test_edited_a4_shows_and_survives_a_restart,
         test_calibration_from_a_played_c5_closes_by_itself,
         test_a_microphone_removed_mid_stream_shows_the_error_line])
