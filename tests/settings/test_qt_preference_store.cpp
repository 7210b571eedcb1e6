/*
 * Tests the QSettings-backed store on real files. Where the default location or a restart matters,
 * the program runs itself again as a child process: main sees a command argument, saves or loads
 * through the normal services, and reports through its exit code and standard output. The other
 * tests work inside this process on explicit paths in temporary directories. Because Qt caches
 * parsed settings files per path, damaged files have to be complete on disk before anything opens
 * them.
 */
#include "l10n/app_strings.h"
#include "music/errors.h"
#include "platform/qt_preference_store.h"
#include "platform/qt_settings_file.h"
#include "services/platform_services.h"
#include "settings/preference_settings_store.h"
#include "support/wait_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace reedwise;
using reedwise::test::waitTask;

namespace {

const char* const saveCommand = "--save-settings";
const char* const loadCommand = "--load-settings";
// Differs from 0 for success and from the -1 that runChild gives when the child crashed or hung,
// so a test can tell a reported load failure from a broken run.
constexpr int loadFailedExit = 3;

// Uses the constructor without a path, so the file location follows from the application names set
// in main and from the environment given to the child.
PlatformServices qtServices() {
    PlatformServices services;
    services.createPreferenceStore = [] { return std::make_unique<QtPreferenceStore>(); };
    return services;
}

// Child side: store each record given as JSON text, in order, as the application would.
int saveInChild(const QStringList& texts) {
    PreferenceSettingsStore store(qtServices());
    for (const QString& text : texts) {
        // Each save is finished before the next begins. An error is not caught here: it ends the
        // child abnormally, which the parent sees as exit code -1.
        waitTask(store.save(AppSettings::fromJsonText(text.toStdString())));
    }
    return 0;
}

// Child side: print the loaded record, or the failure.
int loadInChild() {
    PreferenceSettingsStore store(qtServices());
    try {
        const AppSettings settings = waitTask(store.load());
        // Nothing else may go to standard output, not even a line break, because the parent
        // compares the whole output with the expected text.
        std::fputs(settings.toJsonText().c_str(), stdout);
        return 0;
    } catch (const ReedwiseError& error) {
        std::fputs(error.message().toUtf8().constData(), stdout);
        return loadFailedExit;
    }
}

// The defaults stand for a child that gave no usable result, and match no exit code the tests
// expect.
struct ChildResult {
    int exitCode = -1;
    QString output;
};

// Runs this program again as a fresh process whose configuration lives in configHome.
ChildResult runChild(const QString& configHome, const QStringList& arguments) {
    // A fresh process starts with an empty QSettings cache, so what it loads must have reached the
    // disk.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QSettings on Unix looks in XDG_CONFIG_HOME and falls back to a directory under HOME. Setting
    // both keeps the tests away from the real settings of whoever runs them.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    environment.insert(QStringLiteral("HOME"), configHome);
    child.setProcessEnvironment(environment);
    // Error output goes straight to the test log, which keeps warnings out of the text that is
    // compared.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // A timeout after 60 seconds, a failed start and a crash all give the default result. The
    // QProcess destructor kills a child that is still running.
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit) {
        return {};
    }
    return {child.exitCode(), QString::fromUtf8(child.readAllStandardOutput())};
}

QString textOf(const AppSettings& settings) {
    return QString::fromStdString(settings.toJsonText());
}

} // namespace

class TestQtPreferenceStore : public QObject {
    Q_OBJECT
private slots:
    void selectionSurvivesARestart() {
        QTemporaryDir configHome;
        QVERIFY(configHome.isValid());
        // Two records go through one child, so the test also shows that the later save replaces
        // the earlier one.
        const AppSettings first = AppSettings().copyWith({.keys = KeySelection(4, 1)});
        const AppSettings last = AppSettings().copyWith({.language = AppLanguage::en,
                                                         .keys = KeySelection(9, 2),
                                                         .scaleIndex = 5,
                                                         .harpRegister = HarpRegister::low,
                                                         .numbers = true,
                                                         .bendometerA4Frequency = 442.5});

        const ChildResult saved =
            runChild(configHome.path(), {saveCommand, textOf(first), textOf(last)});
        QCOMPARE(saved.exitCode, 0);
        // The directory comes from the organization name and the file from the application name,
        // both set in main. Changing either would move users' settings and break this check.
        QVERIFY(QFile::exists(configHome.filePath(QStringLiteral("Reedwise/Reedwise.conf"))));

        const ChildResult loaded = runChild(configHome.path(), {loadCommand});
        QCOMPARE(loaded.exitCode, 0);
        QCOMPARE(loaded.output, textOf(last));
    }

    void freshStartLoadsTheDefaults() {
        QTemporaryDir configHome;
        const ChildResult loaded = runChild(configHome.path(), {loadCommand});
        QCOMPARE(loaded.exitCode, 0);
        QCOMPARE(loaded.output, textOf(AppSettings()));
    }

    // Tests run as root, so permission bits cannot make the file unreadable; a directory can.
    void loadFailsWhenTheSettingsFileCannotBeRead() {
        QTemporaryDir configHome;
        // Creates Reedwise.conf itself as a directory.
        QVERIFY(QDir(configHome.path()).mkpath(QStringLiteral("Reedwise/Reedwise.conf")));
        const ChildResult loaded = runChild(configHome.path(), {loadCommand});
        QCOMPARE(loaded.exitCode, loadFailedExit);
        // The child prints the error's source text without translating it, hence the English
        // wording here.
        QCOMPARE(loaded.output, QStringLiteral("The settings store is unavailable"));
    }

    void saveFailsWhenTheFileCannotBeWritten() {
        QTemporaryDir dir;
        // No directory can be made beneath a regular file, whatever the user's rights, so this
        // save fails for root too.
        QFile blocker(dir.filePath(QStringLiteral("not-a-directory")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The file would have to live inside a regular file.
        PreferenceSettingsStore store(
            std::make_unique<QtPreferenceStore>(blocker.fileName() + QStringLiteral("/s.conf")));
        try {
            waitTask(store.save(AppSettings()));
            QFAIL("the save reported success");
        } catch (const ReedwiseError& error) {
            QCOMPARE(uiText(QLocale(QLocale::Russian, QLocale::Russia), error.message()),
                     QStringLiteral("Не удалось сохранить настройки"));
        }
    }

    void aDamagedFileIsSetAsideAndSavingWorksAgain() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.conf"));
        // The section header lacks its closing bracket.
        const QByteArray damaged = "[General\nwindowWidth=540\n";
        {
            // The block closes the file, so its bytes are on disk before the store looks at it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        // No QSettings may open the file before the store: Qt caches parsed files per path.
        PreferenceSettingsStore store(std::make_unique<QtPreferenceStore>(path));
        QCOMPARE(waitTask(store.load()), AppSettings());
        const AppSettings changed =
            AppSettings().copyWith({.tuningIndex = 3, .harpRegister = HarpRegister::high});
        waitTask(store.save(changed));

        PreferenceSettingsStore reopened(std::make_unique<QtPreferenceStore>(path));
        QCOMPARE(waitTask(reopened.load()), changed);
        // One copy, not two, shows that opening the repaired file again found nothing more to set
        // aside. The copy must hold the original bytes, so that values lost from the live file can
        // still be found there.
        const QStringList copies = QtSettingsFile(path).damagedCopies();
        QCOMPARE(copies.size(), 1);
        QFile aside(copies.first());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), damaged);
    }

    // As left by a run killed while it saved: QSettings alone would wait 30 s on such a lock.
    void aLockWhoseOwnerIsGoneIsRemovedAtOnce_data() {
        QTest::addColumn<QByteArray>("lockText");
        QProcess ended;
        ended.start(QStringLiteral("true"), {});
        ended.waitForFinished(10000);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ended process") << QByteArray::number(ended.processId()) + "\nreedwise\n" +
                                              QSysInfo::machineHostName().toUtf8() + "\n";
    }
    void aLockWhoseOwnerIsGoneIsRemovedAtOnce() {
        QFETCH(QByteArray, lockText);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.conf"));
        // QSettings guards a file with a lock of the same name plus ".lock", so this is the one
        // the save will run into.
        QFile lock(path + QStringLiteral(".lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(lockText);
        lock.close();
        QElapsedTimer timer;
        // The clock starts before the store is built, so time spent on the lock during
        // construction counts as well.
        timer.start();
        PreferenceSettingsStore store(std::make_unique<QtPreferenceStore>(path));
        const AppSettings changed = AppSettings().copyWith({.keys = KeySelection(2, 3)});
        waitTask(store.save(changed));
        // Five seconds leaves room for a slow machine yet stays far below the 30-second wait, so
        // passing means the lock was not waited out.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        PreferenceSettingsStore reopened(std::make_unique<QtPreferenceStore>(path));
        QCOMPARE(waitTask(reopened.load()), changed);
    }

    void leftoversOfAnInterruptedSaveGoAtStart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Reedwise.conf"));
        // The first name has a six-character random suffix, as Qt gives the temporary file of a
        // save. The suffixes "damaged" and "backup1" below are one character longer, so a looser
        // match in the cleanup would delete files that must stay.
        const QStringList left = {QStringLiteral("Reedwise.conf.AbC123"),
                                  QStringLiteral("Reedwise.conf.lock")};
        const QStringList kept = {QStringLiteral("Reedwise.conf"),
                                  QStringLiteral("Reedwise.conf.damaged"),
                                  QStringLiteral("Reedwise.conf.backup1")};
        for (const QString& name : left + kept) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QtSettingsFile(path).prepare();
        for (const QString& name : left)
            QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
        for (const QString& name : kept)
            QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
    }

    // What QSettings reads past without a word: the swallowed values come back.
    void unreportedDamageIsSetAsideAndEveryValueRecovered() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.conf"));
        // The open quote and the backslash before the line break pull the following lines into the
        // value of x, which hides both later keys from a plain read.
        const QByteArray damaged = "[General]\nx=\"unterminated \\\ndesktopWindowSize=500, 600\n"
                                   "reedwise.settings.v1=plain\n";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        QVERIFY(QtSettingsFile(path).repairDamage());
        const QStringList copies = QtSettingsFile(path).damagedCopies();
        QCOMPARE(copies.size(), 1);
        QFile aside(copies.first());
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), damaged);
        // Opened only after the repair, since an earlier QSettings on this path could leave the
        // damaged reading in the cache.
        QSettings clean(path, QSettings::IniFormat);
        QCOMPARE(clean.value(PreferenceSettingsStore::settingsKey).toString(),
                 QStringLiteral("plain"));
        // An unquoted comma makes QSettings return a list, so the recovered line must have kept
        // its form as two numbers and not become one quoted text.
        QCOMPARE(clean.value(QStringLiteral("desktopWindowSize")).toStringList(),
                 QStringList({QStringLiteral("500"), QStringLiteral("600")}));
    }

    // QSettings finds such a line only when it writes, and then calls the written file bad.
    void aLineWithoutEqualsSignDoesNotFailTheFirstSave() {
        QTemporaryDir configHome;
        QVERIFY(QDir(configHome.path()).mkpath(QStringLiteral("Reedwise")));
        {
            QFile file(configHome.filePath(QStringLiteral("Reedwise/Reedwise.conf")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[General]\ngarbage\n");
        }
        const AppSettings changed = AppSettings().copyWith({.keys = KeySelection(5, 1)});
        // Exit code 0 means the save reported no error, and the load in a second child then proves
        // that the record was really written.
        QCOMPARE(runChild(configHome.path(), {saveCommand, textOf(changed)}).exitCode, 0);
        const ChildResult loaded = runChild(configHome.path(), {loadCommand});
        QCOMPARE(loaded.exitCode, 0);
        QCOMPARE(loaded.output, textOf(changed));
    }

    void aValueOtherThanTextIsAnError() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.conf"));
        {
            // Leaving the block destroys the QSettings object, which writes the list to disk
            // before the store reads it.
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(PreferenceSettingsStore::settingsKey,
                              QStringList{QStringLiteral("a"), QStringLiteral("b")});
        }
        PreferenceSettingsStore store(std::make_unique<QtPreferenceStore>(path));
        // A list under the settings key raises an error instead of giving the defaults, as
        // unreadable JSON text would.
        QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(store.load()));
    }

    void textsComeBackExactly_data() {
        // The rows aim at characters that mean something in an INI file: commas separate list
        // items, semicolons start comments, a leading @ marks an encoded variant, and outer blanks
        // are dropped unless quoted.
        QTest::addColumn<QString>("text");
        QTest::newRow("settings record") << textOf(AppSettings());
        QTest::newRow("commas and semicolons") << QStringLiteral("a, b; c,d");
        QTest::newRow("quotes and backslashes") << QStringLiteral("\"x\\\"y\\\\z\" \\n");
        QTest::newRow("leading at sign") << QStringLiteral("@Variant(abc)");
        QTest::newRow("non-ASCII") << QStringLiteral("Гарм. · ♯ ё");
        QTest::newRow("line breaks") << QStringLiteral("a\nb\r\nc");
        QTest::newRow("outer blanks") << QStringLiteral("  x  ");
        QTest::newRow("empty") << QString();
    }

    void textsComeBackExactly() {
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.conf"));
        const QString key = QStringLiteral("reedwise.settings.v1");
        {
            // The writer is gone before the reader opens the same path. Each store is obtained
            // before its first text call.
            QtPreferenceStore writer(path);
            waitTask(writer.obtain());
            QVERIFY(waitTask(writer.writeText(key, text)));
        }
        QtPreferenceStore reader(path);
        waitTask(reader.obtain());
        QCOMPARE(reader.readText(key), std::optional<QString>(text));
        // A key that was never written gives no value at all, which callers can tell apart from a
        // stored text.
        QCOMPARE(reader.readText(QStringLiteral("other")), std::optional<QString>());
    }
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Both names must be set before a store without a path is created, because the default file
    // location is built from them. Parent and child run this same code and so agree on it.
    QCoreApplication::setOrganizationName(QStringLiteral("Reedwise"));
    QCoreApplication::setApplicationName(QStringLiteral("Reedwise"));
    const QStringList arguments = QCoreApplication::arguments();
    // The commands are handled before Qt Test sees the arguments, as it would reject them as
    // unknown options. mid(2) drops the program path and the command, leaving only the records.
    if (arguments.size() >= 2 && arguments[1] == QLatin1String(saveCommand)) {
        return saveInChild(arguments.mid(2));
    }
    if (arguments.size() >= 2 && arguments[1] == QLatin1String(loadCommand)) {
        return loadInChild();
    }
    TestQtPreferenceStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_qt_preference_store.moc"
