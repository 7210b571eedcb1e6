// Time from the window's close request (WM_DELETE_WINDOW, as a window manager sends it) to the
// exit of the reedwise process, on the X display of the test services. Each run starts a fresh
// process, waits for the main screen, optionally plays a note or opens the Bendometer through
// XTest keys (xdotool), then closes the window and checks that the window size was saved.
#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the program afresh for each iteration, waits until its window shows the main screen, and
// times the span from the close message to the end of the process. quit drives the iterations
// through quitOnce, which finds the window with windowOf, recognises the screen with pixel and
// ends the run with closeRequest. They share the one X connection from display(), and figures()
// carries the times to main for the closing table. Only the close request and the wait for the
// exit are timed; starting up, key presses and reading the saved settings fall outside.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The viewable top-level window whose _NET_WM_PID is pid.
std::optional<xcb_window_t> windowOf(xcb_connection_t* c, xcb_window_t root, pid_t pid) {
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) {
        return std::nullopt;
    }
    std::optional<xcb_window_t> found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    // Only direct children of the root are looked at, so the window has to sit there and not
    // inside a window manager's frame.
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        auto* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable) {
            continue;
        }
        auto* property = xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        // The length is in bytes: 4 means that the one 32-bit value asked for is there, and a
        // window without the property gives 0.
        if (property && xcb_get_property_value_length(property) == 4 &&
            *static_cast<uint32_t*>(xcb_get_property_value(property)) == uint32_t(pid)) {
            found = children[i];
        }
        std::free(property);
    }
    std::free(tree);
    return found;
}

// The pixel at (x, y) of the window as 0xRRGGBB, or none.
std::optional<uint32_t> pixel(xcb_connection_t* c, xcb_window_t w, int16_t x, int16_t y) {
    auto* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, x, y, 1, 1, ~0u), nullptr);
    if (!image || xcb_get_image_data_length(image) < 4) {
        std::free(image);
        return std::nullopt;
    }
    const uint8_t* p = xcb_get_image_data(image);
    // Takes the bytes as blue, green, red, as a little-endian server with 32 bits per pixel sends
    // them: B5 DF F2 becomes 0xF2DFB5, the colour quitOnce waits for.
    const uint32_t rgb = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    std::free(image);
    return rgb;
}

void closeRequest(xcb_connection_t* c, xcb_window_t w) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = atom(c, "WM_PROTOCOLS");
    event.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    // xcb only queues requests; unflushed, the message could stay here while quitOnce waits for an
    // exit that never comes.
    xcb_flush(c);
}

void xdotool(const std::string& args) {
    const std::string command = "xdotool " + args + " >/dev/null 2>&1";
    // system returns once xdotool has ended, so the pauses in quitOnce start after the keys are
    // sent.
    [[maybe_unused]] const int rc = std::system(command.c_str());
}

enum class Before { nothing, note, bendometer };

// ok starts false, so every early return of quitOnce reports a failed run; the other fields count
// only when it is true.
struct Run {
    double closeToExitMs = 0;
    bool sizeSaved = false;
    bool ok = false;
};

Run quitOnce(xcb_connection_t* c, xcb_window_t root, Before before) {
    Run run;
    char config[] = "/tmp/reedwise-bench-quit-XXXXXX";
    if (!mkdtemp(config)) {
        return run;
    }
    std::vector<std::string> envText;
    // Both variables are left out of the copy and appended below with this run's values, so
    // neither appears twice.
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 &&
            std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) {
            envText.emplace_back(*e);
        }
    }
    envText.push_back(std::string("XDG_CONFIG_HOME=") + config);
    envText.emplace_back("QT_QPA_PLATFORM=xcb");
    // These pointers lead into the strings of envText, which must not grow from here on: moving
    // its strings could leave them dangling.
    std::vector<char*> env;
    for (auto& e : envText) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    char* argv[] = {const_cast<char*>(REEDWISE_EXECUTABLE), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, REEDWISE_EXECUTABLE, nullptr, nullptr, argv, env.data()) != 0) {
        return run;
    }
    // One limit of 30 s for both waits below, the window and then its colour.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::optional<xcb_window_t> window;
    while (!(window = windowOf(c, root, pid)) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The main screen: the app bar's colour where the splash was.
    while (window && Clock::now() < deadline && pixel(c, *window, 200, 10) != 0xF2DFB5u) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!window || Clock::now() >= deadline) {
        // The child is killed and reaped, so that a stuck start leaves no process behind for the
        // next run.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return run;
    }
    // Settings loaded and the focus on the first control, which the keys below start from.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string id = std::to_string(*window);
    if (before != Before::nothing) {
        xdotool("windowfocus --sync " + id);
    }
    if (before == Before::note) {
        xdotool("key --delay 30 Tab Tab Tab space");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } else if (before == Before::bendometer) {
        xdotool("key space");
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }

    // The clock starts before closeRequest, so its two atom lookups, each a round trip to the
    // server, are in the figure.
    const auto start = Clock::now();
    closeRequest(c, *window);
    int status = 0;
    waitpid(pid, &status, 0);
    run.closeToExitMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    // Read after the exit, when the program can write no more. A missing file leaves the text
    // empty, and the size counts as unsaved.
    std::ifstream saved(std::string(config) + "/Reedwise/Reedwise.conf");
    std::stringstream text;
    text << saved.rdbuf();
    run.sizeSaved = text.str().find("desktopWindowSize=") != std::string::npos;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const std::string cleanup = std::string("rm -rf ") + config;
    [[maybe_unused]] const int rc = std::system(cleanup.c_str());
    return run;
}

std::map<std::string, std::vector<double>>& figures() {
    static std::map<std::string, std::vector<double>> all;
    return all;
}

struct Display {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
};

// One connection for the whole program.
const Display& display() {
    static const Display shown = [] {
        Display d;
        int screenNumber = 0;
        d.connection = xcb_connect(nullptr, &screenNumber);
        // xcb_connect returns an object even on failure, so the error is asked for separately and
        // the object must still be released. A null connection tells quit to skip.
        if (xcb_connection_has_error(d.connection)) {
            xcb_disconnect(d.connection);
            d.connection = nullptr;
            return d;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d.connection));
        // Steps to the screen named by the display string: for :0.1 screenNumber is 1 and the
        // iterator moves once.
        for (int i = 0; i < screenNumber; ++i) {
            xcb_screen_next(&it);
        }
        d.root = it.data->root;
        return d;
    }();
    return shown;
}

void quit(benchmark::State& state, Before before, const char* name) {
    xcb_connection_t* c = display().connection;
    if (!c) {
        state.SkipWithError("no X display (source scripts/test-env.sh; start_test_services)");
        return;
    }
    const xcb_window_t root = display().root;
    int unsaved = 0;
    for (auto _ : state) {
        const Run run = quitOnce(c, root, before);
        if (!run.ok) {
            state.SkipWithError("the program did not start, show its screen or exit cleanly");
            break;
        }
        unsaved += run.sizeSaved ? 0 : 1;
        state.SetIterationTime(run.closeToExitMs / 1000.0);
        figures()[name].push_back(run.closeToExitMs);
    }
    state.counters["runs_without_saved_size"] = unsaved;
}

} // namespace

BENCHMARK_CAPTURE(quit, idle_main_screen, Before::nothing, "idle main screen")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(quit, after_a_note, Before::note, "after a note")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(quit, bendometer_listening, Before::bendometer, "Bendometer listening")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nclose request to process exit, 10 runs each (target: median <= 200 ms):\n");
    for (auto& [name, values] : figures()) {
        // Sorted in place, so front and back are the extremes and index 5 of 10 values, the sixth
        // smallest, is the median. quit creates an entry only together with its first value, so no
        // list is empty.
        std::sort(values.begin(), values.end());
        std::printf("  %-22s median %6.1f ms  min %6.1f  max %6.1f\n", name.c_str(),
                    values[values.size() / 2], values.front(), values.back());
    }
    return 0;
}
