"""The tab sheet as a screen reader meets it, in the real program: paste a tab, hear its notes in
order at the sink while its cells light, re-tab it for the second position, and hear of an
error in it."""

import numpy as np

from atspi_driver import (EventWatch, Program, SinkKeepAwake, SinkRecorder, cents, check,
                          extents, find, frequency_of, grab, names, note_onsets, press, run,
                          wait_for)

TAB = "4 -4 5 -5"
# C5 D5 E5 F5 on the C harp the program starts with, and the cells that sound them.
EXPECTED_MIDI = [72, 74, 76, 77]
CELLS = ["4, Выдох, C5, ", "4, Вдох, D5, ", "5, Выдох, E5, ", "5, Вдох, F5, "]
# The outline of the sounding note.
BRICK_RED = np.array([0xAA, 0x35, 0x26])


def midi_frequency(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def lit(cell):
    """Whether the cell shows the sounding note's outline."""
    pixels = grab(*extents(cell))[..., :3]
    return bool(np.any(np.all(np.abs(pixels.astype(int) - BRICK_RED) <= 8, axis=-1)))


def test_a_pasted_tab_plays_lights_its_cells_and_re_tabs():
    with Program() as program:
        app = program.app()
        press(find(app, name="Табулатура", role="push button", timeout=15))
        editor = find(app, name="Табулатура", role="text", timeout=10)
        editor.queryEditableText().setTextContents(TAB)
        notes = find(app, name="Ноты", role="text")
        wait_for(lambda: text_of(notes).endswith("C5 D5 E5 F5"), 5, "the notes under the tab")
        cells = [find(app, role="push button", predicate=lambda n, p=prefix: n.name.startswith(p))
                 for prefix in CELLS]
        check(not any(lit(cell) for cell in cells), "a cell is lit before the tab plays")

        seen = set()
        with SinkKeepAwake():
            recorder = SinkRecorder()
            try:
                recorder.wait_until_flowing()
                press(find(app, name="Играть", role="push button"))
                find(app, name="Стоп", role="push button", timeout=5)

                def watch_cells():
                    for index, cell in enumerate(cells):
                        if index not in seen and lit(cell):
                            seen.add(index)
                    return "Стоп" not in names(app, role="push button")
                wait_for(watch_cells, 15, "the end of the playback")
            finally:
                samples = recorder.stop()
        check(seen == set(range(len(cells))), f"lit while playing: {sorted(seen)}")

        rate = SinkRecorder.RATE
        onsets = note_onsets(samples, rate, len(EXPECTED_MIDI))
        check(len(onsets) == len(EXPECTED_MIDI), f"found {len(onsets)} onsets")
        for onset, midi in zip(onsets, EXPECTED_MIDI):
            start = int((onset + 0.08) * rate)
            heard = frequency_of(samples[start:start + int(0.2 * rate)], rate)
            off = cents(heard, midi_frequency(midi))
            check(abs(off) <= 5, f"note at {onset:.3f} s: {heard:.2f} Hz is {off:+.1f} cents "
                                 f"from MIDI {midi}")

        # Second position by its field, keeping the degrees: G A B C, the upper octave plain.
        # The selection band has its own position field; the sheet's is the one in its window.
        sheet = find(app, name="Табулатура", role="filler")
        press(find(sheet, name="Позиция", role="combo box"))
        press(find(app, name="2", role="menu item", timeout=5))
        press(find(app, name="Переложить", role="push button"))
        wait_for(lambda: text_of(editor) == "6 -6 -7 7", 5, "the tab in second position")
        check(any(n.startswith("2, Вдох, G4, ступень 1, Тоника") for n in names(app)),
              "the diagram did not move to second position")

        # An error is announced: the status says it, with its place and reason.
        with EventWatch("object:property-change:accessible-name") as watch:
            editor.queryEditableText().setTextContents("6 -6 11")
            watch.wait_for(lambda e: "1:6 11 — нет такого отверстия" in (e.source.name or ""),
                           5, "the error's announcement")
        check(program.quit() == 0, "the program did not exit cleanly")


if __name__ == "__main__":
    run([test_a_pasted_tab_plays_lights_its_cells_and_re_tabs])
