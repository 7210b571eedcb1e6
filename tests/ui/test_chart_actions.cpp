// Print and export from the screen: shortcuts, the diagram's context menu, the written file
// and the message when writing fails.
#include "screen_harness.h"

#include "l10n/interface_language.h"
#include "ui/chart/chart_actions.h"
#include "ui/diagram/diagram_panel.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/screen/transient_message.h"
#include "ui/theme/poster_theme.h"

#include <QAccessible>
#include <QLibraryInfo>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace reedwise;
using namespace reedwise::test;

namespace {

// In milliseconds. It is an upper limit for loading, not a fixed delay: the waiting macros go on
// as soon as the condition holds.
constexpr auto wait = 5000;

// A visible screen in the given interface language. The screen is built from the harness's
// services and parts, so the tests declare the harness first and it is destroyed last.
struct ScreenFixture {
    explicit ScreenFixture(ScreenHarness& harness, QStringList preferred = {QStringLiteral("ru")})
        : language([preferred] { return preferred; })
        , screen(harness.services(), language, nullptr, harness.parts()) {
        screen.resize(540, 720);
        screen.show();
        // Shortcuts reach only the active window. Activation may take a moment, so the tests that
        // press keys also wait for it.
        screen.activateWindow();
    }

    // Must stay above the screen: members are initialised in the order of declaration, and the
    // screen's constructor receives this object. It is also destroyed after the screen.
    InterfaceLanguage language;
    ReedwiseScreen screen;
};

// A tool that fails gives empty text, which the callers' startsWith checks then reject. Those
// checks also require the chart's header to be the first text on the page.
QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// Drives printing and exporting as a user does, by shortcut and menu, with callbacks in place of
// the file and print dialogs, which would otherwise wait for a person. Each test lets the screen
// finish loading before it acts.
class TestChartActions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(loadPosterFonts()); }

    void shortcutExportsWhatTheScreenShows() {
        ScreenHarness harness;
        ScreenFixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        // A harp in second position is not the default, so the suggested name "reedwise-A-2.pdf"
        // and the header in the file show that the export takes the screen's current settings.
        f.screen.state().change(f.screen.state().settings().copyWith({.keys = KeySelection(9, 2)}));
        QTemporaryDir dir;
        QString offered;
        // Replaces the file dialog. It records what the user would be offered, reports the first
        // filter as chosen through the pointer and returns a path without an extension. With the
        // PDF filter chosen, "chart" has to become "chart.pdf".
        f.screen.chartActions()->setFileChooser([&](QWidget*, const QString& title,
                                                    const QString& suggested,
                                                    const QString& filters, QString* selected) {
            offered = title + u'|' + QFileInfo(suggested).fileName() + u'|' + filters;
            *selected = filters.split(QStringLiteral(";;")).at(0);
            return dir.filePath(QStringLiteral("chart")); // no extension: the filter's
        });
        QVERIFY(QTest::qWaitForWindowActive(&f.screen));
        QTest::keyClick(&f.screen, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(offered, QStringLiteral("Экспорт схемы|reedwise-A-2.pdf|Документ PDF (*.pdf);;"
                                         "Рисунок SVG (*.svg);;Рисунок PNG (*.png)"));
        const QString path = dir.filePath(QStringLiteral("chart.pdf"));
        QVERIFY(QFile::exists(path));
        QVERIFY(pdfText(path).startsWith(QStringLiteral("Гармоника A · Richter · 2 позиция · E")));
    }

    void printPaintsOnePageOfTheChart() {
        ScreenHarness harness;
        ScreenFixture f(harness, {QStringLiteral("en")});
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("printed.pdf"));
        bool shown = false;
        // Replaces the print dialog. It receives the prepared printer and the function that paints
        // the chart, and sends the page to a PDF whose text can be read back.
        f.screen.chartActions()->setPrintRunner(
            [&](QPrinter& printer, QWidget*, const std::function<void(QPrinter*)>& paint) {
                shown = true;
                // The page has to be landscape before the dialog would open. On a mismatch
                // QCOMPARE leaves just this lambda, so nothing is painted and the text check below
                // fails as well.
                QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
                // Format and file name must be set before paint() starts, because a QPrinter
                // cannot change them while it is printing.
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path);
                paint(&printer);
            });
        QVERIFY(QTest::qWaitForWindowActive(&f.screen));
        QTest::keyClick(&f.screen, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(shown);
        QVERIFY(pdfText(path).startsWith(QStringLiteral("C harp · Richter · Position 1 · C")));
    }

    void diagramMenuOffersBothByName() {
        ScreenHarness harness;
        ScreenFixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        auto* panel = f.screen.findChild<DiagramPanel*>();
        QVERIFY(panel);
        // Under this policy Qt builds the context menu from the widget's own actions in their
        // order, so the list read below is the menu's content.
        QCOMPARE(panel->contextMenuPolicy(), Qt::ActionsContextMenu);
        QStringList names;
        for (QAction* action : panel->actions()) {
            names.append(action->text());
        }
        // The setup file's two actions and the tuning editor's follow the chart's.
        QCOMPARE(names,
                 (QStringList{QStringLiteral("Печать схемы…"), QStringLiteral("Экспорт схемы…"),
                              QStringLiteral("Поделиться настройкой…"),
                              QStringLiteral("Открыть настройку…"),
                              QStringLiteral("Изменить строй…"), QStringLiteral("Новый строй…")}));
        // The Menu key opens it as a right click does; its items are named for a screen reader.
        bool opened = false;
        QStringList spoken;
        // Has to be queued before the event is sent. The menu runs its own event loop, so
        // sendEvent does not return until the menu closes; the timer fires inside that loop, reads
        // the items and closes it.
        QTimer::singleShot(0, [&] {
            // If no menu has popped up, opened stays false and the check after the event fails.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                opened = true;
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(menu);
                for (int i = 0; i < face->childCount(); ++i) {
                    spoken.append(face->child(i)->text(QAccessible::Name));
                }
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10),
                                panel->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(panel, &event);
        QVERIFY(opened);
        // The accessible items must match the actions in number, text and order.
        QCOMPARE(spoken, names);
    }

    // Whatever is wrong with the printing module, printing says so in the interface language,
    // prints nothing and leaves the rest working: an export right after it writes its file.
    void printWithoutItsModuleSaysSo_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("file"); // in a scratch folder, or an absolute path
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("said");
        const QString english = QStringLiteral(
            "Printing is not available: its part of Reedwise (%1) is missing or damaged. "
            "Reinstall Reedwise to print; exporting the chart still works.");
        // Empty content means that the test creates no file, so the module is missing.
        QTest::newRow("missing") << "en"
                                 << "reedwise_print.so" << QByteArray() << english;
        // The file exists but cannot be loaded as a library. This row also checks the message in
        // Russian.
        QTest::newRow("not a library, Russian")
            << "ru"
            << "reedwise_print.so" << QByteArray("not a library\n")
            << QStringLiteral("Печать недоступна: её часть Reedwise (%1) отсутствует или "
                              "повреждена. Чтобы печатать, переустановите Reedwise; экспорт "
                              "схемы по-прежнему работает.");
        // A loadable Qt plugin that is not ours.
        QTest::newRow("another plugin") << "en"
                                        << QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                               QStringLiteral("/imageformats/libqsvg.so")
                                        << QByteArray() << english;
    }

    void printWithoutItsModuleSaysSo() {
        QFETCH(QString, language);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, said);
        ScreenHarness harness;
        ScreenFixture f(harness, {language});
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        QTemporaryDir dir;
        // A bare name goes into the temporary folder, while the installed Qt plugin is used where
        // it is.
        const QString module = QFileInfo(file).isAbsolute() ? file : dir.filePath(file);
        // Skipped for the rows with empty content, so the installed plugin is not written to.
        if (!content.isEmpty()) {
            QFile out(module);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(content), content.size());
        }
        // The other plugin is there to be loaded.
        QVERIFY2(!QFileInfo(file).isAbsolute() || QFile::exists(module), qPrintable(module));
        ChartActions* actions = f.screen.chartActions();
        actions->setPrintModule(module);
        bool printed = false;
        // Does nothing but note that it was called, which must not happen when the module cannot
        // be used.
        actions->setPrintRunner(
            [&](QPrinter&, QWidget*, const std::function<void(QPrinter*)>&) { printed = true; });
        QVERIFY(QTest::qWaitForWindowActive(&f.screen));
        QTest::keyClick(&f.screen, Qt::Key_P, Qt::ControlModifier);
        // The message's accessible name is compared, so the test covers what a screen reader is
        // told, including the module's path in place of %1.
        QTRY_VERIFY(f.screen.transientMessage()->isVisible());
        QCOMPARE(f.screen.transientMessage()->accessibleName(), said.arg(module));
        QVERIFY(!printed);

        const QString path = dir.filePath(QStringLiteral("after.pdf"));
        // Exports to the given path without asking for a file, on the same screen where printing
        // has just been refused.
        QVERIFY(actions->exportTo(path, {}));
        QVERIFY(QFileInfo(path).size() > 0);
    }

    void failedExportSaysWhy() {
        ScreenHarness harness;
        ScreenFixture f(harness, {QStringLiteral("en")});
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        // On Linux no ordinary file can be created in /proc, not even by root, so the export fails
        // whichever user runs the test. A folder with its write permission removed would not stop
        // root.
        QVERIFY(!f.screen.chartActions()->exportTo(QStringLiteral("/proc/chart.png"), {}));
        QTRY_VERIFY(f.screen.transientMessage()->isVisible());
        QVERIFY2(f.screen.transientMessage()->accessibleName().startsWith(
                     QStringLiteral("Could not save the chart /proc/chart.png")),
                 qPrintable(f.screen.transientMessage()->accessibleName()));
        QVERIFY(!QFile::exists(QStringLiteral("/proc/chart.png")));
    }
};

// Gives this test program its own main() with the QApplication that the screen and its menu need.
QTEST_MAIN(TestChartActions)
#include "test_chart_actions.moc"
