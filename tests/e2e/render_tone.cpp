// Writes a harmonica tone made by the program's own tone rendering (the shipped recording
// re-pitched as a sustained loop), played `cents` away from the note:
//   reedwise_render_tone OUT.wav MIDI CENTS SECONDS
#include "bendometer/loopback_audio.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace reedwise::test;

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: reedwise_render_tone OUT.wav MIDI CENTS SECONDS\n");
        return 2;
    }
    bool okMidi = false, okCents = false, okSeconds = false;
    const int midi = args[2].toInt(&okMidi);
    const double cents = args[3].toDouble(&okCents);
    const double seconds = args[4].toDouble(&okSeconds);
    if (!okMidi || !okCents || !okSeconds || midi < 0 || midi > 127 || seconds <= 0 ||
        seconds > 60) {
        std::fprintf(stderr, "MIDI 0..127, CENTS a number, SECONDS 0..60\n");
        return 2;
    }
    QFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(LoopbackAudio::harmonica(midi, cents, seconds)) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
