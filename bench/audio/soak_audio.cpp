// A long run of the real sound path: the controller with the audio engine plays notes, holds
// and scales while the Bendometer listens, and prints the resident memory and the engine's
// underrun count each minute. Run under the test sound server (scripts/test-env.sh):
//   soak_audio [minutes]   (30 by default)
#include "l10n/interface_language.h"
#include "platform/audio_engine.h"
#include "platform/engine_audio_player.h"
#include "platform/engine_microphone_recorder.h"
#include "ui/controller/reedwise_screen_state.h"

#include "common/spin_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>

using namespace reedwise;
using reedwise::bench::spinUntil;

namespace {

// Gives the VmRSS figure of this process in kB, or -1 if the status file cannot be opened or has
// no such line. "VmRSS:   5120 kB" loses its six-character label and its padding, and the part
// before the space gives 5120.
long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, so such an argument runs for 1 minute.
    const int minutes = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    // A run shorter than 5 minutes takes its baseline at its last minute: with 3 minutes, only
    // minute 3 counts.
    const int warmUp = std::min(5, minutes);
    // Players and recorder share this one engine, so underruns() covers them all; the reference
    // held here keeps it readable after dispose().
    const auto engine = std::make_shared<AudioEngine>();
    PlatformServices services;
    services.createAudioPlayer = [engine] { return std::make_unique<EngineAudioPlayer>(engine); };
    services.createMicrophoneRecorder = [engine] {
        return std::make_unique<EngineMicrophoneRecorder>(engine);
    };
    InterfaceLanguage language([] { return QStringList{QStringLiteral("ru")}; });
    ReedwiseScreenState state(services, language, [](AppLanguage) {});
    state.initState();
    if (!spinUntil([&] { return !state.loading(); }, 5000)) {
        std::fprintf(stderr, "the controller did not load\n");
        return 1;
    }
    state.switchSection(); // the Bendometer listens throughout
    // The fixed seed repeats the same sequence of draws in each run.
    QRandomGenerator random(7);
    QElapsedTimer clock;
    clock.start();
    long first = -1;
    long lowest = 0;
    long highest = 0;
    int notes = 0;
    int holds = 0;
    int scales = 0;
    int minute = 0;
    std::printf("minute  rss_kB  underruns  notes  holds  scales\n");
    while (clock.elapsed() < qint64(minutes) * 60000) {
        // 0 to 5 is a short note, 6 to 8 a hold and 9 a scale: about 60, 30 and 10 percent of the
        // passes.
        const int roll = int(random.bounded(10));
        const Pitch pitch(int(random.bounded(55, 90)));
        if (roll < 6) {
            state.playNote(pitch);
            ++notes;
            // A condition that is never true makes this a plain wait, here of 80 to 699 ms.
            spinUntil([] { return false; }, int(random.bounded(80, 700)));
        } else if (roll < 9) {
            state.playNote(pitch);
            spinUntil([] { return false; }, 500);
            state.playNote(pitch, true); // the long press turns it into the loop
            spinUntil([] { return false; }, int(random.bounded(300, 2500)));
            state.stop();
            ++holds;
        } else {
            state.toggleScalePlayback(ScalePlaybackDirection::ascending);
            // An empty direction marks the end of the scale; without this wait the next pass would
            // play into it.
            spinUntil([&] { return !state.scaleDirection(); }, 20000);
            ++scales;
        }
        // Checked once per pass, so a line can come late, but the next one is still due at a whole
        // minute from the start.
        if (clock.elapsed() >= qint64(minute + 1) * 60000) {
            ++minute;
            const long rss = residentKb();
            // The first minutes fill the caches (48 tones each): flat means flat after them.
            if (minute == warmUp) {
                first = lowest = highest = rss;
            } else if (minute > warmUp) {
                lowest = std::min(lowest, rss);
                highest = std::max(highest, rss);
            }
            std::printf("%6d  %6ld  %9llu  %5d  %5d  %6d\n", minute, rss,
                        static_cast<unsigned long long>(engine->underruns()), notes, holds, scales);
            // Output to a pipe or file is block-buffered, so without this the lines would not show
            // up minute by minute.
            std::fflush(stdout);
        }
    }
    state.stop();
    state.dispose();
    spinUntil([] { return false; }, 300);
    // The spread is highest less lowest, whichever came first: 89800 and 90300 kB give 500,
    // whether memory grew or shrank.
    std::printf("rss from minute %d on: first %ld kB, lowest %ld kB, highest %ld kB, spread %ld "
                "kB; underruns %llu\n",
                warmUp, first, lowest, highest, highest - lowest,
                static_cast<unsigned long long>(engine->underruns()));
    return 0;
}
