"""The tuning editor by keyboard alone in the real program: a new tuning typed in (name, a
retuned reed, valves), saved and chosen, read back by a screen reader in the diagram, kept
after a restart; the tuning menu's "Edit…" and "New…" open the editor from the keyboard and
from a screen reader without changing the tuning; then shared as a setup and opened under a
fresh data and settings folder."""

import os

from atspi_driver import (Program, check, find, focused, keys, names, press, program_window,
                          run, temporary_folder, wait_for, xdotool)

VALVED = "1, Выдох, клапанный бенд −0.5 т., B3, "


def tab_to(dialog, name, role, limit=60):
    """Presses Tab until the control named name has the focus."""
    node = find(dialog, name=name, role=role, timeout=5, visible_only=False)
    for _ in range(limit):
        if focused(node):
            return node
        keys("Tab")
    raise AssertionError(f"Tab never reached {name}")


def menu_entries(field):
    """The open menu's entries as a screen reader walks them: names, "---" for a divider."""
    menu = wait_for(lambda: field.getChildAtIndex(0) if field.childCount else None, 5,
                    "the tuning menu under its field")
    entries = []
    for i in range(menu.childCount):
        item = menu.getChildAtIndex(i)
        entries.append("---" if item.getRoleName() == "separator" else item.name)
    return entries


def closes_unchanged(program, app, dialog_name, field):
    """The editor named dialog_name is open: gives the name it shows, then Escape closes it
    and the focus is back on the tuning field."""
    dialog = find(app, name=dialog_name, role="dialog", timeout=10)
    name = find(dialog, name="Название", role="text", timeout=5).queryText().getText(0, -1)
    keys("Escape")
    wait_for(lambda: dialog_name not in names(app, role="dialog"), 5, "the editor to close")
    program_window(program)  # no window manager gives the focus back by itself
    wait_for(lambda: focused(field), 5, "the focus back on the tuning field")
    return name


def test_a_tuning_made_by_keyboard_is_chosen_kept_and_shared():
    config = temporary_folder("reedwise-e2e-config-")
    data = temporary_folder("reedwise-e2e-data-")
    home = temporary_folder("reedwise-e2e-home-")
    setup = os.path.join(home, "mine.reedwise.json")
    env = {"XDG_DATA_HOME": data}

    with Program(config_home=config, extra_env=env) as program:
        app = program.app()
        find(app, name="Строй", role="combo box", timeout=15)
        program_window(program)
        keys("ctrl+shift+n")
        dialog = find(app, name="Новый строй", role="dialog", timeout=10)
        tab_to(dialog, "Название", "text")
        keys("ctrl+a")
        xdotool("type", "--delay", "40", "My Paddy")
        # Hole 3 blow, a semitone up twice: G4 to A4.
        tab_to(dialog, "Отверстие 3, язычок выдоха", "spin button")
        keys("Up", "Up")
        tab_to(dialog, "Полуклапаны везде", "push button")
        keys("space")
        tab_to(dialog, "Сохранить", "push button")
        keys("space")
        find(dialog, role="label", timeout=5,
             predicate=lambda n: n.name == "Сохранено как my-paddy.json.")
        tab_to(dialog, "Закрыть", "push button")
        keys("space")
        wait_for(lambda: any(n.startswith(VALVED) for n in names(app, role="push button")), 10,
                 "the new tuning's valved bend in the diagram")
        check(any(n.startswith("3, Выдох, A4, ") for n in names(app, role="push button")),
              "hole 3 blow is not the retuned A4")
        check(os.path.exists(os.path.join(data, "Reedwise", "Reedwise", "tunings",
                                          "my-paddy.json")), "no tuning file was written")
        check(program.quit() == 0, "the program did not exit cleanly")

    with Program(config_home=config, extra_env=env) as program:
        app = program.app()
        wait_for(lambda: any(n.startswith(VALVED) for n in names(app, role="push button")), 15,
                 "the new tuning still chosen after a restart")
        program_window(program)
        # The tuning menu ends in "Edit…" and "New…" after a divider. From the keyboard: Space
        # opens the menu on the chosen tuning, the last one; Down walks onto "Edit…".
        field = tab_to(app, "Строй", "combo box")
        keys("space")
        entries = menu_entries(field)
        check(entries[-3:] == ["---", "Изменить…", "Новый…"], f"the menu ends in {entries[-4:]}")
        check(entries[-4] == "My Paddy", f"the user's tuning is not last: {entries}")
        keys("Down", "Return")
        check(closes_unchanged(program, app, "Изменение строя", field) == "My Paddy",
              "Edit… did not open the chosen tuning")
        # From a screen reader: the field's press, then the item's.
        press(field)
        press(find(field, name="Новый…", role="menu item", timeout=5, visible_only=False))
        closes_unchanged(program, app, "Новый строй", field)
        check(any(n.startswith(VALVED) for n in names(app, role="push button")),
              "choosing Edit… or New… changed the tuning")
        keys("ctrl+shift+s")
        # The file dialog opens with its name field focused.
        find(app, role="dialog", timeout=10, predicate=lambda n: n.name == "Поделиться настройкой")
        keys("ctrl+a")
        xdotool("type", "--delay", "20", setup)
        keys("Return")
        wait_for(lambda: os.path.exists(setup), 10, "the shared setup file")
        check(program.quit() == 0, "the program did not exit cleanly")

    # A friend: no tunings, no settings of this program.
    friend_data = temporary_folder("reedwise-e2e-friend-data-")
    friend_config = temporary_folder("reedwise-e2e-friend-config-")
    with Program(config_home=friend_config, extra_env={"XDG_DATA_HOME": friend_data}) as program:
        app = program.app()
        find(app, name="Строй", role="combo box", timeout=15)
        program_window(program)
        keys("ctrl+o")
        find(app, role="dialog", timeout=10, predicate=lambda n: n.name == "Открыть настройку")
        keys("ctrl+a")
        xdotool("type", "--delay", "20", setup)
        keys("Return")
        find(app, role="label", timeout=10, visible_only=False,
             predicate=lambda n: n.name.startswith("Применить настройку из mine.reedwise.json?"))
        keys("Return")  # Yes is the default answer
        wait_for(lambda: any(n.startswith(VALVED) for n in names(app, role="push button")), 10,
                 "the shared tuning in the friend's diagram")
        check(os.path.exists(os.path.join(friend_data, "Reedwise", "Reedwise", "tunings",
                                          "my-paddy.json")), "the shared tuning was not kept")
        check(program.quit() == 0, "the program did not exit cleanly")


if __name__ == "__main__":
    run([test_a_tuning_made_by_keyboard_is_chosen_kept_and_shared])
