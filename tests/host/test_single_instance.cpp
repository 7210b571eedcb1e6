// The single-instance guard in one process: the first guard listens, a later one reaches it
// and gets its confirmation, a socket left by a dead process is replaced, and unusable
// runtime directories leave the program unguarded with a reason.
#include "host/single_instance.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace reedwise;

namespace {

const QString name = QStringLiteral("test.Reedwise");

// Runs a second guard on its own thread, as a second process would, so that this thread's
// event loop can answer it.
bool activateFromAnotherThread(const QString& directory, SingleInstance::Role* role,
                               const QString& setupPath = QString()) {
    bool activated = false;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        SingleInstance second(directory, name);
        *role = second.role();
        activated = second.activatePrimary(5000, setupPath);
    }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    return activated;
}

// What a killed process leaves: a socket file nobody listens on.
void leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    QVERIFY(size_t(bytes.size()) < sizeof(address.sun_path));
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    QVERIFY(QFileInfo(path).exists());
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondStartActivatesFirst();
    void secondStartHandsOverItsSetup();
    void badRequestsAreNotAnswered_data();
    void badRequestsAreNotAnswered();
    void staleSocketIsReplaced();
    void silentPrimaryIsNotConfirmed();
    void unusableDirectory_data();
    void unusableDirectory();
    void blockedPlaceStillGuards_data();
    void blockedPlaceStillGuards();
    void freedPlaceDoesNotMakeASecondPrimary();
};

void TestSingleInstance::secondStartActivatesFirst() {
    QTemporaryDir dir;
    SingleInstance first(dir.path(), name);
    QCOMPARE(first.role(), SingleInstance::Role::primary);
    QVERIFY(first.problem().isEmpty());
    QSignalSpy requests(&first, &SingleInstance::activationRequested);

    SingleInstance::Role role = SingleInstance::Role::unguarded;
    QVERIFY(activateFromAnotherThread(dir.path(), &role));
    QCOMPARE(role, SingleInstance::Role::secondary);
    QCOMPARE(requests.count(), 1);

    // The first keeps answering.
    QVERIFY(activateFromAnotherThread(dir.path(), &role));
    QCOMPARE(requests.count(), 2);
}

void TestSingleInstance::secondStartHandsOverItsSetup() {
    QTemporaryDir dir;
    SingleInstance first(dir.path(), name);
    QCOMPARE(first.role(), SingleInstance::Role::primary);
    QSignalSpy requests(&first, &SingleInstance::activationRequested);
    QSignalSpy setups(&first, &SingleInstance::setupOpenRequested);

    const QString path = QStringLiteral("/home/me/моя настройка\n$(x).reedwise.json");
    SingleInstance::Role role = SingleInstance::Role::unguarded;
    QVERIFY(activateFromAnotherThread(dir.path(), &role, path));
    QCOMPARE(role, SingleInstance::Role::secondary);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(setups.count(), 1);
    QCOMPARE(setups.at(0).at(0).toString(), path);

    // A plain start after it only raises the window.
    QVERIFY(activateFromAnotherThread(dir.path(), &role));
    QCOMPARE(requests.count(), 2);
    QCOMPARE(setups.count(), 1);
}

// What the listener reads is bounded and checked: a line it cannot take gets no answer and
// no action, and the listener goes on answering the next start.
void TestSingleInstance::badRequestsAreNotAnswered_data() {
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<bool>("closeAfter");
    QTest::newRow("a relative path") << QByteArray("open a.reedwise.json\n") << false;
    QTest::newRow("cut off by the sender") << QByteArray("open %2Ftmp%2Fa") << true;
    // Never a newline: the listener stops reading once past any request's length.
    QTest::newRow("a line without end") << QByteArray(256 * 1024, 'a') << false;
}

void TestSingleInstance::badRequestsAreNotAnswered() {
    QFETCH(QByteArray, sent);
    QFETCH(bool, closeAfter);
    QTemporaryDir dir;
    SingleInstance first(dir.path(), name);
    QCOMPARE(first.role(), SingleInstance::Role::primary);
    QSignalSpy requests(&first, &SingleInstance::activationRequested);
    QSignalSpy setups(&first, &SingleInstance::setupOpenRequested);

    QLocalSocket peer;
    peer.connectToServer(first.socketPath());
    QVERIFY(peer.waitForConnected(5000));
    peer.write(sent);
    if (closeAfter) {
        QVERIFY(peer.waitForBytesWritten(5000));
        peer.disconnectFromServer();
    } else {
        // The listener closes the connection itself, having answered nothing.
        QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QLocalSocket::UnconnectedState, 10000);
        QVERIFY(peer.readAll().isEmpty());
    }
    QVERIFY(requests.isEmpty());
    QVERIFY(setups.isEmpty());

    SingleInstance::Role role = SingleInstance::Role::unguarded;
    QVERIFY(activateFromAnotherThread(dir.path(), &role));
    QCOMPARE(requests.count(), 1);
    QVERIFY(setups.isEmpty());
}

void TestSingleInstance::staleSocketIsReplaced() {
    QTemporaryDir dir;
    leaveStaleSocket(dir.filePath(name + ".socket"));
    SingleInstance first(dir.path(), name);
    QCOMPARE(first.role(), SingleInstance::Role::primary);
    QSignalSpy requests(&first, &SingleInstance::activationRequested);
    SingleInstance::Role role = SingleInstance::Role::unguarded;
    QVERIFY(activateFromAnotherThread(dir.path(), &role));
    QCOMPARE(requests.count(), 1);
}

void TestSingleInstance::silentPrimaryIsNotConfirmed() {
    // A process that holds the socket but is stuck: the connection is accepted by the
    // system, nothing answers.
    QTemporaryDir dir;
    QLocalServer stuck;
    QVERIFY(stuck.listen(dir.filePath(name + ".socket")));
    SingleInstance second(dir.path(), name);
    QCOMPARE(second.role(), SingleInstance::Role::secondary);
    QVERIFY(!second.activatePrimary(200));
    // The start goes on with its own window, saying why it is unguarded.
    QCOMPARE(second.role(), SingleInstance::Role::unguarded);
    QVERIFY2(second.problem().contains(QStringLiteral("did not answer")),
             qPrintable(second.problem()));
}

void TestSingleInstance::unusableDirectory_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("not set") << "unset";
    QTest::newRow("missing") << "missing";
    QTest::newRow("a file") << "file";
}

void TestSingleInstance::unusableDirectory() {
    QFETCH(QString, kind);
    QTemporaryDir base;
    QString directory;
    if (kind == "missing") {
        directory = base.filePath("gone");
    } else if (kind == "file") {
        directory = base.filePath("file");
        QFile f(directory);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    SingleInstance guard(directory, name);
    QCOMPARE(guard.role(), SingleInstance::Role::unguarded);
    QVERIFY(!guard.problem().isEmpty());
    QVERIFY(!guard.activatePrimary(100));
}

// Something in the lock's or the socket's place, or a directory that takes no files: the
// first start still guards, and a later one raises it instead of opening a second window.
void TestSingleInstance::blockedPlaceStillGuards_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a directory for the lock") << "lockdir";
    QTest::newRow("a directory for the socket") << "socketdir";
    QTest::newRow("a file for the socket") << "socketfile";
    QTest::newRow("read-only directory") << "readonly";
}

void TestSingleInstance::blockedPlaceStillGuards() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString socket = dir.filePath(name + ".socket");
    if (kind == "lockdir") {
        QVERIFY(QDir(dir.path()).mkdir(name + ".lock"));
    } else if (kind == "socketdir") {
        QVERIFY(QDir(dir.path()).mkdir(name + ".socket"));
    } else if (kind == "socketfile") {
        QFile file(socket);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
    } else if (kind == "readonly") {
        if (::geteuid() == 0) {
            QSKIP("file modes do not bind root");
        }
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    {
        SingleInstance first(dir.path(), name);
        QCOMPARE(first.role(), SingleInstance::Role::primary);
        QSignalSpy requests(&first, &SingleInstance::activationRequested);
        SingleInstance::Role role = SingleInstance::Role::unguarded;
        QVERIFY(activateFromAnotherThread(dir.path(), &role));
        QCOMPARE(role, SingleInstance::Role::secondary);
        QCOMPARE(requests.count(), 1);
    }
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // What was in the way is left as it was.
    if (kind == "socketfile") {
        QFile file(socket);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
    } else if (kind == "socketdir") {
        QVERIFY(QFileInfo(socket).isDir());
    }
}

// The directory in the socket's place goes while the first start guards through the abstract
// socket: a later start finds it there instead of listening on the freed path.
void TestSingleInstance::freedPlaceDoesNotMakeASecondPrimary() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(name + ".socket"));
    SingleInstance first(dir.path(), name);
    QCOMPARE(first.role(), SingleInstance::Role::primary);
    QVERIFY(QDir(dir.path()).rmdir(name + ".socket"));
    QSignalSpy requests(&first, &SingleInstance::activationRequested);
    SingleInstance::Role role = SingleInstance::Role::unguarded;
    QVERIFY(activateFromAnotherThread(dir.path(), &role));
    QCOMPARE(role, SingleInstance::Role::secondary);
    QCOMPARE(requests.count(), 1);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
