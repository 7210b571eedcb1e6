#!/usr/bin/python3
"""Makes the note labels' face from Roboto Bold: its Basic Latin glyphs, outlines, metrics,
kerning and features unchanged, under a name of its own ("Reedwise Notes"), so that it never
passes for Google's Roboto nor competes with a Roboto the system has.

usage: make_note_face.py ROBOTO_BOLD.ttf OUT.ttf
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

FAMILY = "Reedwise Notes"
STYLE = "Bold"
# Every label the diagram, the piano and the scale cards draw in this face: note letters,
# degree and hole numbers, octave digits. The ♭ and ♯ come from DejaVu Sans Bold beside it.
UNICODES = range(0x20, 0x7F)


def main(source, target):
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    # The face's own bounds and ranges, so that its metrics are Roboto Bold's to the unit.
    options.recalc_bounds = False
    options.recalc_timestamp = False
    options.prune_unicode_ranges = False
    options.prune_codepage_ranges = False
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=UNICODES)
    subsetter.subset(font)

    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 2, 3, 4, 6, 7, 16, 17):
            names.removeNames(nameID=record.nameID)
    names.setName(FAMILY, 1, 3, 1, 0x409)
    names.setName(STYLE, 2, 3, 1, 0x409)
    names.setName(f"Reedwise:{FAMILY} {STYLE}", 3, 3, 1, 0x409)
    names.setName(f"{FAMILY} {STYLE}", 4, 3, 1, 0x409)
    names.setName("ReedwiseNotes-Bold", 6, 3, 1, 0x409)
    # The Apache License asks a changed file to say that it was changed.
    names.setName(
        "Roboto Bold (Google, Apache License 2.0) reduced to its Basic Latin glyphs and "
        "renamed by the Reedwise build; its outlines and metrics are unchanged.",
        10, 3, 1, 0x409)
    font.save(target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
