#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace reedwise::test {

// A PulseAudio server of the test's own, on a socket in a private folder, that the test may
// kill, restart and rearrange without disturbing the shared one of scripts/test-env.sh.
// use() points this process at it (PULSE_SERVER): call it before Qt first touches audio.
// Layout as in test-env.sh: the null sink "out", and "mic" (LoopMic) fed from its monitor.
class PrivateSoundServer {
public:
    PrivateSoundServer() { QDir(m_dir.path()).mkpath(QStringLiteral("runtime")); }
    ~PrivateSoundServer() { kill(SIGKILL); }

    QString address() const { return QStringLiteral("unix:") + m_dir.filePath("native"); }
    void use() const { qputenv("PULSE_SERVER", address().toUtf8()); }

    // Starts the server, with the microphone or without it; true once it answers.
    bool start(bool withMicrophone = true) {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath("runtime"));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        m_server.setProcessEnvironment(env);
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        // Goes with the test, also when a frozen program makes it end at once.
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                        QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--log-level=error"),
                        QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 "
                                       "socket=") +
                            m_dir.filePath("native"),
                        QStringLiteral("--load=module-null-sink sink_name=out")});
        if (!m_server.waitForStarted(5000))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (pactl({QStringLiteral("info")}) != 0) {
            if (waited.elapsed() > 10000)
                return false;
            QThread::msleep(20);
        }
        if (withMicrophone &&
            pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                   QStringLiteral("master=out.monitor"), QStringLiteral("source_name=mic"),
                   QStringLiteral("source_properties=device.description=LoopMic")}) != 0)
            return false;
        pactl({QStringLiteral("set-default-sink"), QStringLiteral("out")});
        if (withMicrophone)
            pactl({QStringLiteral("set-default-source"), QStringLiteral("mic")});
        return true;
    }

    void kill(int signal) {
        if (m_server.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_server.processId()), signal);
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    // pactl against this server; its exit code.
    int pactl(const QStringList& arguments) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("pactl"), arguments);
        if (!p.waitForFinished(10000))
            return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // The index of the loaded module whose arguments contain `arguments`; empty when none.
    QString moduleWith(const QString& arguments) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("pactl"),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
        p.waitForFinished(10000);
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
            if (line.contains(arguments))
                return line.section('\t', 0, 0);
        return {};
    }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PULSE_SERVER"), address());
        return env;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_server;
};

} // namespace reedwise::test
