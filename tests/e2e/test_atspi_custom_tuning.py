"""A tuning of the user's own as a screen reader meets it in the real program: a file in the
data folder shows in the tuning menu, its valved bends are named as such, the choice survives a
restart, and when the file is gone the first tuning takes its place."""

import os
import shutil

from atspi_driver import Program, check, find, names, press, run, temporary_folder, wait_for

EXAMPLE = os.path.join(os.environ["REEDWISE_SOURCE_DIR"], "examples", "tunings",
                       "half-valved-richter.json")
VALVED = "1, Выдох, клапанный бенд −0.5 т., B3, "


def cell_names(app):
    return names(app, role="push button")


def test_a_tuning_file_is_chosen_kept_and_dropped_when_gone():
    config = temporary_folder("reedwise-e2e-config-")
    data = temporary_folder("reedwise-e2e-data-")
    tunings = os.path.join(data, "Reedwise", "Reedwise", "tunings")
    os.makedirs(tunings)
    shutil.copy(EXAMPLE, tunings)
    with open(os.path.join(tunings, "broken.json"), "w", encoding="utf-8") as broken:
        broken.write('{"version": 1,')
    env = {"XDG_DATA_HOME": data}

    with Program(config_home=config, extra_env=env) as program:
        app = program.app()
        find(app, role="label", timeout=15,
             predicate=lambda n: n.name.startswith("Файл строя broken.json пропущен"))
        press(find(app, name="Строй", role="combo box", timeout=15))
        press(find(app, name="Рихтер с полуклапанами", role="menu item", timeout=5,
                   visible_only=False))
        wait_for(lambda: any(n.startswith(VALVED) for n in cell_names(app)), 5,
                 "the valved blow bend of hole 1")
        check(any(n.startswith("1, Вдох −0.5 т., Db4") for n in cell_names(app)),
              "hole 1 lost its dual-reed draw bend")
        check(not any(", Оверблоу, " in n and n.startswith(("1,", "2,", "3,"))
                      for n in cell_names(app)), "a valved hole kept its overblow")
        check(program.quit() == 0, "the program did not exit cleanly")

    with Program(config_home=config, extra_env=env) as program:
        app = program.app()
        wait_for(lambda: any(n.startswith(VALVED) for n in cell_names(app)), 15,
                 "the custom tuning still chosen after a restart")
        check(program.quit() == 0, "the program did not exit cleanly")

    os.remove(os.path.join(tunings, "half-valved-richter.json"))
    with Program(config_home=config, extra_env=env) as program:
        app = program.app()
        wait_for(lambda: any(n.startswith("1, Выдох, C4, ") for n in cell_names(app)), 15,
                 "the first tuning in place of the one whose file is gone")
        check(not any("клапанный" in n for n in cell_names(app)), "a valved bend remained")
        check(program.quit() == 0, "the program did not exit cleanly")


if __name__ == "__main__":
    run([test_a_tuning_file_is_chosen_kept_and_dropped_when_gone])
