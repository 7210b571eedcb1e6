/*
 * Checks how temporary folders left by earlier runs are cleared away. A folder name holds a
 * prefix, a process id and a random ending, and removeAbandoned must delete a folder only when the
 * prefix is one of its own and the process has ended. Each row makes one folder in a private base,
 * runs the removal and looks whether the folder is gone.
 */
#include "services/temporary_folders.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace reedwise;

namespace {

// The id of a process that has ended.
qint64 endedProcess() {
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished(10000);
    return p.processId() > 0 ? p.processId() : 999999999;
}

} // namespace

class TestTemporaryFolders : public QObject {
    Q_OBJECT
private slots:
    void foldersOfEndedRunsGo_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        const QString ended = QString::number(m_ended);
        const QString running = QString::number(QCoreApplication::applicationPid());
        QTest::newRow("audio, ended run") << "reedwise-audio-" + ended + "-AbC123" << true;
        QTest::newRow("player, ended run") << "reedwise-player-" + ended + "-xYz789" << true;
        QTest::newRow("audio, running") << "reedwise-audio-" + running + "-AbC123" << false;
        QTest::newRow("player, running") << "reedwise-player-" + running + "-AbC123" << false;
        // What follows the prefix is not a number, so no process can be checked and the folder
        // stays.
        QTest::newRow("no process id") << QStringLiteral("reedwise-audio-AbC123") << false;
        QTest::newRow("someone else's") << "other-audio-" + ended + "-AbC123" << false;
    }
    void foldersOfEndedRunsGo() {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        QTemporaryDir base;
        // The inner directory makes the folder non-empty, so the removal has to be recursive.
        QVERIFY(QDir(base.path()).mkpath(name + QStringLiteral("/inside")));
        TemporaryFolders::removeAbandoned(base.path());
        QCOMPARE(!QFileInfo::exists(base.filePath(name)), removed);
    }

    void patternNamesThisProcess() {
        QTemporaryDir made(
            TemporaryFolders::pattern(QDir::tempPath(), TemporaryFolders::audioPrefix));
        QVERIFY(made.isValid());
        QVERIFY(QFileInfo(made.path())
                    .fileName()
                    .startsWith("reedwise-audio-" +
                                QString::number(QCoreApplication::applicationPid()) + "-"));
        // Works on the system's real temporary directory, where this process's own folder must
        // survive.
        TemporaryFolders::removeAbandoned(QDir::tempPath());
        QVERIFY(QFileInfo(made.path()).isDir());
    }

private:
    qint64 m_ended = endedProcess();
};

QTEST_GUILESS_MAIN(TestTemporaryFolders)
#include "test_temporary_folders.moc"
