"""The window and the landed app bar as a screen reader meets them: a frame named by the
window's title, and named buttons that act."""

from atspi_driver import Program, check, find, press, run, wait_for


def test_window_is_a_titled_frame_and_app_bar_buttons_open_the_bendometer():
    with Program() as program:
        app = program.app()
        window = wait_for(lambda: app.getChildAtIndex(0) if app.childCount else None, 15,
                          "the program's window")
        check(window.getRoleName() == "frame",
              f"the window reads as a {window.getRoleName()}, not a frame")
        check(window.name.startswith("Reedwise"), f"the window is named {window.name!r}")
        bendometer = find(app, name="Бендометр", role="push button", timeout=15)
        press(bendometer)
        find(app, role="push button", predicate=lambda n: n.name == "Назад",
             timeout=5)
        check(program.quit() == 0, "the program did not exit cleanly")


if __name__ == "__main__":
    run([test_window_is_a_titled_frame_and_app_bar_buttons_open_the_bendometer])
