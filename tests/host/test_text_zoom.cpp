// The user's text factor: its keys, its range, what it does to the size rules, and that it
// survives a restart of the window beside the window size.
#include "host/main_window.h"
#include "host/text_zoom.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/diagram/diagram_panel.h"
#include "ui/screen/app_bar.h"
#include "ui/screen/reedwise_screen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace reedwise;

namespace {

constexpr int wait = 10000;

// The real window, shown, once its screen has loaded the stored settings.
struct Shown {
    MainWindow window;

    Shown() { window.show(); }

    ReedwiseScreen* screen() const { return window.findChild<ReedwiseScreen*>(); }
    bool ready() const { return screen() && !screen()->state().loading() && panel(); }
    DiagramPanel* panel() const { return window.findChild<DiagramPanel*>(); }
    double cellHeight() const { return panel()->metrics().cellHeight; }
    int titlePixels() const { return screen()->appBar()->title()->font().pixelSize(); }
    double titlePoints() const { return screen()->appBar()->title()->font().pointSizeF(); }
    double titleSize() const { return titlePixels() > 0 ? titlePixels() : titlePoints(); }
};

} // namespace

class TestTextZoom : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_config.isValid());
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
        QCoreApplication::setOrganizationName(QStringLiteral("Reedwise"));
        QCoreApplication::setApplicationName(QStringLiteral("Reedwise"));
    }

    void storedValue_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("factor");
        QTest::newRow("none") << QVariant() << 1.0;
        QTest::newRow("two") << QVariant(2.0) << 2.0;
        QTest::newRow("text") << QVariant(QStringLiteral("1.75")) << 1.75;
        QTest::newRow("between steps") << QVariant(2.1) << 2.0;
        QTest::newRow("above the range") << QVariant(3.5) << 1.0;
        QTest::newRow("below the range") << QVariant(0.5) << 1.0;
        QTest::newRow("not a number") << QVariant(QStringLiteral("big")) << 1.0;
        QTest::newRow("infinite") << QVariant(qInf()) << 1.0;
    }
    void storedValue() {
        QFETCH(QVariant, stored);
        QFETCH(double, factor);
        QCOMPARE(TextZoom::parse(stored), factor);
    }

    void doublesTheSizesAndSurvivesARestart() {
        double cellAtOne = 0;
        double titleAtOne = 0;
        {
            Shown shown;
            QTRY_VERIFY_WITH_TIMEOUT(shown.ready(), wait);
            QCOMPARE(shown.window.textZoom().factor(), 1.0);
            cellAtOne = shown.cellHeight();
            titleAtOne = shown.titleSize();
            QVERIFY(cellAtOne > 0);

            // Ctrl+= and Ctrl++ grow, Ctrl+- shrinks, each by a quarter, never past 1 or 3.
            QTest::keyClick(&shown.window, Qt::Key_Minus, Qt::ControlModifier);
            QCOMPARE(shown.window.textZoom().factor(), 1.0);
            QTest::keyClick(&shown.window, Qt::Key_Equal, Qt::ControlModifier);
            QTest::keyClick(&shown.window, Qt::Key_Plus, Qt::ControlModifier);
            QTest::keyClick(&shown.window, Qt::Key_Equal, Qt::ControlModifier);
            QTest::keyClick(&shown.window, Qt::Key_Equal, Qt::ControlModifier);
            QTest::keyClick(&shown.window, Qt::Key_Equal, Qt::ControlModifier);
            QCOMPARE(shown.window.textZoom().factor(), 2.25);
            QTest::keyClick(&shown.window, Qt::Key_Minus, Qt::ControlModifier);
            QCOMPARE(shown.window.textZoom().factor(), 2.0);

            QTRY_COMPARE_WITH_TIMEOUT(shown.cellHeight(), 2 * cellAtOne, wait);
            QCOMPARE(shown.screen()->state().textScale(), 2.0);
            QCOMPARE(shown.titleSize(), 2 * titleAtOne);
        }
        QCOMPARE(QSettings().value(QLatin1String(TextZoom::settingsKey)).toDouble(), 2.0);
        {
            Shown shown;
            QCOMPARE(shown.window.textZoom().factor(), 2.0);
            QTRY_VERIFY_WITH_TIMEOUT(shown.ready(), wait);
            QTRY_COMPARE_WITH_TIMEOUT(shown.cellHeight(), 2 * cellAtOne, wait);
            QCOMPARE(shown.titleSize(), 2 * titleAtOne);
            QTest::keyClick(&shown.window, Qt::Key_0, Qt::ControlModifier);
            QCOMPARE(shown.window.textZoom().factor(), 1.0);
            QTRY_COMPARE_WITH_TIMEOUT(shown.cellHeight(), cellAtOne, wait);
            // The window size is still saved beside it.
            shown.window.saveWindowSize();
            QVERIFY(QSettings().contains(QLatin1String(MainWindow::sizeKey)));
        }
        QCOMPARE(QSettings().value(QLatin1String(TextZoom::settingsKey)).toDouble(), 1.0);
    }

    // Another live writer holds the settings lock: a plain QSettings write would wait until the
    // lock is 30 s old; the zoom applies at once and its write gives up within the bound.
    void aHeldLockDoesNotStallTheZoom() {
        QProcess holder;
        holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(holder.waitForStarted());
        const QString path = QSettings().fileName();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile lock(path + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(holder.processId()) + "\nsleep\n" +
                   QSysInfo::machineHostName().toUtf8() + '\n');
        lock.close();

        QWidget window;
        TextZoom zoom(&window);
        const double before = QSettings().value(QLatin1String(TextZoom::settingsKey)).toDouble();
        QElapsedTimer timer;
        timer.start();
        zoom.setFactor(2.5);
        const qint64 elapsed = timer.elapsed();
        qInfo("zoom under a held lock: %lld ms", static_cast<long long>(elapsed));
        QCOMPARE(zoom.factor(), 2.5);
        QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
        QCOMPARE(QSettings().value(QLatin1String(TextZoom::settingsKey)).toDouble(), before);

        holder.kill();
        holder.waitForFinished();
        QFile::remove(lock.fileName());
        zoom.setFactor(1.0);
        QCOMPARE(QSettings().value(QLatin1String(TextZoom::settingsKey)).toDouble(), 1.0);
    }

private:
    QTemporaryDir m_config;
};

QTEST_MAIN(TestTextZoom)
#include "test_text_zoom.moc"
