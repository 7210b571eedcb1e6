// The line a later start sends to the running instance: a plain start still sends the one
// line every version has sent, a setup's path comes through byte for byte whatever it holds,
// and anything else is refused rather than read as a name.
#include "host/instance_request.h"

#include <QFile>
#include <QTest>

using namespace reedwise;

Q_DECLARE_METATYPE(InstanceRequest::Kind)

class TestInstanceRequest : public QObject {
    Q_OBJECT
private slots:
    void plainStartSendsActivate();
    void pathsComeThrough_data();
    void pathsComeThrough();
    void refused_data();
    void refused();
};

void TestInstanceRequest::plainStartSendsActivate() {
    QCOMPARE(InstanceRequest::line(), QByteArray("activate\n"));
    QCOMPARE(InstanceRequest::parse("activate\n").kind, InstanceRequest::Kind::activate);
}

void TestInstanceRequest::pathsComeThrough_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << QStringLiteral("/home/me/blues.reedwise.json");
    QTest::newRow("spaces and Cyrillic") << QStringLiteral("/home/me/моя настройка.reedwise.json");
    QTest::newRow("a newline in the name") << QStringLiteral("/tmp/two\nlines.reedwise.json");
    QTest::newRow("shell and percent signs")
        << QStringLiteral("/tmp/$(rm -rf ~); `x` 100% 'a' \"b\".reedwise.json");
    QTest::newRow("the word activate") << QStringLiteral("/activate");
    QTest::newRow("the longest the system takes") << u'/' + QString(4094, u'a');
}

void TestInstanceRequest::pathsComeThrough() {
    QFETCH(QString, path);
    const QByteArray line = InstanceRequest::line(path);
    // One line, whatever the name holds.
    QCOMPARE(line.count('\n'), 1);
    QVERIFY(line.endsWith('\n'));
    QVERIFY(line.size() <= InstanceRequest::maxLineBytes);
    const InstanceRequest request = InstanceRequest::parse(line);
    QCOMPARE(request.kind, InstanceRequest::Kind::openSetup);
    QCOMPARE(request.path, path);
}

void TestInstanceRequest::refused_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("activate without its newline") << QByteArray("activate");
    QTest::newRow("activate with more") << QByteArray("activate now\n");
    QTest::newRow("unknown request") << QByteArray("quit\n");
    QTest::newRow("open without a path") << QByteArray("open \n");
    QTest::newRow("open without its newline") << QByteArray("open %2Ftmp%2Fa");
    QTest::newRow("a relative path") << QByteArray("open a.reedwise.json\n");
    QTest::newRow("a raw slash") << QByteArray("open /tmp/a\n");
    QTest::newRow("a raw space") << QByteArray("open %2Ftmp%2Fa b\n");
    QTest::newRow("a NUL byte") << QByteArray("open %2Ftmp%2Fa%00b\n");
    QTest::newRow("a cut escape") << QByteArray("open %2Ftmp%2\n");
    QTest::newRow("not hex") << QByteArray("open %2Ftmp%zz\n");
    QTest::newRow("a path over the system's limit") << "open %2F" + QByteArray(4096, 'a') + '\n';
    QTest::newRow("a line over the bound")
        << "open %2F" + QByteArray(InstanceRequest::maxLineBytes, 'a') + '\n';
}

void TestInstanceRequest::refused() {
    QFETCH(QByteArray, line);
    const InstanceRequest request = InstanceRequest::parse(line);
    QCOMPARE(request.kind, InstanceRequest::Kind::invalid);
    QVERIFY(request.path.isEmpty());
}

QTEST_GUILESS_MAIN(TestInstanceRequest)
#include "test_instance_request.moc"
