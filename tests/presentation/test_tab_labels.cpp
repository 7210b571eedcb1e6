// Tab as the third label choice: the cells, the scale cards and the piano's accessible names
// follow it, and the tab is read in words.
#include "presentation/screen_model.h"
#include "presentation/tab_texts.h"
#include "settings/selection_music.h"

#include <QTest>

using namespace reedwise;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale russian(QLocale::Russian, QLocale::Russia);

struct Screen {
    AppSettings settings;
    SelectionMusic music;
    std::optional<HarpDiagram> diagram;
    ScreenModel model;

    Screen(const AppSettings& record, const QLocale& locale)
        : settings(record)
        , music(selectionMusic(record))
        , diagram(music.diagram) {
        ScreenSources sources{settings, music.tones, music.scaleNotes, diagram};
        sources.locale = locale;
        model = screenModel(sources);
    }

    HarpCell cell(const QString& id) const {
        for (const HarpCell& cell : diagram->cells()) {
            if (cell.id() == id) {
                return cell;
            }
        }
        qFatal("no cell %s", qPrintable(id));
    }
};

const AppSettings tabbed = AppSettings().copyWith({.slider = true, .tabLabels = true});

// Richter with a valve over the higher reed's slot of every hole.
HarpTuning halfValvedRichter() {
    const HarpTuning& richter = harpTunings().constFirst();
    ReedValves valves;
    for (int hole = 0; hole < richter.holes(); ++hole) {
        valves.blows.append(hole >= 6);
        valves.draws.append(hole < 6);
    }
    return HarpTuning(QStringLiteral("half-valved"), QStringLiteral("Half-valved"),
                      richter.blowReeds(), richter.drawReeds(), std::nullopt, valves,
                      {{QStringLiteral("en"), QStringLiteral("Half-valved")}});
}

} // namespace

class TestTabLabels : public QObject {
    Q_OBJECT
private slots:
    void spokenWords_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("russian");
        QTest::newRow("blow") << "3-blow-0"
                              << "4 blow"
                              << "4, выдох";
        QTest::newRow("draw") << "0-draw-0"
                              << "1 draw"
                              << "1, вдох";
        QTest::newRow("half step") << "3-drawBend-1"
                                   << "4 draw, half-step bend"
                                   << "4, вдох, бенд на полтона";
        QTest::newRow("whole step") << "2-drawBend-2"
                                    << "3 draw, whole-step bend"
                                    << "3, вдох, бенд на тон";
        QTest::newRow("step and a half") << "2-drawBend-3"
                                         << "3 draw, step-and-a-half bend"
                                         << "3, вдох, бенд на полтора тона";
        QTest::newRow("blow bend") << "9-blowBend-2"
                                   << "10 blow, whole-step bend"
                                   << "10, выдох, бенд на тон";
        QTest::newRow("overblow") << "5-overblow-0"
                                  << "6 overblow"
                                  << "6, оверблоу";
        QTest::newRow("overdraw") << "6-overdraw-0"
                                  << "7 overdraw"
                                  << "7, овердроу";
        QTest::newRow("slider") << "3-sliderDraw-0"
                                << "4 draw, slider pressed"
                                << "4, вдох, слайдер нажат";
    }

    void spokenWords() {
        QFETCH(QString, cell);
        QFETCH(QString, english);
        QFETCH(QString, russian);
        const Screen screen(tabbed, ::english);
        const HarpCell found = screen.cell(cell);
        QCOMPARE(spokenTab(::english, found), english);
        QCOMPARE(spokenTab(::russian, found), russian);
        // No tab punctuation is left for a reader to spell out.
        for (const QString& spoken : {english, russian}) {
            QVERIFY(!spoken.contains(u'\'') && !spoken.startsWith(u'-') && !spoken.contains(u'*'));
        }
    }

    void cellsShowAndSayTheTab() {
        const Screen screen(tabbed, english);
        const DiagramInput& diagram = screen.model.diagram;
        QCOMPARE(diagram.harpNoteLabel(screen.cell("2-drawBend-2")), QStringLiteral("-3''"));
        QCOMPARE(diagram.harpNoteLabel(screen.cell("3-blow-0")), QStringLiteral("4"));
        QCOMPARE(diagram.harpNoteLabel(screen.cell("3-sliderBlow-0")), QStringLiteral("4*"));
        QCOMPARE(diagram.accessibilityLabel(screen.cell("2-drawBend-2")),
                 QStringLiteral("3 draw, whole-step bend, A4, degree 6, Scale tone"));
        const Screen inRussian(tabbed, russian);
        QCOMPARE(inRussian.model.diagram.accessibilityLabel(inRussian.cell("2-drawBend-2")),
                 QStringLiteral("3, вдох, бенд на тон, A4, ступень 6, Нота лада"));
        // Without tab labels, names and their accessible labels are as before.
        const Screen plain(AppSettings(), english);
        QCOMPARE(plain.model.diagram.harpNoteLabel(plain.cell("2-drawBend-2")),
                 QStringLiteral("A"));
        QVERIFY(plain.model.diagram.accessibilityLabel(plain.cell("2-drawBend-2"))
                    .startsWith(QStringLiteral("3, Draw −1.0 tones, A4")));
    }

    void scaleCardsShowEachNotesTab() {
        const Screen screen(tabbed.copyWith({.slider = false}), english);
        QStringList labels;
        for (const ScaleCard& card : scaleCards(screen.model.scale)) {
            labels.append(card.label);
        }
        QCOMPARE(labels.join(u' '), QStringLiteral("1 -1 2 -2'' -2 -3'' -3 4"));
        QCOMPARE(scaleCards(screen.model.scale).constFirst().accessibleLabel,
                 QStringLiteral("C4, degree 1, Tonic · T, 1 blow"));
        // Second position on a G harp, blues: D is the tonic.
        const Screen blues(AppSettings().copyWith(
                               {.keys = KeySelection(7, 2), .scaleIndex = 2, .tabLabels = true}),
                           english);
        labels.clear();
        for (const ScaleCard& card : scaleCards(blues.model.scale)) {
            labels.append(card.label);
        }
        QCOMPARE(labels.join(u' '), QStringLiteral("-2 -3' 4 -4' -4 -5 6"));
    }

    // On the user's half-valved tuning a valved bend shows its v and is read as a valved bend,
    // on the cells, the scale cards and the piano; C minor blues takes Eb4 as 2'v.
    void valvedBendsShowTheirSign() {
        const AppSettings valved =
            AppSettings().copyWith({.tuningIndex = int(harpTunings().size()),
                                    .scaleIndex = 2,
                                    .customTunings = QList<HarpTuning>{halfValvedRichter()},
                                    .tabLabels = true});
        QCOMPARE(valved.tuning().id(), QStringLiteral("half-valved"));
        const Screen screen(valved, english);
        const DiagramInput& diagram = screen.model.diagram;
        QCOMPARE(diagram.harpNoteLabel(screen.cell("4-blowBend-1")), QStringLiteral("5'v"));
        QCOMPARE(diagram.harpNoteLabel(screen.cell("7-drawBend-1")), QStringLiteral("-8'v"));
        QCOMPARE(diagram.harpNoteLabel(screen.cell("2-drawBend-1")), QStringLiteral("-3'"));
        QCOMPARE(diagram.accessibilityLabel(screen.cell("4-blowBend-1")),
                 QStringLiteral("5 blow, valved bend, Eb5, degree ♭3, Scale tone"));
        const Screen inRussian(valved, russian);
        QCOMPARE(inRussian.model.diagram.accessibilityLabel(inRussian.cell("7-drawBend-1")),
                 QStringLiteral("8, вдох, клапанный бенд, Db6, вне лада"));
        QStringList labels;
        for (const ScaleCard& card : scaleCards(screen.model.scale)) {
            labels.append(card.label);
        }
        QCOMPARE(labels.join(u' '), QStringLiteral("1 2'v -2'' -2' -2 -3' 4"));
        QCOMPARE(pianoKeyLook(screen.model.piano, 63).accessibleLabel,
                 QStringLiteral("Eb4, 2 blow, valved bend"));
    }

    void pianoNamesTheTab() {
        const Screen screen(tabbed.copyWith({.slider = false}), english);
        QCOMPARE(pianoKeyLook(screen.model.piano, 69).accessibleLabel,
                 QStringLiteral("A4, 3 draw, whole-step bend"));
        QCOMPARE(pianoKeyLook(screen.model.piano, 67).accessibleLabel,
                 QStringLiteral("G4, 2 draw"));
        // A key the harp lacks keeps its name alone.
        QCOMPARE(pianoKeyLook(screen.model.piano, 59).accessibleLabel, QStringLiteral("B3"));
        const Screen plain(AppSettings(), english);
        QCOMPARE(pianoKeyLook(plain.model.piano, 69).accessibleLabel, QStringLiteral("A4"));
        QVERIFY(!(plain.model.piano == screen.model.piano));
    }
};

QTEST_APPLESS_MAIN(TestTabLabels)
#include "test_tab_labels.moc"
