// The batch charts of the real program: no display, no window, a file per request, and on a
// bad request an exit code of 1, a message and no file.
#include "support/run_program.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

struct Outcome {
    int exitCode = -1;
    QString error;
};

Outcome runReedwise(const QStringList& arguments, const QString& configHome) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No X server and no platform choice: the batch run must manage on its own.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("ru"));
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("REEDWISE_EXECUTABLE"), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestChartBatch : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir.emplace();
        m_config.emplace();
    }

    void twelvePositionsMakeTwelvePages() {
        const QString pdf = m_dir->filePath(QStringLiteral("a-harp.pdf"));
        const Outcome outcome =
            runReedwise({QStringLiteral("--export"), pdf, QStringLiteral("--positions"),
                         QStringLiteral("1,2,3,4,5,6,7,8,9,10,11,12"), QStringLiteral("--harp-key"),
                         QStringLiteral("A"), QStringLiteral("--scale"), QStringLiteral("blues")},
                        m_config->path());
        QCOMPARE(outcome.exitCode, 0);
        const QString info = reedwise::test::runProgram(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+12\\n"))),
                 qPrintable(info));
        // The first page is A harp, first position; the second is second position, tonic E.
        const QString second = reedwise::test::runProgram(
            QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"),
             pdf, QStringLiteral("-")});
        QVERIFY2(second.startsWith(
                     QStringLiteral("Гармоника A · Richter · 2 позиция · E · Минорный блюз")),
                 qPrintable(second));
        QCOMPARE(filesIn(m_dir->path()), QStringList{QStringLiteral("a-harp.pdf")});
    }

    void setsOfPicturesGoToOneFileEach() {
        const Outcome outcome =
            runReedwise({QStringLiteral("--export"), m_dir->filePath(QStringLiteral("c.svg")),
                         QStringLiteral("--positions"), QStringLiteral("2,3"),
                         QStringLiteral("--language"), QStringLiteral("en")},
                        m_config->path());
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(filesIn(m_dir->path()),
                 (QStringList{QStringLiteral("c-2.svg"), QStringLiteral("c-3.svg")}));
    }

    void badRequestsWriteNothing_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("tuning") << QStringList{QStringLiteral("--tuning"), QStringLiteral("x")}
                                << QStringLiteral("chart.pdf") << QStringLiteral("richter");
        QTest::newRow("scale") << QStringList{QStringLiteral("--scale"), QStringLiteral("x")}
                               << QStringLiteral("chart.pdf") << QStringLiteral("major");
        QTest::newRow("position 0")
            << QStringList{QStringLiteral("--position"), QStringLiteral("0")}
            << QStringLiteral("chart.pdf") << QStringLiteral("--position");
        QTest::newRow("position 13")
            << QStringList{QStringLiteral("--position"), QStringLiteral("13")}
            << QStringLiteral("chart.svg") << QStringLiteral("1…12");
        QTest::newRow("extension") << QStringList() << QStringLiteral("chart.jpg")
                                   << QStringLiteral(".pdf, .svg или .png");
        // Even root cannot create files there.
        QTest::newRow("unwritable") << QStringList() << QStringLiteral("/proc/chart.pdf")
                                    << QStringLiteral("Не удалось сохранить схему /proc/chart.pdf");
        QTest::newRow("no folder")
            << QStringList() << QStringLiteral("none/chart.png") << QStringLiteral("Папки");
    }
    void badRequestsWriteNothing() {
        QFETCH(QStringList, options);
        QFETCH(QString, target);
        QFETCH(QString, message);
        const QString path = target.startsWith(u'/') ? target : m_dir->filePath(target);
        const Outcome outcome =
            runReedwise(QStringList{QStringLiteral("--export"), path} + options, m_config->path());
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.error.contains(message), qPrintable(outcome.error));
        QVERIFY(filesIn(m_dir->path()).isEmpty());
        QVERIFY(!QFile::exists(path));
    }

    // Run as root too: a file without write permission is refused, as cp refuses it, and a
    // file that is replaced keeps its mode.
    void existingFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("replaced");
        for (const char* name : {"chart.pdf", "chart.svg", "chart.png"}) {
            QTest::addRow("%s read-only", name) << QString::fromLatin1(name) << 0444 << false;
            QTest::addRow("%s writable", name) << QString::fromLatin1(name) << 0640 << true;
        }
    }
    void existingFiles() {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(bool, replaced);
        const QString path = m_dir->filePath(name);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("mine");
        }
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        const Outcome outcome = runReedwise({QStringLiteral("--export"), path}, m_config->path());
        QCOMPARE(outcome.exitCode, replaced ? 0 : 1);
        if (!replaced) {
            QVERIFY2(outcome.error.contains(QStringLiteral("Не удалось сохранить схему ") + path +
                                            QStringLiteral(": Permission denied")),
                     qPrintable(outcome.error));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll() == "mine", !replaced);
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QCOMPARE(int(status.st_mode & 07777), mode);
        QCOMPARE(filesIn(m_dir->path()), QStringList{name});
    }

private:
    std::optional<QTemporaryDir> m_dir;
    std::optional<QTemporaryDir> m_config;
};

QTEST_GUILESS_MAIN(TestChartBatch)
#include "test_chart_batch.moc"
