"""The settings sheet, the piano and the footer link of the real program, worked through the
accessibility bus as a screen reader does, with the sound checked at the null sink."""

import os
import stat
import tempfile
import time

import numpy as np

from atspi_driver import (EventWatch, Program, SinkRecorder, cents, check, find, find_all,
                          frequency_of, press, rms_envelope, run, shown_popup_menu,
                          temporary_folder, wait_for)

PARTNER_NAME = os.environ.get("REEDWISE_PARTNER_SITE_NAME", "HarpSchool")
PARTNER_ADDRESS = os.environ.get("REEDWISE_PARTNER_SITE_ADDRESS", "https://harpschool.example/")


def bend_cells(app):
    # Bend rows are named with the minus sign: "2, Вдох −0.5 т., ..." or "2, Draw −0.5 tones".
    return find_all(app, role="push button", predicate=lambda n: "\u2212" in n.name)


def settings_button(app):
    # The settings button is the app bar's last button; it carries its name once the app bar
    # names it, and none before.
    return find(app, role="push button",
                predicate=lambda n: n.name in ("", "Настройки", "Settings"), timeout=15)


def test_settings_switch_bends_off_and_language_to_english():
    with Program() as program:
        app = program.app()
        find(app, name="Бендометр", role="push button", timeout=15)
        wait_for(lambda: bend_cells(app), 10, "bend cells in the diagram")

        press(settings_button(app))
        bends = find(app, name="Бенды", role="check box")
        # While the sheet is open a screen reader meets only the sheet, not the screen beneath.
        wait_for(lambda: not find_all(app, name="Бендометр", role="push button"), 10,
                 "the screen beneath the sheet to leave the bus")
        check(not bend_cells(app), "the diagram beneath the open sheet is on the bus")
        press(bends)

        with EventWatch("object:state-changed:showing") as watch:
            press(find(app, name="Язык", role="combo box"))
            menu = shown_popup_menu(watch)
        press(find(menu, name="English", role="menu item"))
        # The open sheet follows at once.
        find(app, name="Bends", role="check box")
        find(app, name="Language", role="combo box")
        press(find(app, name="Close", role="push button"))
        wait_for(lambda: not find_all(app, name="Bends", role="check box"), 10,
                 "the sheet to close")
        # Back on the screen: the bends have left the diagram, the app bar speaks English.
        find(app, name="Bendometer", role="push button")
        find(app, name="Mute")  # the sound toggle, announced as a checkable control
        wait_for(lambda: not bend_cells(app), 10, "the bend cells to leave the diagram")
        check(bool(find_all(app, role="push button",
                            predicate=lambda n: n.name.startswith("1, Blow, C4"))),
              "the diagram is back on the bus after the sheet closed")
        check(program.quit() == 0, "the program did not exit cleanly")


def test_piano_key_a4_sounds_440_hz():
    with Program() as program:
        app = program.app()
        find(app, name="Бендометр", role="push button", timeout=15)
        a4 = find(app, name="A4", role="push button")
        # Nothing sounds before the key: the first loud sound at the sink is its note.
        recorder = SinkRecorder()
        recorder.wait_until_recording()
        time.sleep(0.2)
        press(a4)
        time.sleep(2.0)
        samples = recorder.stop()
        envelope = rms_envelope(samples)
        loud = np.nonzero(envelope > 0.3 * envelope.max())[0]
        check(envelope.max() > 0.01 and len(loud) > 30,
              f"the A4 key played no note (peak {envelope.max():.4f}, {len(loud)} loud windows)")
        # The steady middle of the note: from 150 ms after its onset, 250 ms long.
        start = (loud[0] + 15) * 480
        segment = samples[start:start + 12000]
        frequency = frequency_of(segment)
        deviation = cents(frequency, 440.0)
        print(f"A4 key: {frequency:.2f} Hz, {deviation:+.2f} cents")
        check(abs(deviation) <= 2.0, f"A4 key sounded {frequency:.2f} Hz ({deviation:+.2f} cents)")
        check(program.quit() == 0, "the program did not exit cleanly")


def test_footer_link_opens_the_partner_site_in_the_browser():
    # Without Flatpak or Snap, Qt opens a web address by starting the first xdg-open on PATH
    # (the desktop portal is used only inside those sandboxes): a stand-in records its call.
    stand_in = temporary_folder("reedwise-e2e-browser-")
    record = os.path.join(stand_in, "opened.txt")
    script = os.path.join(stand_in, "xdg-open")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\nprintf '%s\\n' \"$@\" >> '{record}'\n")
    os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    check("SNAP" not in os.environ and not os.path.exists("/.flatpak-info"),
          "inside a sandbox Qt would ask the desktop portal instead")

    with Program(extra_env={"PATH": stand_in + ":" + os.environ["PATH"]}) as program:
        app = program.app()
        link = find(app, name=PARTNER_NAME, role="link", timeout=15)
        press(link)
        opened = wait_for(lambda: os.path.exists(record) and open(record).read().split(), 10,
                          "the stand-in browser to be started")
        check(opened == [PARTNER_ADDRESS], f"the browser was asked for {opened}")
        # No failure message: the opening was reported as done.
        check(not find_all(app, predicate=lambda n: "Не удалось" in n.name),
              "a failure message was shown")
        check(program.quit() == 0, "the program did not exit cleanly")


if __name__ == "__main__":
    run([test_settings_switch_bends_off_and_language_to_english,
         test_piano_key_a4_sounds_440_hz,
         test_footer_link_opens_the_partner_site_in_the_browser])
