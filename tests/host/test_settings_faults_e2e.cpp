// The host window with the real preference store on a settings file that a killed or broken
// run left behind: damage that QSettings reads past, and a lock whose owner is gone.
#include "support/wait_task.h"

#include "host/main_window.h"
#include "platform/qt_settings_file.h"
#include "settings/app_settings.h"
#include "settings/preference_settings_store.h"
#include "shown_state.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/screen/reedwise_screen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace reedwise;
using reedwise::test::shownState;

namespace {

QString settingsPath() {
    return QSettings().fileName();
}

const AppSettings stored = AppSettings().copyWith(
    {.language = AppLanguage::en, .keys = KeySelection(9, 2), .bendometerA4Frequency = 442.0});

// The record's line exactly as QSettings writes it.
QByteArray recordLine() {
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("record.conf"));
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(PreferenceSettingsStore::settingsKey,
                          QString::fromStdString(stored.toJsonText()));
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("reedwise.settings.v1="))
            return line;
    return {};
}

void writeFile(const QByteArray& bytes) {
    for (const QString& copy : QtSettingsFile(settingsPath()).damagedCopies())
        QFile::remove(copy);
    QFile file(settingsPath());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

QString storedRecord() {
    return QSettings().value(PreferenceSettingsStore::settingsKey).toString();
}

} // namespace

class TestSettingsFaultsE2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void damagedLineBeforeTheRecord_data();
    void damagedLineBeforeTheRecord();
    void emptyStaleLockDoesNotStall();
};

void TestSettingsFaultsE2e::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs the X display that scripts/test.sh starts");
    QVERIFY(!recordLine().isEmpty());
}

void TestSettingsFaultsE2e::damagedLineBeforeTheRecord_data() {
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<bool>("setAside"); // whether it cost a value
    QTest::newRow("unterminated quote and escape") << QByteArray("x=\"unterminated \\") << true;
    QTest::newRow("unterminated quote") << QByteArray("x=\"open") << true;
}

void TestSettingsFaultsE2e::damagedLineBeforeTheRecord() {
    QFETCH(QByteArray, damage);
    QFETCH(bool, setAside);
    const QByteArray damaged =
        "[General]\n" + damage + '\n' + recordLine() + "\ndesktopWindowSize=500, 600\n";
    writeFile(damaged);

    auto window = std::make_unique<MainWindow>();
    ReedwiseScreenState* state = shownState(*window);
    QVERIFY(state);
    QSignalSpy messages(state, &ReedwiseScreenState::notified);
    QCOMPARE(state->settings().toJsonText(), stored.toJsonText());
    const QStringList copies = QtSettingsFile(settingsPath()).damagedCopies();
    QCOMPARE(copies.size(), setAside ? 1 : 0);
    if (setAside) {
        QFile aside(copies.first());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), damaged);
    }

    // A change saves without a failure, and quitting (the window-size save) keeps the record.
    const AppSettings changed = stored.copyWith({.numbers = true});
    test::waitTask(state->saveSettings(changed));
    QCOMPARE(messages.count(), 0);
    window->close();
    window.reset();
    QCOMPARE(storedRecord(), QString::fromStdString(changed.toJsonText()));
}

void TestSettingsFaultsE2e::emptyStaleLockDoesNotStall() {
    writeFile("[General]\n" + recordLine() + '\n');
    const QString lock = settingsPath() + QStringLiteral(".lock");
    // As left by a run killed while saving.
    QFile(lock).open(QIODevice::WriteOnly);

    auto window = std::make_unique<MainWindow>();
    ReedwiseScreenState* state = shownState(*window);
    QVERIFY(state);
    QCOMPARE(state->settings().toJsonText(), stored.toJsonText());
    QElapsedTimer timer;
    timer.start();
    test::waitTask(state->saveSettings(stored.copyWith({.slider = true})));
    qInfo("first save: %lld ms", timer.elapsed());
    QVERIFY(timer.elapsed() < 1000);

    QFile(lock).open(QIODevice::WriteOnly);
    timer.restart();
    window->close();
    window.reset();
    qInfo("quit: %lld ms", timer.elapsed());
    QVERIFY(timer.elapsed() < 1000);
    QVERIFY(!QFile::exists(lock));
    QCOMPARE(storedRecord(),
             QString::fromStdString(stored.copyWith({.slider = true}).toJsonText()));
}

int main(int argc, char* argv[]) {
    // A settings folder of this test's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationName(QStringLiteral("Reedwise"));
    QDir().mkpath(QFileInfo(QSettings().fileName()).path());
    TestSettingsFaultsE2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_settings_faults_e2e.moc"
