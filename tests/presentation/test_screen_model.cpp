// The screen model: what a meter notification renews in place must be what a whole new build
// gives, and a reading lights the same note on the diagram, the piano and the scale cards.
#include "presentation/palette.h"
#include "presentation/screen_model.h"
#include "settings/selection_music.h"

#include <QTest>

#include <cmath>

using namespace reedwise;

namespace {

struct Screen {
    AppSettings settings;
    SelectionMusic music;
    std::optional<HarpDiagram> diagram;
    bool bendometerOpen = true;
    std::optional<MeterState> meter;

    explicit Screen(const AppSettings& record)
        : settings(record)
        , music(selectionMusic(record))
        , diagram(music.diagram) {}

    ScreenSources sources() const {
        ScreenSources sources{settings, music.tones, music.scaleNotes, diagram};
        sources.bendometerOpen = bendometerOpen;
        sources.meter = meter;
        sources.textScale = 1.5;
        sources.usableHeight = 700;
        sources.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        return sources;
    }
};

// A reading at this MIDI note, cents off it.
MeterState reading(int midi, double cents) {
    MeterState state;
    state.reading = DetectedPitch(440.0 * std::pow(2.0, (midi - 69 + cents / 100.0) / 12.0), 440.0);
    return state;
}

void compareModels(const ScreenModel& renewed, const ScreenModel& built) {
    QVERIFY(renewed.diagram == built.diagram);
    QVERIFY(renewed.scale == built.scale);
    QVERIFY(renewed.piano == built.piano);
    QVERIFY(renewed.bendometer == built.bendometer);
}

} // namespace

Q_DECLARE_METATYPE(std::optional<reedwise::MeterState>)

class TestScreenModel : public QObject {
    Q_OBJECT
private slots:
    void meterUpdateMatchesAWholeBuild_data() {
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<bool>("open");
        QTest::addColumn<std::optional<MeterState>>("before");
        QTest::addColumn<std::optional<MeterState>>("after");
        MeterState silent;
        MeterState failed;
        failed.error = QStringLiteral("failed");
        MeterState playing = reading(64, 3);
        playing.referencePlaying = true;
        const std::optional<MeterState> none;
        QTest::newRow("first reading")
            << false << true << std::optional(silent) << std::optional(reading(60, -12));
        QTest::newRow("another note")
            << false << true << std::optional(reading(60, -12)) << std::optional(reading(67, 4));
        QTest::newRow("off the diagram")
            << false << true << std::optional(reading(67, 4)) << std::optional(reading(20, 0));
        QTest::newRow("reading ends")
            << true << true << std::optional(reading(62, 30)) << std::optional(silent);
        QTest::newRow("error") << false << true << std::optional(reading(62, 30))
                               << std::optional(failed);
        QTest::newRow("reference playing")
            << true << true << std::optional(silent) << std::optional(playing);
        QTest::newRow("meter made") << false << true << none << std::optional(reading(72, 0));
        QTest::newRow("Bendometer closed")
            << false << false << std::optional(silent) << std::optional(reading(72, 0));
    }

    void meterUpdateMatchesAWholeBuild() {
        QFETCH(bool, numbers);
        QFETCH(bool, open);
        QFETCH(std::optional<MeterState>, before);
        QFETCH(std::optional<MeterState>, after);
        Screen screen(AppSettings({.keys = KeySelection(7, 2), .numbers = numbers}));
        screen.bendometerOpen = open;
        screen.meter = before;
        ScreenModel model = screenModel(screen.sources());
        screen.meter = after;
        updateMeter(model, screen.sources());
        compareModels(model, screenModel(screen.sources()));
    }

    void readingLightsOneNoteEverywhere() {
        Screen screen{AppSettings()};
        screen.meter = reading(64, -20); // E4 on a C harp, 20 cents flat
        const ScreenModel model = screenModel(screen.sources());
        const QColor flat = pitchAccuracyColor(-20.0);
        QCOMPARE(model.diagram.highlightMidi(), std::optional<int>(64));
        QCOMPARE(model.diagram.bendColor(), flat);
        QCOMPARE(model.piano.highlightedMidi, std::optional<int>(64));
        QCOMPARE(model.piano.highlightColor, flat);
        QCOMPARE(model.scale.highlightMidi, std::optional<int>(64));
        QCOMPARE(model.bendometer.noteName, QStringLiteral("E4"));
        QVERIFY(model.bendometer.noteOnDiagram);

        // Closed, the Bendometer lights nothing: the sounding note alone does.
        screen.bendometerOpen = false;
        const ScreenModel closed = screenModel(screen.sources());
        QCOMPARE(closed.diagram.highlightMidi(), std::nullopt);
        QCOMPARE(closed.piano.highlightColor, QColor::fromRgba(palette::brickRed));
    }
};

QTEST_GUILESS_MAIN(TestScreenModel)
#include "test_screen_model.moc"
