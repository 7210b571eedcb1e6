// First-use latency of printing, exporting and opening the Bendometer: each run is a fresh
// process that starts Reedwise and uses the feature once (first_use_reedwise says what each
// figure spans). Rounds run the three in turn, so the machine's load drifts alike for them.
#include "common/launch_environment.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the sibling program first_use_reedwise once per mode and gathers the latency each run
// prints. firstUse drives the rounds, launch runs one child and reads its standard output through
// a pipe, and figures() keeps the results by mode so that main can print medians once the
// benchmark library is done. The children inherit environ, so main must set up the launch
// environment before the first round.
extern char** environ;

using reedwise::bench::loadAverage;
using reedwise::bench::median;

namespace {

const char* const modes[] = {"print", "export", "bendometer"};

// The reported latency in ms, or a negative number when the run failed.
double launch(const std::string& program, const char* mode) {
    int out[2];
    if (pipe(out) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(mode), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go: while it is open, the read loop below never
    // meets the end of the file.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    double latency = -1;
    FILE* lines = fdopen(out[0], "r");
    char line[128];
    while (lines && std::fgets(line, sizeof line, lines)) {
        if (std::strncmp(line, "latency ", 8) == 0) {
            latency = std::atof(line + 8);
        }
    }
    if (lines) {
        std::fclose(lines);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A latency counts only if the child also exits with status 0; one that prints its figure and
    // then crashes gives -1.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? latency : -1;
}

std::string sibling(const char* name) {
    char self[4096];
    // readlink adds no terminator, hence the length. If it fails, path is empty, rfind gives npos,
    // npos + 1 wraps to 0, and the bare name is returned.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + name;
}

std::map<std::string, std::vector<double>>& figures() {
    static std::map<std::string, std::vector<double>> all;
    return all;
}

void firstUse(benchmark::State& state) {
    const std::string program = sibling("first_use_reedwise");
    for (auto _ : state) {
        // Finished rounds so far, read before this round adds to it. It shifts the starting mode:
        // round 0 begins with print, round 1 runs export, bendometer, print.
        const size_t turn = figures()["print"].size();
        double total = 0;
        for (size_t k = 0; k < 3; ++k) {
            const char* mode = modes[(turn + k) % 3];
            const double ms = launch(program, mode);
            if (ms < 0) {
                state.SkipWithError("a run did not report its latency");
                return;
            }
            figures()[mode].push_back(ms);
            total += ms;
        }
        state.SetIterationTime(total / 1000.0);
    }
}

} // namespace

// Nine rounds let each of the three modes go first three times.
BENCHMARK(firstUse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

int main(int argc, char** argv) {
    // The launched programs keep their settings away from the user's.
    const reedwise::bench::LaunchEnvironment environment;
    const double loadBefore = loadAverage();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nfirst use, median over %zu runs each, load average %.2f before, %.2f after:\n",
                figures()["print"].size(), loadBefore, loadAverage());
    for (const char* mode : modes) {
        const auto& all = figures()[mode];
        if (!all.empty()) {
            std::printf("  %-11s %7.1f ms  (min %.1f, max %.1f)\n", mode, median(all),
                        *std::min_element(all.begin(), all.end()),
                        *std::max_element(all.begin(), all.end()));
        }
    }
    return 0;
}
