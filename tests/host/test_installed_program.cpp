// Runs the program as installed into a DESTDIR (by the install-tree check) on the test run's X
// display: its window carries the icon, the options that need no window never touch the
// display, a second start raises the first window and ends, and a killed instance does not
// block the next start.
#include "support/run_program.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <csignal>

namespace {

using reedwise::test::runProgram;

QString xdotool(const QStringList& args) {
    return runProgram(QStringLiteral("xdotool"), args);
}

// Top-level windows of the display, topmost first (xwininfo lists the children of the root
// window from the top of the stack down).
QList<qulonglong> stackingTopFirst() {
    QList<qulonglong> ids;
    const QStringList lines =
        runProgram(QStringLiteral("xwininfo"), {"-root", "-children"}).split(u'\n');
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("0x"))) {
            ids.append(trimmed.section(u' ', 0, 0).toULongLong(nullptr, 16));
        }
    }
    return ids;
}

// Gone, or ended and waiting for whoever adopted it to reap it.
bool processEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

bool isAbove(qulonglong upper, qulonglong lower) {
    const QList<qulonglong> stack = stackingTopFirst();
    const auto u = stack.indexOf(upper);
    const auto l = stack.indexOf(lower);
    return u >= 0 && l >= 0 && u < l;
}

} // namespace

class TestInstalledProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void windowCarriesIcon();
    void optionsWithoutWindow_data();
    void optionsWithoutWindow();
    void secondStartRaisesFirst();
    void startsAfterKill();
    void runsUnguardedWithoutRuntimeDirectory_data();
    void runsUnguardedWithoutRuntimeDirectory();
    void unansweringListenerDoesNotLockOut();
    void directoryInTheSocketsPlaceStillGuards();
    void fileManagerOpensASetupWithReedwise();
    void printOpensThePreviewFromTheInstalledModule();

private:
    QProcessEnvironment environment() const;
    void start(QProcess& process, const QStringList& args = {},
               const QProcessEnvironment* env = nullptr);
    // The window id of the started program's main window, 0 when none appears.
    qulonglong waitForWindow(const QProcess& process);
    void quit(QProcess& process);

    QString m_program;
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestInstalledProgram::initTestCase() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        QSKIP("needs the X display that scripts/test.sh starts");
    }
    m_program = qEnvironmentVariable("REEDWISE_INSTALLED_EXECUTABLE");
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
}

void TestInstalledProgram::init() {
    // A fresh runtime and configuration directory per case: no socket, settings or window
    // size from an earlier case.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QVERIFY(QDir(m_home->path()).mkpath("runtime"));
    QVERIFY(QFile::setPermissions(m_home->filePath("runtime"),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QProcessEnvironment TestInstalledProgram::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", m_home->filePath("config"));
    env.insert("XDG_RUNTIME_DIR", m_home->filePath("runtime"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("LC_ALL", "C.UTF-8");
    env.remove("LANGUAGE");
    return env;
}

void TestInstalledProgram::start(QProcess& process, const QStringList& args,
                                 const QProcessEnvironment* env) {
    process.setProcessEnvironment(env ? *env : environment());
    process.start(m_program, args);
    QVERIFY(process.waitForStarted(10000));
}

qulonglong TestInstalledProgram::waitForWindow(const QProcess& process) {
    return xdotool({"search", "--sync", "--onlyvisible", "--pid",
                    QString::number(process.processId()), "--name", "^Reedwise"})
        .split(u'\n')
        .value(0)
        .toULongLong();
}

void TestInstalledProgram::quit(QProcess& process) {
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

void TestInstalledProgram::windowCarriesIcon() {
    QProcess p;
    start(p);
    const qulonglong window = waitForWindow(p);
    QVERIFY(window != 0);
    const QString icon =
        runProgram("xprop", {"-len", "100000000", "-id", QString::number(window), "_NET_WM_ICON"});
    QVERIFY2(icon.startsWith(QLatin1String("_NET_WM_ICON(CARDINAL)")), qPrintable(icon.left(200)));
    // Every size the window icon is built from (xprop draws the first few, names the rest).
    for (const char* size : {"16 x 16", "22 x 22", "24 x 24", "32 x 32", "48 x 48", "64 x 64",
                             "128 x 128", "256 x 256"}) {
        QVERIFY2(icon.contains(QStringLiteral("Icon (%1)").arg(QLatin1String(size))), size);
    }
    quit(p);
}

void TestInstalledProgram::optionsWithoutWindow_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--version") << QStringList{"--version"} << 0
                               << "Reedwise " + qEnvironmentVariable("REEDWISE_VERSION") + "\n"
                               << QString();
    QTest::newRow("--help") << QStringList{"--help"} << 0 << QStringLiteral("Usage: ") << QString();
    QTest::newRow("--bogus") << QStringList{"--bogus"} << 1 << QString()
                             << QStringLiteral("reedwise: Unknown option 'bogus'.\n"
                                               "Try 'reedwise --help' for more information.\n");
}

void TestInstalledProgram::optionsWithoutWindow() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    // Without a display: a program that tried to open a window would fail here.
    QProcessEnvironment env = environment();
    env.remove("DISPLAY");
    QProcess p;
    start(p, args, &env);
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    const QString stdOut = QString::fromUtf8(p.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
    // ASan may append its leak summary to stderr; the message comes first.
    if (!err.isEmpty()) {
        QVERIFY2(stdErr.startsWith(err), qPrintable(stdErr));
    }
    // The runtime directory stays untouched: no guard for these runs.
    QVERIFY(QDir(m_home->filePath("runtime")).isEmpty());
}

void TestInstalledProgram::secondStartRaisesFirst() {
    QProcess first;
    start(first);
    const qulonglong window = waitForWindow(first);
    QVERIFY(window != 0);

    // A window of this test covers the program's window.
    QWidget cover;
    cover.setWindowTitle(QStringLiteral("cover"));
    cover.setGeometry(600, 100, 720, 880);
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    cover.raise();
    const qulonglong coverId = cover.winId();
    QTRY_VERIFY(isAbove(coverId, window));

    QProcess second;
    QElapsedTimer clock;
    clock.start();
    start(second);
    QVERIFY(second.waitForFinished(20000));
    qInfo("second start ended after %lld ms", static_cast<long long>(clock.elapsed()));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QTRY_VERIFY(isAbove(window, coverId));
    QCOMPARE(xdotool({"search", "--onlyvisible", "--name", "^Reedwise"}), QString::number(window));
    QCOMPARE(first.state(), QProcess::Running);
    quit(first);
}

void TestInstalledProgram::startsAfterKill() {
    QProcess first;
    start(first);
    QVERIFY(waitForWindow(first) != 0);
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished(20000));
    // What the killed process left behind.
    const QStringList left =
        QDir(m_home->filePath("runtime")).entryList(QDir::System | QDir::Files);
    QVERIFY2(left.contains("io.github.reedwise.Reedwise.socket"), qPrintable(left.join(", ")));

    QProcess next;
    start(next);
    QVERIFY(waitForWindow(next) != 0);
    QCOMPARE(next.state(), QProcess::Running);
    quit(next);
}

void TestInstalledProgram::runsUnguardedWithoutRuntimeDirectory_data() {
    QTest::addColumn<QString>("runtime"); // empty: XDG_RUNTIME_DIR not set
    QTest::newRow("not set") << QString();
    // Below a plain file: neither the program nor Qt can create it.
    QTest::newRow("missing, cannot be made") << QStringLiteral("file/runtime");
}

void TestInstalledProgram::runsUnguardedWithoutRuntimeDirectory() {
    QFETCH(QString, runtime);
    QProcessEnvironment env = environment();
    if (runtime.isEmpty()) {
        env.remove("XDG_RUNTIME_DIR");
        // Qt then makes its own runtime folder in the temporary area: in this test's.
        env.insert("TMPDIR", m_home->path());
    } else {
        QFile file(m_home->filePath("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        env.insert("XDG_RUNTIME_DIR", m_home->filePath(runtime));
    }
    QProcess p;
    start(p, {}, &env);
    QVERIFY(waitForWindow(p) != 0);
    quit(p);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(err.count(QStringLiteral("running without the single-instance guard")), 1);
}

// Something that accepts on the socket and never answers: the start opens its own window,
// unguarded, and says so once.
void TestInstalledProgram::unansweringListenerDoesNotLockOut() {
    QLocalServer silent;
    QVERIFY(silent.listen(m_home->filePath("runtime/io.github.reedwise.Reedwise.socket")));
    QProcess p;
    start(p);
    // The listener is in this process, so this thread accepts but never reads or answers.
    QVERIFY(waitForWindow(p) != 0);
    quit(p);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(err.count(QStringLiteral("running without the single-instance guard")), 1);
    QVERIFY2(err.contains(QStringLiteral("did not answer")), qPrintable(err));
}

// A directory where the socket belongs: the guard moves aside, a second start raises the first
// window and ends, and the directory stays.
void TestInstalledProgram::directoryInTheSocketsPlaceStillGuards() {
    const QString socket = m_home->filePath("runtime/io.github.reedwise.Reedwise.socket");
    QVERIFY(QDir().mkdir(socket));
    QProcess first;
    start(first);
    const qulonglong window = waitForWindow(first);
    QVERIFY(window != 0);
    QProcess second;
    start(second);
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(xdotool({"search", "--onlyvisible", "--name", "^Reedwise"}), QString::number(window));
    QCOMPARE(first.state(), QProcess::Running);
    quit(first);
    QVERIFY(QFileInfo(socket).isDir());
    for (QProcess* process : {&first, &second}) {
        const QString err = QString::fromUtf8(process->readAllStandardError());
        QVERIFY2(!err.contains(QStringLiteral("single-instance")), qPrintable(err));
    }
}

// As a file manager opens a setup file: the desktop's own launcher finds the installed entry
// through the installed file type and starts the installed program with the file, which asks
// whether to apply it.
void TestInstalledProgram::fileManagerOpensASetupWithReedwise() {
    const QDir usr(QFileInfo(m_program).absoluteDir().filePath(QStringLiteral("..")));
    const QString id = QStringLiteral("io.github.reedwise.Reedwise");
    // The caches the system's triggers would make, from the installed files, in a copy.
    const QDir desk(m_home->filePath(QStringLiteral("desk")));
    QVERIFY(desk.mkpath(QStringLiteral("share/mime/packages")));
    QVERIFY(desk.mkpath(QStringLiteral("share/applications")));
    QVERIFY(desk.mkpath(QStringLiteral("bin")));
    QVERIFY(QFile::copy(usr.filePath("share/mime/packages/" + id + ".xml"),
                        desk.filePath("share/mime/packages/" + id + ".xml")));
    QVERIFY(QFile::copy(usr.filePath("share/applications/" + id + ".desktop"),
                        desk.filePath("share/applications/" + id + ".desktop")));
    QVERIFY(QFile::link(m_program, desk.filePath("bin/reedwise")));
    for (const auto& [tool, folder] :
         {std::pair{"update-mime-database", "share/mime"},
          std::pair{"update-desktop-database", "share/applications"}}) {
        QProcess update;
        update.start(QString::fromLatin1(tool), {desk.filePath(QString::fromLatin1(folder))});
        QVERIFY(update.waitForFinished(30000));
        QCOMPARE(update.exitCode(), 0);
    }
    const QString setup = m_home->filePath(QStringLiteral("from a friend.reedwise.json"));
    QFile file(setup);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"kind": "reedwise-setup", "version": 1, "harpKey": 7})");
    file.close();

    QProcessEnvironment env = environment();
    env.insert("PATH", desk.filePath("bin") + u':' + env.value("PATH"));
    env.insert("XDG_DATA_HOME", desk.filePath("share"));
    env.insert("XDG_DATA_DIRS", desk.filePath("share"));
    QProcess launcher;
    launcher.setProcessEnvironment(env);
    launcher.start(QStringLiteral("gio"), {QStringLiteral("open"), setup});
    QVERIFY(launcher.waitForFinished(30000));
    QVERIFY2(launcher.exitCode() == 0, launcher.readAllStandardError().constData());

    const QString question =
        xdotool({"search", "--sync", "--onlyvisible", "--name", "^Open setup$"})
            .section(u'\n', 0, 0);
    QVERIFY2(!question.isEmpty(), "no question about the setup appeared");
    const qint64 pid = xdotool({"getwindowpid", question}).toLongLong();
    QVERIFY(pid > 0);
    const QString running = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
    QCOMPARE(running, QFileInfo(m_program).canonicalFilePath());
    ::kill(pid_t(pid), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(processEnded(pid), 20000);
}

// Ctrl+P in the installed program opens the print preview, a second window of the program,
// through the printing module of the install tree (the program links no print support).
void TestInstalledProgram::printOpensThePreviewFromTheInstalledModule() {
    QProcess p;
    start(p);
    const qulonglong window = waitForWindow(p);
    QVERIFY(window != 0);
    const QString pid = QString::number(p.processId());
    const auto windows = [&] {
        return xdotool({"search", "--onlyvisible", "--pid", pid, "--name", "^Reedwise"})
            .split(u'\n', Qt::SkipEmptyParts);
    };
    // The shortcut waits for the settings to load; pressed again until the preview shows.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            if (windows().size() > 1) {
                return true;
            }
            xdotool({"windowfocus", "--sync", QString::number(window)});
            xdotool({"key", "ctrl+p"});
            return false;
        }(),
        30000);
    // The module mapped is the install tree's.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QString tree = QDir::cleanPath(QFileInfo(m_program).absolutePath() + "/..");
    QString module;
    for (const QString& line : QString::fromUtf8(maps.readAll()).split(u'\n')) {
        if (line.endsWith(QLatin1String("/reedwise_print.so"))) {
            module = line.section(u' ', -1);
        }
    }
    QVERIFY2(module.startsWith(tree + "/lib/"), qPrintable(module));
    quit(p);
}

QTEST_MAIN(TestInstalledProgram)
#include "test_installed_program.moc"
