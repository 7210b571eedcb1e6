// Renders the main screen offscreen to a PNG: the fresh-start selection (Richter harmonica in
// C, first position, major scale), with nothing stored and no sound. With --bendometer the
// Bendometer is open and hears a steady harmonica-like G4 12 cents flat from a stand-in
// microphone.
//   render_screenshot [--bendometer] OUT.png [WIDTH HEIGHT] [ru|en]
#include "bendometer/bendometer.h"
#include "services/preference_store.h"
#include "ui/app/app.h"
#include "ui/screen/reedwise_screen.h"

#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <numbers>

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPixmap>

#include <cstdio>

namespace {

// An empty store that keeps what is written for the run: the screen loads the defaults.
class MemoryStore final : public reedwise::PreferenceStore {
public:
    QCoro::Task<void> obtain() override { co_return; }
    std::optional<QString> readText(const QString& key) override {
        const auto it = m_values.constFind(key);
        return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<bool> writeText(const QString& key, const QString& text) override {
        m_values.insert(key, text);
        co_return true;
    }

private:
    QHash<QString, QString> m_values;
};

// A microphone that hears one steady tone: a fundamental with two overtones, in chunks of
// 1024 samples at the requested rate.
class ToneRecorder final : public reedwise::MicrophoneRecorder {
public:
    explicit ToneRecorder(double frequency)
        : m_frequency(frequency) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { emit pcmReceived(chunk()); });
    }
    QCoro::Task<bool> hasPermission() override { co_return true; }
    QCoro::Task<void> setConfigurationCallback(ConfigurationCallback callback) override {
        m_callback = std::move(callback);
        co_return;
    }
    QCoro::Task<void> startStream(reedwise::MicrophoneConfiguration configuration) override {
        m_rate = configuration.sampleRate;
        if (m_callback) {
            m_callback(configuration);
        }
        m_timer.start();
        co_return;
    }
    QCoro::Task<void> stop() override {
        m_timer.stop();
        co_return;
    }
    QCoro::Task<void> release() override {
        m_timer.stop();
        co_return;
    }

private:
    QByteArray chunk() {
        constexpr int samples = 1024;
        QByteArray pcm(2 * samples, Qt::Uninitialized);
        for (int i = 0; i < samples; ++i, ++m_sample) {
            const double t = double(m_sample) / m_rate;
            const double w = 2 * std::numbers::pi * m_frequency * t;
            const double x = 0.45 * std::sin(w) + 0.2 * std::sin(2 * w) + 0.1 * std::sin(3 * w);
            qToLittleEndian<qint16>(qint16(std::lround(x * 32767 * 0.8)), pcm.data() + 2 * i);
        }
        return pcm;
    }

    double m_frequency;
    int m_rate = 24000;
    qint64 m_sample = 0;
    QTimer m_timer;
    ConfigurationCallback m_callback;
};

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList args = application.arguments();
    const bool bendometer = args.removeAll(QStringLiteral("--bendometer")) > 0;
    if (args.size() < 2 || args.size() > 5) {
        std::fprintf(stderr,
                     "usage: render_screenshot [--bendometer] OUT.png [WIDTH HEIGHT] [ru|en]\n");
        return 2;
    }
    int width = 900, height = 1000;
    if (args.size() >= 4) {
        bool okWidth = false, okHeight = false;
        width = args[2].toInt(&okWidth);
        height = args[3].toInt(&okHeight);
        if (!okWidth || !okHeight || width < 200 || height < 200 || width > 4000 || height > 4000) {
            std::fprintf(stderr, "WIDTH and HEIGHT must be whole numbers from 200 to 4000\n");
            return 2;
        }
    }
    const QString language = args.size() == 3 || args.size() == 5 ? args.last() : "en";
    if (language != QLatin1String("ru") && language != QLatin1String("en")) {
        std::fprintf(stderr, "the language must be ru or en\n");
        return 2;
    }

    reedwise::PlatformServices services;
    services.createPreferenceStore = [] { return std::make_unique<MemoryStore>(); };
    if (bendometer) {
        // G4 12 cents flat: "Ниже" in blue, the needle left of the in-tune zone.
        const double g4 = 440.0 * std::pow(2.0, (67 - 69) / 12.0 - 12 / 1200.0);
        services.createMicrophoneRecorder = [g4] { return std::make_unique<ToneRecorder>(g4); };
    }
    reedwise::ReedwiseApp app(services, [language] { return QStringList{language}; }, {});
    app.resize(width, height);
    app.show();

    // The stored settings load on the event loop; the body replaces the spinner afterwards.
    QElapsedTimer clock;
    clock.start();
    while (!app.screen() || app.screen()->state().loading()) {
        if (clock.elapsed() > 10000) {
            std::fprintf(stderr, "the main screen did not finish loading\n");
            return 1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    if (bendometer) {
        reedwise::ReedwiseScreenState& state = app.screen()->state();
        state.switchSection();
        clock.restart();
        while (!state.meter() || !state.meter()->reading()) {
            if (clock.elapsed() > 10000) {
                std::fprintf(stderr, "the Bendometer heard nothing\n");
                return 1;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // Let the needle settle.
        clock.restart();
        while (clock.elapsed() < 400) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

    const QImage image = app.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!image.save(args[1], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    std::printf("%s: %dx%d\n", qPrintable(args[1]), image.width(), image.height());
    return 0;
}
