// Writes attempts to a practice log, one line on standard output after each stored one, for
// the tests that kill it mid-write or cap its file size.
// Usage: practice_log_writer PATH COUNT [FILE_SIZE_LIMIT_BYTES]
#include "trainer/practice_log.h"

#include <QCoreApplication>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace reedwise;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        return 2;
    }
    const int count = std::atoi(argv[2]);
    PracticeLog log(QString::fromLocal8Bit(argv[1]));
    if (argc > 3) {
        // Past the limit a write fails as on a full disk, instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(std::atoll(argv[3])), rlim_t(std::atoll(argv[3]))};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (!log.available()) {
        std::printf("unavailable %s\n", log.error());
        return 3;
    }
    for (int i = 0; i < count; ++i) {
        AttemptRecord attempt;
        attempt.time = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + i * 1000LL);
        attempt.tuning = QStringLiteral("richter");
        attempt.cell = QStringLiteral("2-drawBend-2");
        attempt.score.duration = std::chrono::milliseconds(1500);
        attempt.score.held = std::chrono::milliseconds(i);
        attempt.score.longestRun = std::chrono::milliseconds(i);
        if (!log.record(attempt)) {
            std::printf("failed %s\n", log.error());
            std::fflush(stdout);
            return 4;
        }
        std::printf("stored %d\n", i + 1);
        std::fflush(stdout);
    }
    return 0;
}
