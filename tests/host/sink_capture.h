#pragma once

#include <QProcess>
#include <QtEndian>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>

namespace reedwise::test {

// Records a sink's monitor through parec (mono 16-bit, 24000 Hz) and gives the loudest sample.
class SinkCapture {
public:
    explicit SinkCapture(const QProcessEnvironment& environment) {
        m_parec.setProcessEnvironment(environment);
        // Goes with the test, also when a frozen program makes it end at once.
        m_parec.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        QObject::connect(&m_parec, &QProcess::readyReadStandardOutput,
                         [this] { m_pcm += m_parec.readAllStandardOutput(); });
    }
    ~SinkCapture() { stop(); }

    bool start(const QString& sink) {
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("-d"), sink + QStringLiteral(".monitor"),
                       QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                       QStringLiteral("--rate=24000"), QStringLiteral("--channels=1"),
                       QStringLiteral("--latency-msec=20")});
        return m_parec.waitForStarted(10000);
    }
    void stop() {
        if (m_parec.state() == QProcess::NotRunning)
            return;
        m_parec.terminate();
        if (!m_parec.waitForFinished(5000))
            m_parec.kill();
        m_parec.waitForFinished(5000);
    }
    qsizetype bytes() const { return m_pcm.size(); }
    int peak() const {
        int peak = 0;
        for (qsizetype i = 0; i + 1 < m_pcm.size(); i += 2)
            peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(m_pcm.constData() + i))));
        return peak;
    }

private:
    QProcess m_parec;
    QByteArray m_pcm;
};

} // namespace reedwise::test
