// The user's text factor: its keys, its range, what it does to the size rules, and that it
// survives a restart of the window beside the window size.
#include "host/main_window.h"
#include "host/text_zoom.h"
#include "l10n/interface_language.h"
#include "ui/bendometer/bendometer_dialogs.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/diagram/diagram_panel.h"
#include "ui/kit/labelled_dropdown.h"
#include "ui/kit/toggle_chip.h"
#include "ui/screen/app_bar.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/screen/transient_message.h"
#include "ui/settings_sheet/settings_content.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>

using namespace reedwise;

namespace {

// Milliseconds. The ceiling for each polled condition: a passing run goes on as soon as the
// condition holds, and only a failing one spends the full ten seconds.
constexpr int wait = 10000;

// The height in pixels of the rows of region that hold ink; -1 when none does.
int inkHeight(const QRect& region, const std::function<bool(QPoint)>& ink) {
    // Row numbers in a picture start at 0, so -1 can stand for "no inked row yet".
    int first = -1;
    int last = -1;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            if (ink(QPoint(x, y))) {
                first = first < 0 ? y : first;
                last = y;
                // One inked pixel settles the row, so the scan goes straight on to the next one.
                break;
            }
        }
    }
    // Both ends count, and so do blank rows between them: ink in rows 4 to 13 gives 10, even if
    // the dot of an i stands apart from its stem.
    return first < 0 ? -1 : last - first + 1;
}

// Sums the differences of the three channels and ignores alpha. A grey 20 levels darker sums to
// exactly 60 and still passes for background, which keeps faint smoothing at the edges of letters
// out of the height.
bool far(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b)) >
           60;
}

// Ink: what differs clearly from the commonest colour of the region, its background.
int textHeight(const QImage& image, const QRect& region) {
    // Works only where the background covers more pixels than any single other colour. An empty
    // region leaves the count empty and ends as -1.
    QHash<QRgb, int> counts;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb background = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    return inkHeight(region, [&](QPoint p) { return far(image.pixel(p), background); });
}

// The inset cuts a strip off all four sides, for widgets whose own border would otherwise be
// measured as ink.
int textHeight(QWidget* widget, int inset = 0) {
    const QImage image = widget->grab().toImage();
    return textHeight(image, image.rect().adjusted(inset, inset, -inset, -inset));
}

// Ink: what the text adds, against the same dropdown drawn without it.
int dropdownTextHeight(LabelledDropdown* dropdown, bool label) {
    // A copy, because the dropdown belongs to the live window and must get its model back before
    // it is measured again.
    const DropdownModel shown = dropdown->model();
    const QImage with = dropdown->grab().toImage();
    DropdownModel bare = shown;
    if (label) {
        bare.label.clear();
    } else {
        // One empty string for each item keeps the list as long as the items, so the text is the
        // only thing taken away.
        bare.selectedLabels = QStringList(int(shown.items.size()), QString());
    }
    dropdown->setModel(bare);
    const QImage without = dropdown->grab().toImage();
    dropdown->setModel(shown);
    // Both pictures are read at the same points, so blanking the text must not make the dropdown
    // smaller.
    return inkHeight(with.rect(), [&](QPoint p) { return far(with.pixel(p), without.pixel(p)); });
}

// The real window, shown, once its screen has loaded the stored settings.
struct Shown {
    // A full window on the store that initTestCase redirects, so what one instance saves is what
    // the next one starts from.
    MainWindow window;

    Shown() { window.show(); }

    ReedwiseScreen* screen() const { return window.findChild<ReedwiseScreen*>(); }
    // The order matters: the screen is looked up before its state is read. The other accessors use
    // the screen and the panel without a check, so wait for this to be true before calling them.
    bool ready() const { return screen() && !screen()->state().loading() && panel(); }
    DiagramPanel* panel() const { return window.findChild<DiagramPanel*>(); }
    double cellHeight() const { return panel()->metrics().cellHeight; }
    int titlePixels() const { return screen()->appBar()->title()->font().pixelSize(); }
    double titlePoints() const { return screen()->appBar()->title()->font().pointSizeF(); }
    // A QFont is sized in pixels or in points, and the unit not in use reads -1. Taking whichever
    // is set lets two sizes be compared as a ratio, provided both windows set the same unit.
    double titleSize() const { return titlePixels() > 0 ? titlePixels() : titlePoints(); }
};

// The rendered text heights of every kind of text on the screen, by name.
std::map<QString, int> textHeights(Shown& shown) {
    // A menu or sheet that fails to open leaves its entries out instead of stopping here; the
    // caller notices by the number of entries.
    std::map<QString, int> heights;
    ReedwiseScreen* screen = shown.screen();
    auto* harpKey = screen->findChild<LabelledDropdown*>(QStringLiteral("harp-key"));
    heights["dropdown field"] = dropdownTextHeight(harpKey, false);
    heights["dropdown label"] = dropdownTextHeight(harpKey, true);

    harpKey->openMenu();
    QMenu* menu = harpKey->menu();
    if (menu) {
        // "D": not the selected item, so neither highlighted nor checked.
        const QImage image = menu->grab().toImage();
        // Inside the menu's frame, which runs down the item's ends.
        heights["menu item"] =
            textHeight(image, menu->actionGeometry(menu->actions().at(2)).adjusted(3, 0, -3, 0));
        menu->close();
    }

    screen->showSettings();
    auto* content = screen->findChild<SettingsContent*>();
    if (content && QTest::qWaitFor([content] { return content->title()->height() > 0; }, wait)) {
        heights["sheet title"] = textHeight(content->title());
        // Off by default: no check mark beside the text.
        heights["chip"] = textHeight(content->chip(DisplaySwitch::overbends), 3);
        // Waits until the sheet is really gone. This function runs twice on one window, and the
        // second run would otherwise find the old content by type.
        content->closeButton()->click();
        (void)QTest::qWaitFor([screen] { return !screen->findChild<SettingsContent*>(); }, wait);
    }

    A4EditorDialog dialog(screen, screen->state().language().locale(), 440.0);
    dialog.show();
    // Saving this value is what gives the message label its text; without a message there would be
    // no ink to measure.
    dialog.field()->setText(QStringLiteral("1"));
    dialog.save();
    // Lets pending layout and resize events run, so the labels are grabbed at their final size.
    QCoreApplication::processEvents();
    heights["dialog title"] = textHeight(dialog.titleLabel());
    heights["dialog message"] = textHeight(dialog.messageLabel());
    dialog.reject();

    screen->state().notify(QStringLiteral("Reedwise"));
    heights["transient message"] = textHeight(screen->transientMessage());
    return heights;
}

} // namespace

class TestTextZoom : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Runs before the other test functions. The default format and the path for that format
        // are both needed: together they send each plain QSettings() in the program to the
        // temporary directory and leave the user's own settings alone.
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
        // An INI file gives numbers back as text, so text that holds a number has to be accepted.
        QTest::newRow("text") << QVariant(QStringLiteral("1.75")) << 1.75;
        // Rounded to the nearest quarter: 2.1 is 8.4 quarters, which becomes 8 quarters, or 2.0.
        QTest::newRow("between steps") << QVariant(2.1) << 2.0;
        // Out of range means back to 1.0, not to the nearest limit: 3.5 does not become 3.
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
        // Declared outside the blocks because the window of the second block is compared with
        // sizes measured in the first.
        double cellAtOne = 0;
        double titleAtOne = 0;
        {
            // The block is the restart: its end destroys this window, and the next block builds a
            // new one from the stored values.
            Shown shown;
            QTRY_VERIFY_WITH_TIMEOUT(shown.ready(), wait);
            QCOMPARE(shown.window.textZoom().factor(), 1.0);
            cellAtOne = shown.cellHeight();
            titleAtOne = shown.titleSize();
            QVERIFY(cellAtOne > 0);

            // Ctrl+= and Ctrl++ grow, Ctrl+- shrinks, each by a quarter, never past 1 or 3.
            QTest::keyClick(&shown.window, Qt::Key_Minus, Qt::ControlModifier);
            // Already at the lower limit, so the key changes nothing.
            QCOMPARE(shown.window.textZoom().factor(), 1.0);
            // Five steps of a quarter take 1.0 to 2.25, and one step back gives 2.0. Quarters are
            // exact in binary, so no rounding error builds up.
            QTest::keyClick(&shown.window, Qt::Key_Equal, Qt::ControlModifier);
            QTest::keyClick(&shown.window, Qt::Key_Plus, Qt::ControlModifier);
            QTest::keyClick(&shown.window, Qt::Key_Equal, Qt::ControlModifier);
            QTest::keyClick(&shown.window, Qt::Key_Equal, Qt::ControlModifier);
            QTest::keyClick(&shown.window, Qt::Key_Equal, Qt::ControlModifier);
            QCOMPARE(shown.window.textZoom().factor(), 2.25);
            QTest::keyClick(&shown.window, Qt::Key_Minus, Qt::ControlModifier);
            QCOMPARE(shown.window.textZoom().factor(), 2.0);

            // Polled, because the diagram gets its new metrics only after later layout events.
            // Once it has them, the state and the title are compared directly.
            QTRY_COMPARE_WITH_TIMEOUT(shown.cellHeight(), 2 * cellAtOne, wait);
            QCOMPARE(shown.screen()->state().textScale(), 2.0);
            QCOMPARE(shown.titleSize(), 2 * titleAtOne);
        }
        QCOMPARE(QSettings().value(QLatin1String(TextZoom::settingsKey)).toDouble(), 2.0);
        {
            Shown shown;
            // Checked before ready(): the window has the stored factor from its construction,
            // without waiting for the screen to load.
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
        // An absent key would read as 0.0, so this also shows that the reset is stored as 1.0 and
        // not by removing the key.
        QCOMPARE(QSettings().value(QLatin1String(TextZoom::settingsKey)).toDouble(), 1.0);
    }

    // Every text grows with the factor: the dropdowns with their labels and menus, the chips,
    // the settings sheet, the dialogs and the transient message.
    void everyTextFollowsTheFactor() {
        // Relies on a stored factor of 1.0, which the test above leaves behind; Qt Test runs the
        // functions in the order they are declared.
        Shown shown;
        QTRY_VERIFY_WITH_TIMEOUT(shown.ready(), wait);
        const std::map<QString, int> atOne = textHeights(shown);
        shown.window.textZoom().setFactor(2.0);
        auto* harpKey = shown.screen()->findChild<LabelledDropdown*>(QStringLiteral("harp-key"));
        // The field is 76 wide at 1.0. Its width and then its height are awaited, so that the
        // second measurement does not catch a half-finished layout.
        QTRY_COMPARE_WITH_TIMEOUT(harpKey->width(), 2 * 76, wait);
        QTRY_COMPARE_WITH_TIMEOUT(harpKey->height(), harpKey->sizeHint().height(), wait);
        const std::map<QString, int> atTwo = textHeights(shown);
        // Put back for the next test, since the store outlives this window.
        shown.window.textZoom().setFactor(1.0);
        // Compared first, because at() below throws for a kind that was measured only once.
        QCOMPARE(atTwo.size(), atOne.size());
        QCOMPARE(int(atOne.size()), 8);
        for (const auto& [what, height] : atOne) {
            const double ratio = double(atTwo.at(what)) / height;
            qInfo("%s: %d px at 1.0, %d px at 2.0, ratio %.2f", qPrintable(what), height,
                  atTwo.at(what), ratio);
            // Guards the ratio: -1 or a few stray pixels would mean that no text was measured.
            QVERIFY2(height > 4, qPrintable(what));
            // Glyph heights snap to whole pixels, so an exact 2 cannot be asked for: 9 px may
            // become 17 or 19, which are ratios of 1.89 and 2.11.
            QVERIFY2(ratio >= 1.8 && ratio <= 2.2, qPrintable(what));
        }
    }

    // Another live writer holds the settings lock: a plain QSettings write would wait until the
    // lock is 30 s old; the zoom applies at once and its write gives up within the bound.
    void aHeldLockDoesNotStallTheZoom() {
        // A real process, because QLockFile breaks a lock whose owner is no longer running. It
        // sleeps well past the 30 seconds after which age alone makes a lock stale.
        QProcess holder;
        holder.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(holder.waitForStarted());
        const QString path = QSettings().fileName();
        // When this test runs alone, nothing has been saved yet and the directory does not exist.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile lock(path + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The layout QLockFile writes itself: process id, program name, host name. The id and the
        // name must fit the running process, or the lock counts as stale.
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
        // Far above the expected time, yet well below the 30 seconds of a blocked write, so a slow
        // machine does not fail it.
        QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
        // The write was given up: the factor in memory is now 2.5 while the store keeps its old
        // value.
        QCOMPARE(QSettings().value(QLatin1String(TextZoom::settingsKey)).toDouble(), before);

        // The holder is ended and its lock removed before the next change, so that this write can
        // go through.
        holder.kill();
        holder.waitForFinished();
        QFile::remove(lock.fileName());
        zoom.setFactor(1.0);
        QCOMPARE(QSettings().value(QLatin1String(TextZoom::settingsKey)).toDouble(), 1.0);
    }

private:
    // A member, so the directory outlives each test function and is deleted with the test object.
    QTemporaryDir m_config;
};

QTEST_MAIN(TestTextZoom)
#include "test_text_zoom.moc"
