// The A4 editor and the calibration dialog, driven as a user does, and the controller's
// Bendometer handlers with those dialogs.
#include "bendometer/fake_pitch_input.h"
#include "bendometer/pcm_signals.h"
#include "screen_harness.h"

#include "bendometer/bendometer.h"
#include "l10n/interface_language.h"
#include "presentation/palette.h"
#include "support/wait_task.h"
#include "ui/bendometer/accuracy_scale.h"
#include "ui/bendometer/bendometer_dialogs.h"
#include "ui/bendometer/bendometer_panel.h"
#include "ui/bendometer/fitted_label.h"
#include "ui/bendometer/panel_button.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/screen/surface.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

using namespace reedwise;
using namespace reedwise::test;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale english(QLocale::English, QLocale::UnitedStates);

template <typename D> D* openDialog() {
    for (int i = 0; i < 200; ++i) {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            return dialog;
        }
        QTest::qWait(10);
    }
    return nullptr;
}

// Runs the task to its end while the test drives the dialog in between.
template <typename T> struct Running {
    explicit Running(QCoro::Task<T> task)
        : runner(run(std::move(task), *this)) {}
    static QCoro::Task<void> run(QCoro::Task<T> task, Running& self) {
        self.value = co_await task;
        self.done = true;
    }
    bool done = false;
    T value{};
    QCoro::Task<void> runner;
};

// A meter on an input whose results the test sends.
struct FakeMeter {
    FakePitchInput* input = new FakePitchInput;
    Bendometer meter{std::unique_ptr<MicrophonePitchInput>(input)};
};

// Three results heard as C4 under A4 = 440, the middle one 261.1 Hz: A4 ≈ 439.1.
void playC(FakePitchInput& input) {
    for (double f : {261.0, 261.2, 261.1}) {
        input.send(f);
    }
}

} // namespace

class TestBendometerDialogs : public QObject {
    Q_OBJECT
private slots:
    void editorSavesOrRefuses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("saved");
        using V = std::optional<double>;
        QTest::newRow("comma") << "441,5" << V(441.5);
        QTest::newRow("point with blanks") << " 441.5 " << V(441.5);
        QTest::newRow("44") << "44" << V();
        QTest::newRow("4001") << "4001" << V();
        QTest::newRow("abc") << "abc" << V();
        QTest::newRow("empty") << "" << V();
        QTest::newRow("bare minus") << "-" << V();
        QTest::newRow("1e400") << "1e400" << V();
        QTest::newRow("nan") << "nan" << V();
        QTest::newRow("inf") << "inf" << V();
        QTest::newRow("full-width digits") << QStringLiteral("４４１") << V();
    }
    void editorSavesOrRefuses() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, saved);
        Running<std::optional<double>> run(showBendometerA4Editor(nullptr, russian, 440.0));
        auto* dialog = openDialog<A4EditorDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->field()->text(), QStringLiteral("440,00"));
        dialog->field()->setText(text);
        QVERIFY(dialog->messageLabel()->isHidden()); // checked only when saving
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        if (saved) {
            QTRY_VERIFY(run.done);
            QCOMPARE(run.value, saved);
            return;
        }
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->messageLabel()->isHidden());
        QCOMPARE(dialog->messageLabel()->text(),
                 QStringLiteral("Введите частоту от 45 до 4000 Гц"));
        // Cancel then gives no result.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(run.done);
        QCOMPARE(run.value, std::optional<double>());
    }

    void editorKeepsTheUnroundedValueAndAnswersKeys() {
        Running<std::optional<double>> enter(showBendometerA4Editor(nullptr, english, 439.1234));
        auto* dialog = openDialog<A4EditorDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("A4 reference frequency"));
        QCOMPARE(dialog->field()->text(), QStringLiteral("439.12"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QTRY_VERIFY(enter.done);
        QCOMPARE(enter.value, std::optional<double>(439.1234));

        Running<std::optional<double>> escape(showBendometerA4Editor(nullptr, russian, 440.0));
        dialog = openDialog<A4EditorDialog>();
        QVERIFY(dialog);
        dialog->field()->setText(QStringLiteral("450"));
        QTest::keyClick(dialog->field(), Qt::Key_Escape);
        QTRY_VERIFY(escape.done);
        QCOMPARE(escape.value, std::optional<double>());

        // Refused with the English message in English.
        Running<std::optional<double>> refused(showBendometerA4Editor(nullptr, english, 440.0));
        dialog = openDialog<A4EditorDialog>();
        QVERIFY(dialog);
        dialog->field()->setText(QStringLiteral("4001"));
        QTest::keyClick(dialog->field(), Qt::Key_Enter);
        QCOMPARE(dialog->messageLabel()->text(),
                 QStringLiteral("Enter a frequency from 45 to 4000 Hz"));
        dialog->reject();
        QTRY_VERIFY(refused.done);
    }

    // A refused entry grows the dialog to its whole message, at any text size, in either
    // language; nothing in it scrolls, and a title that fits its line keeps to one.
    void refusalShowsTheWholeMessage_data() {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("1.0 ru") << 1.0 << russian;
        QTest::newRow("1.0 en") << 1.0 << english;
        QTest::newRow("3.0 ru") << 3.0 << russian;
        QTest::newRow("3.0 en") << 3.0 << english;
    }
    void refusalShowsTheWholeMessage() {
        QFETCH(double, factor);
        QFETCH(QLocale, locale);
        // As the text zoom does: the application font, scaled.
        const QFont before = QApplication::font();
        QFont zoomed = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        zoomed.setPointSizeF(zoomed.pointSizeF() * factor);
        QApplication::setFont(zoomed);
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });

        Running<std::optional<double>> run(showBendometerA4Editor(nullptr, locale, 440.0));
        auto* dialog = openDialog<A4EditorDialog>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QSize shownBefore = dialog->size();
        dialog->field()->setText(QStringLiteral("44"));
        QTest::keyClick(dialog->field(), Qt::Key_Return);
        QLabel* message = dialog->messageLabel();
        QTRY_VERIFY(message->isVisible());
        QTRY_VERIFY(dialog->height() > shownBefore.height());

        QVERIFY(dialog->findChildren<QAbstractScrollArea*>().isEmpty());
        const QRect inDialog(message->mapTo(dialog, QPoint(0, 0)), message->size());
        QVERIFY2(dialog->rect().contains(inDialog), qPrintable(QStringLiteral("%1 in %2x%3")
                                                                   .arg(inDialog.bottom())
                                                                   .arg(dialog->width())
                                                                   .arg(dialog->height())));
        QVERIFY(message->height() >= message->heightForWidth(message->width()));
        QVERIFY(message->visibleRegion().boundingRect() == message->rect());
        for (QLabel* label : {dialog->titleLabel(), message}) {
            const QFontMetrics metrics(label->font());
            if (metrics.horizontalAdvance(label->text()) < label->width()) {
                QVERIFY2(label->height() < 2 * metrics.lineSpacing(), qPrintable(label->text()));
            }
        }
        QVERIFY2(dialog->titleLabel()->height() <
                         2 * dialog->titleLabel()->fontMetrics().lineSpacing() ||
                     factor > 1.0,
                 "the title wraps at the normal text size");
        dialog->reject();
        QTRY_VERIFY(run.done);
    }

    // The text zoom changed while the editor is open: the title follows, and the dialog still
    // shows its whole message.
    void zoomWhileOpenRefits() {
        const QFont before = QApplication::font();
        const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
        Running<std::optional<double>> run(showBendometerA4Editor(nullptr, russian, 440.0));
        auto* dialog = openDialog<A4EditorDialog>();
        QVERIFY(dialog);
        dialog->field()->setText(QStringLiteral("44"));
        dialog->save();
        QLabel* message = dialog->messageLabel();
        QTRY_VERIFY(message->isVisible());
        const int titleSize = dialog->titleLabel()->font().pixelSize();
        const int oneLine = message->height();

        QFont zoomed = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        zoomed.setPointSizeF(zoomed.pointSizeF() * 2);
        QApplication::setFont(zoomed);
        QTRY_COMPARE(dialog->titleLabel()->font().pixelSize(), 2 * titleSize);
        QTRY_VERIFY(message->height() > oneLine);
        QTRY_VERIFY(message->height() < 2 * message->fontMetrics().lineSpacing());
        QTRY_VERIFY(
            dialog->rect().contains(QRect(message->mapTo(dialog, QPoint(0, 0)), message->size())));
        dialog->reject();
        QTRY_VERIFY(run.done);
    }

    void calibrationClosesWithTheMeasuredA4() {
        FakeMeter fake;
        Bendometer& meter = fake.meter;
        waitTask(meter.start());
        Running<std::optional<double>> run(showBendometerCalibration(nullptr, russian, meter));
        auto* dialog = openDialog<CalibrationDialog>();
        QVERIFY(dialog);
        QVERIFY(meter.calibrating());
        QCOMPARE(dialog->textLabel()->text(),
                 QStringLiteral("Сыграйте и удерживайте ноту C (до) в любой октаве."));
        playC(*fake.input);
        QTRY_VERIFY(run.done);
        QVERIFY(run.value);
        QVERIFY(qAbs(*run.value - 439.1) < 0.1);
        QVERIFY(!meter.calibrating());
    }

    void calibrationTextFollowsTheMeterAndCancelEndsIt() {
        FakeMeter fake;
        fake.input->outcome = FakePitchInput::StartOutcome::failed;
        Bendometer& meter = fake.meter;
        Running<std::optional<double>> run(showBendometerCalibration(nullptr, english, meter));
        auto* dialog = openDialog<CalibrationDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->textLabel()->text(),
                 QStringLiteral("Play and hold a C note in any octave."));
        waitTask(meter.start()); // fails: the meter's error shows in the dialog
        QCOMPARE(dialog->textLabel()->text(),
                 QStringLiteral(
                     "Could not start the microphone. Check permissions and your input device."));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(run.done);
        QCOMPARE(run.value, std::optional<double>());
        QVERIFY(!meter.calibrating());
    }

    void calibrationNotOnTopStaysOpen() {
        FakeMeter fake;
        Bendometer& meter = fake.meter;
        waitTask(meter.start());
        Running<std::optional<double>> run(showBendometerCalibration(nullptr, russian, meter));
        auto* dialog = openDialog<CalibrationDialog>();
        QVERIFY(dialog);
        QDialog above(dialog);
        above.setModal(true);
        above.open();
        QTRY_COMPARE(QApplication::activeModalWidget(), &above);
        playC(*fake.input);
        QTRY_VERIFY(!meter.calibrating());
        QTest::qWait(50);
        QVERIFY(!run.done);
        above.reject();
        dialog->reject();
        QTRY_VERIFY(run.done);
        QCOMPARE(run.value, std::optional<double>());
    }

    void calibrationWhoseMeterIsDisposedCloses() {
        auto meter = std::make_unique<Bendometer>(std::make_unique<FakePitchInput>());
        Running<std::optional<double>> run(showBendometerCalibration(nullptr, russian, *meter));
        QVERIFY(openDialog<CalibrationDialog>());
        meter->dispose();
        QTRY_VERIFY(run.done);
        QCOMPARE(run.value, std::optional<double>());

        Running<std::optional<double>> again(showBendometerCalibration(nullptr, russian, *meter));
        auto* dialog = openDialog<CalibrationDialog>();
        QVERIFY(dialog);
        meter.reset(); // gone altogether
        QTRY_VERIFY(again.done);
        QCOMPARE(again.value, std::optional<double>());
    }

    void dialogGoneWithItsParentGivesNone() {
        auto* parent = new QWidget;
        Running<std::optional<double>> run(showBendometerA4Editor(parent, russian, 440.0));
        QVERIFY(openDialog<A4EditorDialog>());
        delete parent;
        QVERIFY(run.done);
        QCOMPARE(run.value, std::optional<double>());
    }

    // The controller's handlers, with dialogs that answer at once.
    void handlersApplyStoreOnceAndIgnoreEqualValues() {
        ScreenHarness harness;
        InterfaceLanguage language([] { return QStringList{QStringLiteral("ru")}; });
        ReedwiseScreenState state(harness.services(), language, nullptr, harness.parts());
        state.initState();
        QTRY_VERIFY(!state.loading());
        std::optional<double> answer = 439.1234;
        int calibrations = 0;
        ReedwiseScreenState::BendometerDialogs dialogs;
        dialogs.editA4 = [&](double current) -> QCoro::Task<std::optional<double>> {
            return [](double, std::optional<double> a) -> QCoro::Task<std::optional<double>> {
                co_return a;
            }(current, answer);
        };
        dialogs.calibrate = [&](Bendometer& meter) -> QCoro::Task<std::optional<double>> {
            ++calibrations;
            return
                [](Bendometer*) -> QCoro::Task<std::optional<double>> { co_return 441.5; }(&meter);
        };
        state.setBendometerDialogs(dialogs);

        waitTask(state.editBendometerA4());
        QCOMPARE(state.meter()->a4Frequency(), 439.1234);
        QCOMPARE(state.settings().bendometerA4Frequency(), 439.1234);
        QTRY_COMPARE(harness.store->landed.size(), 1);
        QVERIFY(harness.store->landed.last().contains(QStringLiteral("439.1234")));
        QCOMPARE(bendometerPanelInputOf(state).a4Frequency, 439.1234);

        // The same value again: nothing changes and nothing is stored.
        waitTask(state.editBendometerA4());
        answer.reset();
        waitTask(state.editBendometerA4());
        QTest::qWait(20);
        QCOMPARE(harness.store->writesStarted, 1);

        // Calibration starts the microphone even after a failed start left an error.
        harness.setUpRecorder = [](FakeMicrophoneRecorder& recorder) { recorder.failStart = true; };
        state.switchSection();
        QTRY_VERIFY(!state.meter()->error().isEmpty());
        QTRY_VERIFY(!state.microphoneSyncPending());
        harness.setUpRecorder = nullptr;
        if (harness.recorder) {
            harness.recorder->failStart = false;
        }
        waitTask(state.calibrateBendometer());
        QCOMPARE(calibrations, 1);
        QTRY_VERIFY(state.meter()->listening());
        QCOMPARE(state.meter()->a4Frequency(), 441.5);
        QTRY_COMPARE(harness.store->landed.size(), 2);

        // Out of range or after the screen went: refused quietly.
        state.applyBendometerA4(4001.0);
        QCOMPARE(state.meter()->a4Frequency(), 441.5);
        state.dispose();
        state.applyBendometerA4(450.0);
        QCOMPARE(state.settings().bendometerA4Frequency(), 441.5);
    }

    // A capture that ends by itself (the device went away) is started once more while the
    // section is open, so that a missing microphone shows its error line.
    void captureEndedByItselfShowsTheStartError() {
        ScreenHarness harness;
        InterfaceLanguage language([] { return QStringList{QStringLiteral("ru")}; });
        ReedwiseScreenState state(harness.services(), language, nullptr, harness.parts());
        state.initState();
        QTRY_VERIFY(!state.loading());
        state.switchSection();
        QTRY_VERIFY(state.meter()->listening());
        QVERIFY(harness.recorder);
        const int startsBefore = int(harness.recorderCalls().count(QStringLiteral("start")));
        harness.recorder->failStart = true;
        harness.setUpRecorder = [](FakeMicrophoneRecorder& r) { r.failStart = true; };
        harness.recorder->end();
        QTRY_COMPARE(bendometerPanelInputOf(state).error, Bendometer::startFailedMessage);
        QVERIFY(harness.recordersMade > 1 ||
                harness.recorderCalls().count(QStringLiteral("start")) > startsBefore);
        // The failed start is not repeated by itself.
        QTest::qWait(30);
        QVERIFY(!state.meter()->listening() && !state.meter()->busy());

        // Closing the section stops the microphone without a restart.
        harness.setUpRecorder = nullptr;
        state.switchSection();
        state.switchSection();
        QTRY_VERIFY(state.meter()->listening() || !state.meter()->error().isEmpty());
        state.switchSection();
        QTRY_VERIFY(!state.meter()->listening() && !state.meter()->busy());
        QTest::qWait(30);
        QVERIFY(!state.meter()->listening() && !state.meter()->busy());
    }

    // The whole screen: the panel in its band follows the meter's notifications, and its A4
    // button opens the editor over the screen and stores what is saved.
    void screenPanelFollowsTheMeterAndEditsA4() {
        ScreenHarness harness;
        InterfaceLanguage language([] { return QStringList{QStringLiteral("ru")}; });
        ReedwiseScreen screen(harness.services(), language, nullptr, harness.parts());
        screen.resize(600, 800);
        screen.show();
        QTRY_VERIFY(!screen.state().loading());
        screen.state().switchSection();
        auto* panel = screen.findChild<BendometerPanel*>();
        QVERIFY(panel);
        auto* band = qobject_cast<Surface*>(panel->parentWidget());
        QVERIFY(band);
        QCOMPARE(band->objectName(), QStringLiteral("bendometer-surface"));
        QCOMPARE(band->layout()->contentsMargins(), QMargins(8, 8, 8, 8));
        QTRY_VERIFY(screen.state().meter()->listening());
        QCOMPARE(panel->noteLabel()->text(), QStringLiteral("—"));

        // G4 (392 Hz) 30 cents flat, hole 3 blow of the C harp.
        const double flatG4 = 392.0 * std::pow(2.0, -30 / 1200.0);
        harness.recorder->send(toPcm(tone(flatG4, 24000, 3 * 2048, {{1, 0.4}, {2, 0.2}})));
        QTRY_COMPARE(panel->noteLabel()->text(), QStringLiteral("G4"));
        QCOMPARE(panel->statusLabel()->text(), QStringLiteral("Ниже"));
        const QString percent = panel->percentLabel()->text();
        QVERIFY2(percent.endsWith(QStringLiteral(" %")), qPrintable(percent));
        QVERIFY2(qAbs(percent.chopped(2).toDouble() + 1.72) < 0.05, qPrintable(percent));
        QVERIFY(panel->scale()->cents());

        // B3 lies below the lowest hole of the C harp: not on the diagram, in its colour.
        harness.recorder->send(toPcm(tone(246.94, 24000, 3 * 2048, {{1, 0.4}, {2, 0.2}})));
        QTRY_COMPARE(panel->noteLabel()->text(), QStringLiteral("B3"));
        QCOMPARE(panel->statusLabel()->text(), QStringLiteral("Ноты нет на схеме"));
        QCOMPARE(panel->statusLabel()->textColor(), QColor::fromRgba(palette::accuracyGreen));

        // Opened from the keyboard; after Save the focus is back on the button that opened it.
        screen.activateWindow();
        panel->a4Button()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(panel->a4Button(), Qt::Key_Space);
        auto* dialog = openDialog<A4EditorDialog>();
        QVERIFY(dialog);
        QVERIFY(screen.isAncestorOf(dialog->parentWidget()) || dialog->parentWidget() == &screen);
        dialog->field()->setText(QStringLiteral("442,5"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(panel->a4Button()->text(), QStringLiteral("A4 (ля) · 442,50 Гц"));
        QTRY_VERIFY(!harness.store->landed.isEmpty());
        QVERIFY(harness.store->landed.last().contains(QStringLiteral("442.5")));
        QTRY_COMPARE(QApplication::focusWidget(), panel->a4Button());
        QVERIFY(panel->a4Button()->showsFocusRing());

        // So after Cancel, and after the calibration dialog, closed by Cancel or by itself.
        QTest::keyClick(panel->a4Button(), Qt::Key_Space);
        dialog = openDialog<A4EditorDialog>();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), panel->a4Button());
        for (const bool measured : {false, true}) {
            QWidget* calibrate = panel->findChild<QWidget*>(QStringLiteral("calibrate-bendometer"));
            QVERIFY(calibrate);
            calibrate->setFocus(Qt::TabFocusReason);
            QTest::keyClick(calibrate, Qt::Key_Space);
            auto* calibration = openDialog<CalibrationDialog>();
            QVERIFY(calibration);
            if (measured) {
                // C4 played until the meter has heard it steadily enough.
                const QByteArray c4 = toPcm(tone(261.63, 24000, 2048, {{1, 0.4}, {2, 0.2}}));
                for (int i = 0; i < 200 && QApplication::activeModalWidget(); ++i) {
                    harness.recorder->send(c4);
                    QTest::qWait(10);
                }
            } else {
                QTest::mouseClick(calibration->cancelButton(), Qt::LeftButton);
            }
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QTRY_COMPARE(QApplication::focusWidget(), calibrate);
        }
    }
};

QTEST_MAIN(TestBendometerDialogs)
#include "test_bendometer_dialogs.moc"
