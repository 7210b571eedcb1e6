// The Bendometer panel and its accuracy scale on the offscreen platform: what the player sees
// (texts, colours, pixels of the needle) and how the needle moves.
#include "presentation/palette.h"
#include "ui/bendometer/accuracy_scale.h"
#include "ui/bendometer/bendometer_panel.h"
#include "ui/bendometer/fitted_label.h"
#include "ui/bendometer/panel_button.h"
#include "ui/theme/poster_theme.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <utility>

using namespace reedwise;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale english(QLocale::English, QLocale::UnitedStates);

// A reading `cents` away from A4 under A4 = 440.
DetectedPitch readingAt(double cents, double reference = 440.0) {
    return DetectedPitch(reference * std::pow(2.0, cents / 1200.0), 440.0);
}

BendometerPanelInput inputWith(std::optional<double> cents, bool onDiagram = true) {
    BendometerPanelInput input;
    if (cents) {
        input.reading = readingAt(*cents);
        input.noteName = QStringLiteral("A4");
    }
    input.noteOnDiagram = onDiagram;
    return input;
}

// How many pixels of a widget's rendering have exactly this colour.
int pixelsOf(QWidget* widget, QColor color) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += QColor(image.pixel(x, y)) == color;
        }
    }
    return count;
}

// The columns of a rendered scale where its middle row shows the colour.
QList<int> columnsOf(AccuracyScale& scale, QColor color) {
    const QImage image = scale.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        if (QColor(image.pixel(x, 1)) == color) {
            columns.append(x);
        }
    }
    return columns;
}

// Every region the shown widget is asked to paint, painted again in turn onto one image: the
// picture the window holds after those repaints.
class PaintReplay : public QObject {
public:
    explicit PaintReplay(QWidget* widget)
        : m_widget(widget)
        , m_screen(widget->size(), QImage::Format_ARGB32_Premultiplied) {
        m_screen.fill(Qt::transparent);
        widget->render(&m_screen);
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            m_regions << static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
    const QImage& replayed() {
        m_widget->removeEventFilter(this);
        for (const QRegion& region : std::exchange(m_regions, {})) {
            QPainter painter(&m_screen);
            painter.setClipRegion(region);
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.fillRect(m_screen.rect(), Qt::transparent);
            painter.end();
            m_widget->render(&m_screen, region.boundingRect().topLeft(), region);
        }
        m_widget->installEventFilter(this);
        return m_screen;
    }
    // The whole widget painted afresh, out of the record.
    QImage fresh() {
        m_widget->removeEventFilter(this);
        QImage image(m_widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        m_widget->render(&image);
        m_widget->installEventFilter(this);
        return image;
    }

private:
    QWidget* m_widget;
    QImage m_screen;
    QList<QRegion> m_regions;
};

const QColor green = QColor::fromRgba(palette::accuracyGreen);
const QColor red = QColor::fromRgba(palette::brickRed);
const QColor blue = QColor::fromRgba(palette::accuracyBlue);
const QColor ink = QColor::fromRgba(palette::text);

} // namespace

class TestBendometerPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { loadPosterFonts(); }

    void colourAndStatusEdges_data() {
        QTest::addColumn<std::optional<double>>("cents");
        QTest::addColumn<bool>("onDiagram");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("color");
        using C = std::optional<double>;
        QTest::newRow("+5.0 green") << C(4.99999) << true << "A4"
                                    << "Точно" << green;
        QTest::newRow("+5.01 red") << C(5.01) << true << "A4"
                                   << "Выше" << red;
        QTest::newRow("-5.01 blue") << C(-5.01) << true << "A4"
                                    << "Ниже" << blue;
        QTest::newRow("none in ink") << C() << true << "—"
                                     << "" << ink;
        QTest::newRow("below the lowest hole, in its accuracy colour")
            << C(-20.0) << false << "A4"
            << "Ноты нет на схеме" << blue;
    }
    void colourAndStatusEdges() {
        QFETCH(std::optional<double>, cents);
        QFETCH(bool, onDiagram);
        QFETCH(QString, note);
        QFETCH(QString, status);
        QFETCH(QColor, color);
        BendometerPanel panel(inputWith(cents, onDiagram), {});
        panel.resize(600, panel.heightForWidth(600));
        panel.show();
        QCOMPARE(panel.noteLabel()->text(), note);
        QCOMPARE(panel.statusLabel()->text(), status);
        QCOMPARE(panel.noteLabel()->textColor(), color);
        QCOMPARE(panel.percentLabel()->textColor(), color);
        // The note is painted in that colour.
        QVERIFY(pixelsOf(panel.noteLabel(), color) > 20);
        // What a screen reader reads.
        QAccessibleInterface* noteNode = QAccessible::queryAccessibleInterface(panel.noteLabel());
        QCOMPARE(noteNode->text(QAccessible::Name), note);
        QCOMPARE(
            QAccessible::queryAccessibleInterface(panel.statusLabel())->text(QAccessible::Name),
            status);
    }

    void referencePlayingShowsNoReading() {
        BendometerPanelInput input;
        input.referencePlaying = true;
        BendometerPanel panel(input, {});
        QCOMPARE(panel.noteLabel()->text(), QStringLiteral("—"));
        QCOMPARE(panel.percentLabel()->text(), QStringLiteral("— %"));
        QCOMPARE(panel.statusLabel()->text(), QStringLiteral("Эталон звучит"));
        QCOMPARE(panel.detailLabel()->text(), QString());
    }

    // A screen reader reads the needle from the scale's value: the deviation in percent, the
    // number the panel shows, between the scale's ends; none without a live reading.
    void scaleReadsAsAValue_data() {
        QTest::addColumn<std::optional<double>>("cents");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("none") << std::optional<double>() << QVariant();
        QTest::newRow("sharp") << std::optional<double>(7.8) << QVariant(0.45);
        QTest::newRow("flat") << std::optional<double>(-7.8) << QVariant(-0.45);
        QTest::newRow("near the right end") << std::optional<double>(49.5) << QVariant(2.90);
    }
    void scaleReadsAsAValue() {
        QFETCH(std::optional<double>, cents);
        QFETCH(QVariant, value);
        BendometerPanel panel(inputWith(cents), {});
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(panel.scale());
        QVERIFY(node);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Шкала точности"));
        QVERIFY(node->state().readOnly);
        QAccessibleValueInterface* reading = node->valueInterface();
        QVERIFY(reading);
        QCOMPARE(reading->minimumValue().toDouble(), -2.85);
        QCOMPARE(reading->maximumValue().toDouble(), 2.93);
        QCOMPARE(reading->currentValue().isValid(), value.isValid());
        if (value.isValid()) {
            QCOMPARE(reading->currentValue().toDouble(), value.toDouble());
            QCOMPARE(node->text(QAccessible::Value), panel.percentLabel()->text());
        }
    }

    void labelsButtonsAndErrorPerLanguage() {
        BendometerPanelInput input = inputWith(-30.0);
        input.a4Frequency = 442;
        // The meter's message is its source text; the panel shows it translated.
        input.error =
            QStringLiteral("Could not capture microphone audio. Try turning it on again.");
        BendometerPanel panel(input, {});
        QCOMPARE(panel.a4Button()->text(), QStringLiteral("A4 (ля) · 442,00 Гц"));
        QCOMPARE(panel.calibrateButton()->text(), QStringLiteral("Калибровка"));
        QCOMPARE(panel.findChild<FittedLabel*>(QStringLiteral("accuracy-scale-minus"))->text(),
                 QStringLiteral("\u221250"));
        QCOMPARE(panel.findChild<FittedLabel*>(QStringLiteral("accuracy-scale-plus"))->text(),
                 QStringLiteral("+50 ц"));
        QCOMPARE(panel.percentLabel()->text(), QStringLiteral("-1.72 %"));
        QCOMPARE(
            panel.errorLabel()->text(),
            QStringLiteral("Не удалось получить звук с микрофона. Попробуйте включить его снова."));
        QVERIFY(!panel.errorLabel()->isHidden());
        const int withError = panel.heightForWidth(600);

        input.locale = english;
        panel.setInput(input);
        QCOMPARE(panel.a4Button()->text(), QStringLiteral("A4 · 442.00 Hz"));
        QCOMPARE(panel.calibrateButton()->text(), QStringLiteral("Calibration"));
        QCOMPARE(panel.findChild<FittedLabel*>(QStringLiteral("accuracy-scale-plus"))->text(),
                 QStringLiteral("+50 ct"));
        QCOMPARE(panel.errorLabel()->text(),
                 QStringLiteral("Could not capture microphone audio. Try turning it on again."));
        QCOMPARE(panel.statusLabel()->text(), QStringLiteral("Flat"));

        input.error.clear();
        panel.setInput(input);
        QVERIFY(panel.errorLabel()->isHidden());
        QVERIFY(panel.heightForWidth(600) < withError);
    }

    void heightsGrowWithTheClampedTextScale() {
        BendometerPanelInput input = inputWith(0.0);
        BendometerPanel panel(input, {});
        const int normal = panel.heightForWidth(600);
        input.textScale = 0.5; // clamped up to 1
        panel.setInput(input);
        QCOMPARE(panel.heightForWidth(600), normal);
        input.textScale = 2;
        panel.setInput(input);
        const int doubled = panel.heightForWidth(600);
        QVERIFY(doubled > normal + 80);
        input.textScale = 3;
        panel.setInput(input);
        const int triple = panel.heightForWidth(600);
        input.textScale = 7; // clamped down to 3
        panel.setInput(input);
        QCOMPARE(panel.heightForWidth(600), triple);
        panel.resize(600, triple);
        QCOMPARE(panel.noteLabel()->height(), 92 * 3);
    }

    void longNoteAndDeviationShrinkToFit() {
        BendometerPanelInput input = inputWith(-30.0, false);
        BendometerPanel panel(input, {});
        panel.resize(300, panel.heightForWidth(300));
        panel.show();
        QVERIFY(panel.noteLabel()->fitScale() <= 1.0);
        // The status word ends inside the panel however narrow it is.
        QVERIFY(panel.statusLabel()->geometry().right() <= panel.width());
        QVERIFY(panel.percentLabel()->fitScale() < 1.0 || panel.statusLabel()->fitScale() < 1.0 ||
                panel.statusLabel()->geometry().right() <= panel.width());
        // Narrow: the buttons stack instead of overlapping.
        QVERIFY(!panel.a4Button()->geometry().intersects(panel.calibrateButton()->geometry()));
    }

    void buttonsRunTheirActionsByMouseSpaceAndEnter() {
        int edits = 0, calibrations = 0;
        BendometerPanelActions actions;
        actions.editA4 = [&] { ++edits; };
        actions.calibrate = [&] { ++calibrations; };
        BendometerPanel panel(inputWith(std::nullopt), actions);
        panel.resize(600, panel.heightForWidth(600));
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QTest::mouseClick(panel.a4Button(), Qt::LeftButton);
        QCOMPARE(edits, 1);
        panel.calibrateButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(panel.calibrateButton(), Qt::Key_Space);
        QCOMPARE(calibrations, 1);
        QTest::keyClick(panel.calibrateButton(), Qt::Key_Return);
        QCOMPARE(calibrations, 2);
        // Keyboard focus shows the ring in the theme's dark colour.
        QVERIFY(pixelsOf(panel.calibrateButton(), QColor::fromRgba(palette::ink)) > 20);
    }

    // The needle: first shown at once, then slides and fades with the animation classes.
    void firstNeedleStandsAtOnce() {
        AccuracyScale scale;
        scale.resize(204, AccuracyScale::scaleHeight);
        QVERIFY(!scale.needleDrawn());
        QVERIFY(columnsOf(scale, green).isEmpty());
        scale.setReading(0.0, green);
        QCOMPARE(scale.needleOpacity(), 1.0);
        QCOMPARE(scale.needlePosition(), 0.5);
        QCOMPARE(scale.slideAnimation().state(), QAbstractAnimation::Stopped);
        // (W − 4) × p = 100: the needle covers columns 100..103.
        QCOMPARE(columnsOf(scale, green), (QList<int>{100, 101, 102, 103}));
    }

    void needleStaysFadesAndSlidesFromThere() {
        AccuracyScale scale;
        scale.resize(204, AccuracyScale::scaleHeight);
        scale.show();
        scale.setReading(-30.0, blue);
        const double place = AccuracyScale::positionOf(-30.0);
        QCOMPARE(scale.needlePosition(), place);

        // The reading vanishes: the needle stays put and fades out over 360 ms.
        scale.setReading(std::nullopt, ink);
        QVERIFY(scale.lastReading());
        QCOMPARE(scale.lastReading()->cents, -30.0);
        QCOMPARE(scale.lastReading()->color, blue);
        QCOMPARE(scale.fadeAnimation().state(), QAbstractAnimation::Running);
        QCOMPARE(scale.fadeAnimation().duration(), AccuracyScale::fadeOutMs);
        QCOMPARE(scale.fadeAnimation().endValue().toDouble(), 0.0);
        QTRY_VERIFY(scale.needleOpacity() < 1.0 && scale.needleOpacity() > 0.0);
        QCOMPARE(scale.needlePosition(), place);
        QTRY_COMPARE_WITH_TIMEOUT(scale.needleOpacity(), 0.0, 2000);
        QCOMPARE(scale.needlePosition(), place);
        QVERIFY(!scale.needleDrawn());
        QVERIFY(columnsOf(scale, blue).isEmpty());

        // A new reading slides from there over 140 ms (ease-out) and fades in over 70 ms.
        scale.setReading(10.0, red);
        const double target = AccuracyScale::positionOf(10.0);
        QCOMPARE(scale.slideAnimation().state(), QAbstractAnimation::Running);
        QCOMPARE(scale.slideAnimation().duration(), AccuracyScale::slideMs);
        QCOMPARE(scale.slideAnimation().startValue().toDouble(), place);
        QCOMPARE(scale.slideAnimation().easingCurve().type(), QEasingCurve::BezierSpline);
        QVERIFY(scale.slideAnimation().easingCurve().valueForProgress(0.5) > 0.5); // ease-out
        QCOMPARE(scale.fadeAnimation().duration(), AccuracyScale::fadeInMs);
        QCOMPARE(scale.targetPosition(), target);
        QTRY_VERIFY(scale.needlePosition() > place && scale.needlePosition() < target);
        QTRY_COMPARE_WITH_TIMEOUT(scale.needlePosition(), target, 2000);
        QTRY_COMPARE_WITH_TIMEOUT(scale.needleOpacity(), 1.0, 2000);
        const int left = int(std::lround((204 - 4) * target));
        QCOMPARE(columnsOf(scale, red), (QList<int>{left, left + 1, left + 2, left + 3}));
    }

    // The scale repaints only around the needle as it changes colour, slides and fades: what
    // the window shows then is what the whole scale painted afresh shows.
    void needleRepaintsLeaveTheFreshPaint() {
        QWidget window;
        auto* scale = new AccuracyScale(&window);
        // A width the needle's travel does not divide: its edges fall between pixels.
        scale->setGeometry(0, 0, 203, AccuracyScale::scaleHeight);
        window.resize(203, AccuracyScale::scaleHeight);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        PaintReplay replay(scale);
        const auto settled = [&] {
            return scale->slideAnimation().state() == QAbstractAnimation::Stopped &&
                   scale->fadeAnimation().state() == QAbstractAnimation::Stopped;
        };
        const QList<std::pair<std::optional<double>, QColor>> readings = {
            {-3.0, green},  {-3.0, red},         {17.3, red}, {17.3, blue},
            {-41.6, green}, {std::nullopt, ink}, {8.2, blue}};
        for (const auto& [cents, color] : readings) {
            scale->setReading(cents, color);
            QTRY_VERIFY_WITH_TIMEOUT(settled(), 2000);
            QCoreApplication::processEvents();
            QCOMPARE(replay.replayed(), replay.fresh());
        }
    }

    void sameReadingAgainDoesNotRestartTheSlide() {
        AccuracyScale scale;
        scale.resize(204, AccuracyScale::scaleHeight);
        scale.setReading(0.0, green);
        scale.setReading(20.0, red);
        QCOMPARE(scale.slideAnimation().state(), QAbstractAnimation::Running);
        const int startedAt = scale.slideAnimation().currentTime();
        scale.setReading(20.0, red);
        QVERIFY(scale.slideAnimation().currentTime() >= startedAt);
        QCOMPARE(scale.slideAnimation().startValue().toDouble(), 0.5);
        // Values beyond the scale stop at its ends.
        QCOMPARE(AccuracyScale::positionOf(-80), 0.0);
        QCOMPARE(AccuracyScale::positionOf(95), 1.0);
    }
};

QTEST_MAIN(TestBendometerPanel)
#include "test_bendometer_panel.moc"
