// Time from process start to the first painted main screen, and peak RSS, of Reedwise beside
// a minimal Qt Widgets window started the same way. Each iteration starts a fresh process.
// Reedwise's main screen is painted once the launch splash goes, after its fixed 650 ms hold:
// that figure includes the hold, and is also given without it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Run {
    double toPainted = 0;   // seconds from spawn to the "painted" line
    double toUncovered = 0; // seconds to the "uncovered" line, when the program prints one
    double toFirst = 0;     // seconds to the "first" line: its first frame of any kind
    long peakRssKb = 0;
    bool ok = false;
};

Run launch(const std::string& program, const char* option) {
    Run run;
    int out[2];
    if (pipe(out) != 0) {
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(option), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    FILE* lines = fdopen(out[0], "r");
    char line[128];
    while (lines && std::fgets(line, sizeof line, lines)) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (std::strncmp(line, "painted", 7) == 0) {
            run.toPainted = elapsed;
        } else if (std::strncmp(line, "first", 5) == 0) {
            run.toFirst = elapsed;
        } else if (std::strncmp(line, "uncovered", 9) == 0) {
            run.toUncovered = elapsed;
        }
    }
    if (lines) {
        std::fclose(lines);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakRssKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.toPainted > 0;
    return run;
}

std::string sibling(const char* name) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

std::map<std::string, std::vector<Run>>& runs() {
    static std::map<std::string, std::vector<Run>> all;
    return all;
}

void startup(benchmark::State& state, const char* program, const char* option) {
    const std::string path = sibling(program);
    const std::string name = std::string(program) + (option ? option : "");
    for (auto _ : state) {
        const Run run = launch(path, option);
        if (!run.ok) {
            state.SkipWithError("the program did not report its first paint");
            break;
        }
        state.SetIterationTime(run.toPainted);
        runs()[name].push_back(run);
    }
    const auto& mine = runs()[name];
    if (mine.empty()) {
        return;
    }
    long rss = 0;
    double uncovered = 0;
    double first = 0;
    for (const Run& run : mine) {
        rss = std::max(rss, run.peakRssKb);
        uncovered += run.toUncovered;
        first += run.toFirst;
    }
    if (first > 0) {
        state.counters["first_frame_ms"] = 1000.0 * first / double(mine.size());
    }
    state.counters["peak_rss_MiB"] = double(rss) / 1024.0;
    if (uncovered > 0) {
        state.counters["uncovered_ms"] = 1000.0 * uncovered / double(mine.size());
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

BENCHMARK_CAPTURE(startup, minimal_window, "startup_minimal", nullptr)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK_CAPTURE(startup, minimal_window_with_label, "startup_minimal", "--label")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK_CAPTURE(startup, reedwise, "startup_reedwise", nullptr)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

int main(int argc, char** argv) {
    // Both programs keep their settings away from the user's.
    char config[] = "/tmp/reedwise-bench-XXXXXX";
    if (mkdtemp(config)) {
        setenv("XDG_CONFIG_HOME", config, 1);
    }
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto& base = runs()["startup_minimal"];
    const auto& app = runs()["startup_reedwise"];
    if (!base.empty() && !app.empty()) {
        // Milliseconds of one stage over all runs.
        auto stage = [](const std::vector<Run>& all, double Run::*seconds) {
            std::vector<double> t;
            for (const Run& run : all) {
                t.push_back(run.*seconds * 1000);
            }
            return t;
        };
        auto times = [&](const std::vector<Run>& all) { return stage(all, &Run::toPainted); };
        auto firsts = [&](const std::vector<Run>& all) { return stage(all, &Run::toFirst); };
        auto uncovered = [&](const std::vector<Run>& all) { return stage(all, &Run::toUncovered); };
        auto rss = [](const std::vector<Run>& all) {
            long peak = 0;
            for (const Run& run : all) {
                peak = std::max(peak, run.peakRssKb);
            }
            return double(peak) / 1024.0;
        };
        const auto& label = runs()["startup_minimal--label"];
        const double tBase = median(times(base));
        const double tFirst = median(firsts(app));
        const double tApp = median(times(app));
        const double tShown = median(uncovered(app));
        std::printf("\nmedians, process start to:\n");
        std::printf("  minimal window painted                 %7.1f ms\n", tBase);
        if (!label.empty()) {
            std::printf("  minimal window with a label painted    %7.1f ms\n",
                        median(times(label)));
        }
        std::printf(
            "  Reedwise first frame (the splash)      %7.1f ms  ratio %.2f (target <= 1.30)\n",
            tFirst, tFirst / tBase);
        std::printf("  Reedwise main screen painted (this includes the splash's fixed\n"
                    "  650 ms hold: the screen is not painted while the splash covers it)\n"
                    "                                         %7.1f ms  ratio %.2f\n",
                    tApp, tApp / tBase);
        std::printf(
            "  the same less the 650 ms hold          %7.1f ms  ratio %.2f (target <= 1.30)\n",
            tShown - 650.0, (tShown - 650.0) / tBase);
        std::printf("peak RSS: minimal %.1f MiB", rss(base));
        if (!label.empty()) {
            std::printf(", with a label %.1f MiB", rss(label));
        }
        std::printf(", Reedwise %.1f MiB, ratio %.2f (target <= 1.30)\n", rss(app),
                    rss(app) / rss(base));
    }
    return 0;
}
