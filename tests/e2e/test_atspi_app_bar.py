"""The landed app bar as a screen reader meets it: named buttons that act."""

from atspi_driver import Program, check, find, names, press, run, wait_for


def test_app_bar_buttons_are_named_and_open_the_bendometer():
    with Program() as program:
        app = program.app()
        bendometer = find(app, name="Бендометр", role="push button", timeout=15)
        press(bendometer)
        find(app, role="push button", predicate=lambda n: n.name == "Назад",
             timeout=5)
        check(program.quit() == 0, "the program did not exit cleanly")


if __name__ == "__main__":
    run([test_app_bar_buttons_are_named_and_open_the_bendometer])
