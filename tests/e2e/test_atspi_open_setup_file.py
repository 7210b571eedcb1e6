"""A shared setup opened from outside the program, as a file manager or a shell opens it: given
on the command line, the program asks once its screen has loaded and applies it on Yes; given to
a second start (a relative name with a space, resolved where that start ran), the second start
ends at once, even while a question is open, and the running program asks next; a missing file
gives the same message as "Open setup…"."""

import json
import os

from atspi_driver import Program, check, find, names, keys, run, temporary_folder, wait_for

EXAMPLE = os.path.join(os.environ["REEDWISE_SOURCE_DIR"], "examples", "setups",
                       "a-harp-blues-half-valved.reedwise.json")
# Hole 1 blow's valved bend on the half-valved tuning: an A harp, then a C harp.
A_HARP_VALVED = "1, Выдох, клапанный бенд −0.5 т., Ab3, "
C_HARP_VALVED = "1, Выдох, клапанный бенд −0.5 т., B3, "


def cell_names(app):
    return names(app, role="push button")


def question(app, file_name):
    return find(app, role="label", timeout=30, visible_only=False,
                predicate=lambda n: n.name.startswith(f"Применить настройку из {file_name}?"))


def second_start(args, cwd, env):
    """A start while the program runs: it hands its file over and ends at once."""
    with Program(args=args, cwd=cwd, extra_env=env) as second:
        check(second.process.wait(30) == 0, "the second start did not end cleanly")


def test_a_setup_given_on_the_command_line_or_to_a_second_start_is_asked_about():
    data = temporary_folder("reedwise-e2e-data-")
    env = {"XDG_DATA_HOME": data}
    friend = temporary_folder("reedwise-e2e-files-")
    with open(EXAMPLE, encoding="utf-8") as example:
        setup = json.load(example)
    setup["harpKey"] = 0
    with open(os.path.join(friend, "моя настройка.reedwise.json"), "w", encoding="utf-8") as out:
        json.dump(setup, out, ensure_ascii=False)

    with Program(args=[EXAMPLE], extra_env=env) as program:
        app = program.app()
        question(app, "a-harp-blues-half-valved.reedwise.json")
        # Nothing changes before the answer.
        check(any(n.startswith("1, Выдох, C4, ") for n in cell_names(app)),
              "the diagram changed before the question was answered")
        # A second start while the question is open is answered at once; its file waits.
        second_start(["моя настройка.reedwise.json"], friend, env)
        keys("Return")  # Yes is the default answer
        wait_for(lambda: any(n.startswith(A_HARP_VALVED) for n in cell_names(app)), 10,
                 "the A harp's half-valved diagram of the setup")
        check(os.path.exists(os.path.join(data, "Reedwise", "Reedwise", "tunings",
                                          "half-valved-richter.json")),
              "the setup's tuning was not kept")

        question(app, "моя настройка.reedwise.json")
        keys("Return")
        wait_for(lambda: any(n.startswith(C_HARP_VALVED) for n in cell_names(app)), 10,
                 "the C harp of the setup handed over by the second start")

        second_start(["нет такой.reedwise.json"], friend, env)
        find(app, role="label", timeout=15, visible_only=False,
             predicate=lambda n: n.name.startswith(
                 "Файл настройки нет такой.reedwise.json не применён: "))
        check(any(n.startswith(C_HARP_VALVED) for n in cell_names(app)),
              "a missing file changed the diagram")
        check(program.quit() == 0, "the program did not exit cleanly")


if __name__ == "__main__":
    run([test_a_setup_given_on_the_command_line_or_to_a_second_start_is_asked_about])
