// Sharing and opening a setup file from the screen: the written file, the question, the tuning
// kept in the tunings folder, the selection after a restart, and the messages.
#include "screen_harness.h"

#include "l10n/interface_language.h"
#include "settings/setup_file.h"
#include "ui/screen/reedwise_screen.h"
#include "ui/screen/transient_message.h"
#include "ui/setup/setup_actions.h"
#include "ui/theme/poster_theme.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace reedwise;
using namespace reedwise::test;

namespace {

constexpr auto wait = 5000;

struct ScreenFixture {
    explicit ScreenFixture(ScreenHarness& harness)
        : language([] { return QStringList{QStringLiteral("ru")}; })
        , screen(harness.services(), language, nullptr, harness.parts()) {
        screen.resize(540, 720);
        screen.show();
        screen.activateWindow();
    }

    QString message() const { return screen.transientMessage()->accessibleName(); }

    InterfaceLanguage language;
    ReedwiseScreen screen;
};

QString example() {
    return qEnvironmentVariable("REEDWISE_SOURCE_DIR") +
           QStringLiteral("/examples/setups/a-harp-blues-half-valved.reedwise.json");
}

} // namespace

class TestSetupActions : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(loadPosterFonts()); }

    void shortcutSharesTheSelection() {
        ScreenHarness harness;
        ScreenFixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        f.screen.state().change(f.screen.state().settings().copyWith(
            {.keys = KeySelection(9, 2), .tuningIndex = 2, .slider = true}));
        QTemporaryDir dir;
        QString offered;
        f.screen.setupActions()->setSaveChooser(
            [&](QWidget*, const QString& title, const QString& suggested, const QString& filter) {
                offered = title + u'|' + QFileInfo(suggested).fileName() + u'|' + filter;
                return dir.filePath(QStringLiteral("mine"));
            });
        QVERIFY(QTest::qWaitForWindowActive(&f.screen));
        QTest::keyClick(&f.screen, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(offered, QStringLiteral("Поделиться настройкой|A-harp-position-2.reedwise.json|"
                                         "Настройка Reedwise (*.reedwise.json)"));
        const SetupFileResult read =
            readSetupPath(dir.filePath(QStringLiteral("mine.reedwise.json")), AppSettings());
        QVERIFY(!read.error);
        QCOMPARE(read.settings->keys(), KeySelection(9, 2));
        QCOMPARE(read.settings->tuning().id(), QStringLiteral("paddy"));
        QVERIFY(read.settings->slider());
        QTRY_COMPARE(f.message(), QStringLiteral("Настройка сохранена как mine.reedwise.json."));
        // The selection's own save ends before the screen goes.
        QTRY_VERIFY_WITH_TIMEOUT(harness.store->stored.value_or(QString()).contains("paddy"), wait);
    }

    // Opening asks first; yes keeps the tuning in the folder and makes the setup the selection,
    // which a restart finds again.
    void openingAsksThenAppliesAndKeepsTheTuning() {
        QTemporaryDir dir;
        ScreenHarness harness;
        harness.tuningFolder = dir.filePath(QStringLiteral("tunings"));
        {
            ScreenFixture f(harness);
            QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
            QStringList asked;
            bool answer = false;
            f.screen.setupActions()->setConfirm(
                [&](QWidget*, const QString& title, const QString& question) {
                    asked << title + u'|' + question;
                    return answer;
                });
            QVERIFY(!f.screen.setupActions()->openFrom(example()));
            QCOMPARE(asked, QStringList(QStringLiteral(
                                "Открыть настройку|Применить настройку из "
                                "a-harp-blues-half-valved.reedwise.json? В ней: Гармоника A · "
                                "Рихтер с полуклапанами · 2 позиция · E · Минорный блюз.")));
            QCOMPARE(f.screen.state().settings().tuningIndex(), 0);
            QVERIFY(!QDir(harness.tuningFolder).exists());

            answer = true;
            QVERIFY(f.screen.setupActions()->openFrom(example()));
            QCOMPARE(f.screen.state().settings().tuning().id(),
                     QStringLiteral("half-valved-richter"));
            QVERIFY(QFile::exists(harness.tuningFolder + "/half-valved-richter.json"));
            const QList<HarpCell> cells = f.screen.state().diagram().cells();
            QVERIFY(std::any_of(cells.begin(), cells.end(),
                                [](const HarpCell& c) { return c.valved; }));
            // Opening it again keeps one file.
            QVERIFY(f.screen.setupActions()->openFrom(example()));
            QCOMPARE(QDir(harness.tuningFolder).entryList(QDir::Files).size(), 1);
            // Both openings' saves land before the screen goes.
            QTRY_COMPARE_WITH_TIMEOUT(harness.store->landed.size(), 2, wait);
        }
        ScreenFixture again(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!again.screen.state().loading(), wait);
        QCOMPARE(again.screen.state().settings().tuning().id(),
                 QStringLiteral("half-valved-richter"));
        QCOMPARE(again.screen.state().settings().keys(), KeySelection(9, 2));
    }

    void aBadSetupIsTold() {
        QTemporaryDir dir;
        ScreenHarness harness;
        ScreenFixture f(harness);
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.state().loading(), wait);
        QFile bad(dir.filePath(QStringLiteral("bad.reedwise.json")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(R"({"kind": "reedwise-setup", "version": 1, "scale": "bluesy"})");
        bad.close();
        bool asked = false;
        f.screen.setupActions()->setConfirm([&](QWidget*, const QString&, const QString&) {
            asked = true;
            return true;
        });
        QVERIFY(!f.screen.setupActions()->openFrom(bad.fileName()));
        QVERIFY(!asked);
        QTRY_COMPARE(f.message(), QStringLiteral("Файл настройки bad.reedwise.json не применён: "
                                                 "scale: значение \"bluesy\" здесь недопустимо."));
    }
};

QTEST_MAIN(TestSetupActions)
#include "test_setup_actions.moc"
