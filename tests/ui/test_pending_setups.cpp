// Setup files handed to the program from outside wait for the screen, then open one at a
// time: never under the call that gave them (a socket's handler answers its sender first),
// never one question inside another, in the order given.
#include "ui/setup/pending_setups.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

using namespace reedwise;

class TestPendingSetups : public QObject {
    Q_OBJECT
private slots:
    void waitForTheScreen();
    void neverUnderTheCallThatGaveIt();
    void oneQuestionAtATime();
    void heldAgainWithoutOpener();
};

void TestPendingSetups::waitForTheScreen() {
    PendingSetups pending;
    pending.add(QStringLiteral("/a.reedwise.json"));
    pending.add(QStringLiteral("/b.reedwise.json"));
    pending.add(QStringLiteral("/a.reedwise.json")); // given twice while waiting: once
    QCoreApplication::processEvents();
    QCOMPARE(pending.waiting(), QStringList({"/a.reedwise.json", "/b.reedwise.json"}));

    QStringList opened;
    pending.setOpener([&](const QString& path) { opened.append(path); });
    QTRY_COMPARE(opened, QStringList({"/a.reedwise.json", "/b.reedwise.json"}));
    QVERIFY(pending.waiting().isEmpty());
}

void TestPendingSetups::neverUnderTheCallThatGaveIt() {
    PendingSetups pending;
    QStringList opened;
    pending.setOpener([&](const QString& path) { opened.append(path); });
    pending.add(QStringLiteral("/a.reedwise.json"));
    QVERIFY(opened.isEmpty());
    QTRY_COMPARE(opened, QStringList({"/a.reedwise.json"}));
}

// The opener's question runs a nested event loop; a file that comes meanwhile (from a later
// start) waits for its answer instead of opening a second question over the first.
void TestPendingSetups::oneQuestionAtATime() {
    PendingSetups pending;
    QStringList events;
    pending.setOpener([&](const QString& path) {
        events.append(QStringLiteral("ask ") + path);
        if (path == QStringLiteral("/a.reedwise.json")) {
            QEventLoop question;
            QTimer::singleShot(0, &question, [&] {
                pending.add(QStringLiteral("/b.reedwise.json"));
                // Queued after whatever the add queued, so that it would run in here.
                QTimer::singleShot(0, &question, &QEventLoop::quit);
            });
            question.exec();
        }
        events.append(QStringLiteral("answered ") + path);
    });
    pending.add(QStringLiteral("/a.reedwise.json"));
    QTRY_COMPARE(events, QStringList({"ask /a.reedwise.json", "answered /a.reedwise.json",
                                      "ask /b.reedwise.json", "answered /b.reedwise.json"}));
}

void TestPendingSetups::heldAgainWithoutOpener() {
    PendingSetups pending;
    QStringList opened;
    pending.setOpener([&](const QString& path) { opened.append(path); });
    pending.add(QStringLiteral("/a.reedwise.json"));
    pending.setOpener({}); // the screen loads anew before the next turn
    QCoreApplication::processEvents();
    QVERIFY(opened.isEmpty());
    QCOMPARE(pending.waiting(), QStringList({"/a.reedwise.json"}));
    pending.setOpener([&](const QString& path) { opened.append(path); });
    QTRY_COMPARE(opened, QStringList({"/a.reedwise.json"}));
}

QTEST_GUILESS_MAIN(TestPendingSetups)
#include "test_pending_setups.moc"
