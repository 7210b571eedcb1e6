// Renders the main screen offscreen to a PNG: the fresh-start selection (Richter harmonica in
// C, first position, major scale), with nothing stored and no sound or microphone.
//   render_screenshot OUT.png [WIDTH HEIGHT] [ru|en]
#include "services/preference_store.h"
#include "ui/app/app.h"
#include "ui/screen/reedwise_screen.h"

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

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 2 || args.size() > 5) {
        std::fprintf(stderr, "usage: render_screenshot OUT.png [WIDTH HEIGHT] [ru|en]\n");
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

    const QImage image = app.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (!image.save(args[1], "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    std::printf("%s: %dx%d\n", qPrintable(args[1]), image.width(), image.height());
    return 0;
}
