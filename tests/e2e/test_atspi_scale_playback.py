"""The selection band and the scale playback as a screen reader meets them, in the real program:
choose a harp key and a position by their labels, then play the scale and listen to the sink."""

import numpy as np

from atspi_driver import (Program, SinkKeepAwake, SinkRecorder, cents, check, find, frequency_of,
                          names, note_onsets, press, run, wait_for)

PLAY_UP = "Проиграть лад снизу вверх"
STOP = "Остановить лад"
# E major from E4, the lowest tonic of an A harp in second position.
EXPECTED_MIDI = [64, 66, 68, 69, 71, 73, 75, 76]
BEAT_MS = 667  # 60000 / 90, the default tempo


def midi_frequency(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def choose(app, label, item):
    """Opens the dropdown named label and chooses the menu item named item."""
    press(find(app, name=label, role="combo box", timeout=15))
    press(find(app, name=item, role="menu item", timeout=5))


def test_an_a_harp_in_second_position_plays_e_major_one_beat_apart():
    with Program() as program:
        app = program.app()
        choose(app, "Гарм.", "A")
        wait_for(lambda: any(n.startswith("1, Выдох, A3, ") for n in names(app)), 5,
                 "the diagram of an A harp")
        choose(app, "Позиция", "2 (E)")
        # The diagram's cells now describe an A harp in second position: E is the tonic.
        cells = wait_for(lambda: [n for n in names(app, role="push button")
                                  if n.startswith("2, Вдох, ")], 5, "the hole 2 draw cell")
        check(cells == ["2, Вдох, E4, ступень 1, Тоника · T"], f"hole 2 draw reads {cells}")
        check("3, Выдох, E4, ступень 1, Тоника · T" in names(app), "hole 3 blow is not the tonic")
        check("1, Вдох, B3, ступень 5, Доминанта · D" in names(app), "hole 1 draw is not B3")

        # The sink kept busy, so that its monitor records the quiet between the notes too.
        with SinkKeepAwake():
            recorder = SinkRecorder()
            try:
                recorder.wait_until_flowing()
                press(find(app, name=PLAY_UP, role="push button"))
                find(app, name=STOP, role="push button", timeout=5)
                # The playback ends one beat after its eighth note.
                wait_for(lambda: STOP not in names(app, role="push button"), 15,
                         "the end of the playback")
            finally:
                samples = recorder.stop()
        check(program.quit() == 0, "the program did not exit cleanly")

    rate = SinkRecorder.RATE
    check(np.max(np.abs(samples)) > 0.01, "the sink stayed silent")
    onsets = note_onsets(samples, rate, len(EXPECTED_MIDI))
    check(len(onsets) == len(EXPECTED_MIDI), f"found {len(onsets)} onsets")
    for onset, midi in zip(onsets, EXPECTED_MIDI):
        start = int((onset + 0.08) * rate)
        window = samples[start:start + int(0.2 * rate)]
        heard = frequency_of(window, rate)
        off = cents(heard, midi_frequency(midi))
        check(abs(off) <= 5, f"note at {onset:.3f} s: {heard:.2f} Hz is {off:+.1f} cents "
                             f"from MIDI {midi}")
    spacings = np.diff(onsets) * 1000
    print("onset spacings (ms):", " ".join(f"{s:.0f}" for s in spacings), flush=True)
    for spacing in spacings:
        # One beat plus the note's start-up time, which the beat does not include: making a
        # tone's file the first time takes a while in the sanitizer build, and the sound
        # server's latency differs a little from note to note.
        check(BEAT_MS - 30 <= spacing <= BEAT_MS + 300, f"onsets {spacing:.0f} ms apart")


if __name__ == "__main__":
    run([test_an_a_harp_in_second_position_plays_e_major_one_beat_apart])
