#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace reedwise::bench {

// For benchmarks that launch the program: its settings go to a fresh folder, removed again at
// the end, and it gets an offscreen screen where there is no display.
class LaunchEnvironment {
public:
    LaunchEnvironment() {
        char config[] = "/tmp/reedwise-bench-XXXXXX";
        if (mkdtemp(config)) {
            m_config = config;
            setenv("XDG_CONFIG_HOME", config, 1);
        }
        if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
    }
    ~LaunchEnvironment() {
        std::error_code ignored;
        if (!m_config.empty()) {
            std::filesystem::remove_all(m_config, ignored);
        }
    }
    LaunchEnvironment(const LaunchEnvironment&) = delete;
    LaunchEnvironment& operator=(const LaunchEnvironment&) = delete;

private:
    std::filesystem::path m_config;
};

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The one-minute load average, printed beside the figures of a shared machine.
inline double loadAverage() {
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : 0;
}

} // namespace reedwise::bench
