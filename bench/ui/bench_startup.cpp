// Time from process start to the first painted main screen, and peak RSS, of Reedwise beside
// a minimal Qt Widgets window started the same way. Each round starts a fresh process of each
// program in turn (the order rotates), so the machine's load drifts alike for all of them;
// ratios are taken round by round and their median given. Reedwise's main screen is painted
// once the launch splash goes, after its fixed 650 ms hold: that figure includes the hold, and
// is also given without it. A program reports a frame once it has been painted and flushed.
#include "common/launch_environment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using reedwise::bench::loadAverage;
using reedwise::bench::median;

namespace {

constexpr double holdMs = 650.0;

struct Run {
    double toPainted = 0;   // ms from spawn to the "painted" line
    double toUncovered = 0; // ms to the "uncovered" line, when the program prints one
    double toFirst = 0;     // ms to the "first" line: its first frame of any kind
    double peakRssMiB = 0;
    int objects = 0; // shared objects mapped when the frame was reported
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
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        if (std::strncmp(line, "painted", 7) == 0) {
            run.toPainted = elapsed;
        } else if (std::strncmp(line, "first", 5) == 0) {
            run.toFirst = elapsed;
        } else if (std::strncmp(line, "objects ", 8) == 0) {
            run.objects = std::atoi(line + 8);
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
    run.peakRssMiB = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.toPainted > 0;
    return run;
}

// The page cache holds a freshly linked program in whatever pieces the linker wrote, and a
// fault maps a whole piece: the programs' resident size would follow how they were built.
// Dropped from the cache first, their pages come in as any start from disk brings them.
void dropFromPageCache(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        return;
    }
    fdatasync(fd); // dirty pages cannot be dropped
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

std::string sibling(const char* name) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

// One round: each program once, bare, bare with a label, Reedwise, rotated by the round.
struct Round {
    Run bare;
    Run label;
    Run app;
};

std::vector<Round>& rounds() {
    static std::vector<Round> all;
    return all;
}

void sideBySide(benchmark::State& state) {
    const std::string bare = sibling("startup_minimal");
    const std::string app = sibling("startup_reedwise");
    if (rounds().empty()) {
        dropFromPageCache(bare);
        dropFromPageCache(app);
    }
    for (auto _ : state) {
        Round round;
        const size_t turn = rounds().size();
        for (size_t k = 0; k < 3; ++k) {
            switch ((turn + k) % 3) {
            case 0:
                round.bare = launch(bare, nullptr);
                break;
            case 1:
                round.label = launch(bare, "--label");
                break;
            default:
                round.app = launch(app, nullptr);
                break;
            }
        }
        if (!round.bare.ok || !round.label.ok || !round.app.ok || round.app.toUncovered <= 0) {
            state.SkipWithError("a program did not report its frames");
            break;
        }
        state.SetIterationTime((round.app.toUncovered - holdMs) / 1000.0);
        rounds().push_back(round);
    }
}

} // namespace

BENCHMARK(sideBySide)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv) {
    // The launched programs keep their settings away from the user's.
    const reedwise::bench::LaunchEnvironment environment;
    const double loadBefore = loadAverage();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double loadAfter = loadAverage();

    const auto& all = rounds();
    if (all.empty()) {
        return 0;
    }
    auto figure = [&](auto pick) {
        std::vector<double> values;
        for (const Round& round : all) {
            values.push_back(pick(round));
        }
        return median(values);
    };
    const double bare = figure([](const Round& r) { return r.bare.toPainted; });
    const double label = figure([](const Round& r) { return r.label.toPainted; });
    const double first = figure([](const Round& r) { return r.app.toFirst; });
    const double shown = figure([](const Round& r) { return r.app.toUncovered; });
    const double firstRatio =
        figure([](const Round& r) { return r.app.toFirst / r.bare.toPainted; });
    const double shownRatio =
        figure([](const Round& r) { return (r.app.toUncovered - holdMs) / r.bare.toPainted; });
    const double rssBare = figure([](const Round& r) { return r.bare.peakRssMiB; });
    const double rssLabel = figure([](const Round& r) { return r.label.peakRssMiB; });
    const double rssApp = figure([](const Round& r) { return r.app.peakRssMiB; });
    const double rssRatio =
        figure([](const Round& r) { return r.app.peakRssMiB / r.bare.peakRssMiB; });

    std::printf("\n%zu rounds, load average %.2f before, %.2f after\n", all.size(), loadBefore,
                loadAfter);
    std::printf("medians, process start to (ratios are medians of each round's ratio):\n");
    std::printf("  minimal window painted                 %7.1f ms\n", bare);
    std::printf("  minimal window with a label painted    %7.1f ms\n", label);
    std::printf("  Reedwise first frame (the splash)      %7.1f ms  ratio %.2f\n", first,
                firstRatio);
    std::printf("  Reedwise main screen painted           %7.1f ms  (includes the %.0f ms hold)\n",
                shown, holdMs);
    std::printf("  the same less the hold                 %7.1f ms  ratio %.2f (target <= 1.20)\n",
                shown - holdMs, shownRatio);
    std::printf("shared objects mapped at the reported frame: minimal %.0f, Reedwise %.0f\n",
                figure([](const Round& r) { return double(r.bare.objects); }),
                figure([](const Round& r) { return double(r.app.objects); }));
    std::printf("peak RSS (median): minimal %.1f MiB, with a label %.1f MiB, Reedwise %.1f MiB,"
                " ratio %.2f (target <= 1.20)\n",
                rssBare, rssLabel, rssApp, rssRatio);
    return 0;
}
