// The launch splash and the shipped resources it and the theme rely on.
#include "ui/app/launch_splash.h"
#include "ui/theme/poster_theme.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

using namespace reedwise;

namespace {

constexpr auto wait = 5000;

struct SplashFixture {
    explicit SplashFixture(const QString& icon = QLatin1String(LaunchSplash::defaultIconPath))
        : child(new QWidget)
        , splash(child, nullptr, icon)
        , dismissed(&splash, &LaunchSplash::dismissed) {
        child->setObjectName(QStringLiteral("under-the-splash"));
        splash.resize(540, 720);
        splash.show();
    }

    QWidget* cover() const { return splash.findChild<QWidget*>(QStringLiteral("launch-splash")); }

    QWidget* child;
    LaunchSplash splash;
    QSignalSpy dismissed;
};

// Starts its clock when the first paint of the watched widget begins.
struct PaintClock : QObject {
    explicit PaintClock(QWidget* watched) { watched->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !clock.isValid()) {
            clock.start();
        }
        return false;
    }
    QElapsedTimer clock;
};

} // namespace

class TestLaunchSplash : public QObject {
    Q_OBJECT

private slots:
    void resourcesAreShipped();
    void iconShowsAtDeviceSize_data();
    void iconShowsAtDeviceSize();
    void partOfTheCoverRepaintsAsTheWhole_data();
    void partOfTheCoverRepaintsAsTheWhole();
    void staysAfterTheIconIsPainted();
    void laterFramesDoNotExtendIt();
    void missingIconEndsAtOnce_data();
    void missingIconEndsAtOnce();
    void makesTheChildAfterItsFirstFrame_data();
    void makesTheChildAfterItsFirstFrame();
};

void TestLaunchSplash::resourcesAreShipped() {
    QVERIFY(loadPosterFonts());
    const QImage icon(QLatin1String(LaunchSplash::defaultIconPath));
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.pixelColor(4, 4), QColor(0xF8, 0xD2, 0x92));
    const PosterTheme theme = posterTheme();
    QCOMPARE(QFontInfo(theme.appBarTitle()).family(), QStringLiteral("Oswald"));
    QCOMPARE(QFontInfo(theme.titleMedium()).family(), QStringLiteral("Oswald"));
    QFont roboto(QStringLiteral("Roboto"));
    roboto.setBold(true);
    QCOMPARE(QFontInfo(roboto).family(), QStringLiteral("Roboto"));
    QCOMPARE(theme.palette().color(QPalette::Highlight), QColor(0x19, 0x3F, 0x4B));
}

void TestLaunchSplash::iconShowsAtDeviceSize_data() {
    QTest::addColumn<QSize>("window");
    QTest::newRow("default window: the rendition") << QSize(540, 720);
    QTest::newRow("smaller: a rendition scaled down") << QSize(300, 200);
    QTest::newRow("larger: the icon scaled") << QSize(1500, 1400);
}

// The icon fills the fitted square, centred, and looks like the shipped icon scaled there.
void TestLaunchSplash::iconShowsAtDeviceSize() {
    QFETCH(QSize, window);
    auto* child = new QWidget;
    LaunchSplash splash(child);
    splash.resize(window);
    QWidget* cover = splash.findChild<QWidget*>(QStringLiteral("launch-splash"));
    QVERIFY(cover);
    const QImage shown = cover->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int edge = std::min(window.width(), window.height());
    const QImage expected = QImage(QLatin1String(LaunchSplash::defaultIconPath))
                                .scaled(edge, edge, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    const QPoint corner((window.width() - edge) / 2, (window.height() - edge) / 2);
    // Sampled across the icon: a shifted, cropped or blank icon differs by far more than
    // two renderings of one picture do.
    double difference = 0;
    int samples = 0;
    for (int y = edge / 64; y < edge; y += edge / 32) {
        for (int x = edge / 64; x < edge; x += edge / 32) {
            const QColor a = shown.pixelColor(corner + QPoint(x, y));
            const QColor b = expected.pixelColor(x, y);
            difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                          std::abs(a.blue() - b.blue());
            ++samples;
        }
    }
    difference /= 3.0 * samples;
    QVERIFY2(difference < 6, qPrintable(QString::number(difference)));
    // Outside the fitted square, only the field.
    if (window.width() > edge) {
        QCOMPARE(shown.pixelColor(corner.x() / 2, window.height() / 2), QColor(0xF8, 0xD2, 0x92));
    } else if (window.height() > edge) {
        QCOMPARE(shown.pixelColor(window.width() / 2, corner.y() / 2), QColor(0xF8, 0xD2, 0x92));
    }
}

void TestLaunchSplash::partOfTheCoverRepaintsAsTheWhole_data() {
    // The default window shows the icon from y = 90 to 630, in strips of 64 rows.
    QTest::addColumn<QRect>("band");
    QTest::newRow("across two strips") << QRect(0, 330, 540, 40);
    QTest::newRow("a sliver at the icon's top edge") << QRect(100, 85, 50, 10);
    QTest::newRow("the last, shorter strip") << QRect(0, 600, 540, 40);
    QTest::newRow("clear of the icon") << QRect(0, 0, 540, 80);
}

// A change beneath repaints only part of the cover: that part looks as in a whole paint.
void TestLaunchSplash::partOfTheCoverRepaintsAsTheWhole() {
    QFETCH(QRect, band);
    auto* child = new QWidget;
    LaunchSplash splash(child);
    splash.resize(540, 720);
    QWidget* cover = splash.findChild<QWidget*>(QStringLiteral("launch-splash"));
    QVERIFY(cover);
    const QImage whole = cover->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Black where the paint leaves a hole, so a part left out shows.
    QImage part(cover->size(), QImage::Format_RGB32);
    part.fill(Qt::black);
    cover->render(&part, band.topLeft(), QRegion(band));
    QCOMPARE(part.copy(band), whole.copy(band));
}

void TestLaunchSplash::staysAfterTheIconIsPainted() {
    SplashFixture f;
    QVERIFY(f.splash.splashVisible());
    // The application starts underneath from the first frame.
    QVERIFY(f.child->isVisible());
    QCOMPARE(f.child->size(), f.splash.size());
    PaintClock painted(f.cover());
    QTRY_VERIFY_WITH_TIMEOUT(f.splash.dismissTimer(), wait);
    QVERIFY(painted.clock.isValid());
    QCOMPARE(f.splash.dismissTimer()->interval(), 650);
    // A coarse timer may fire up to 5% early.
    QCOMPARE(f.splash.dismissTimer()->timerType(), Qt::PreciseTimer);
    QVERIFY(f.splash.splashVisible());
    const QImage frame = f.splash.grab().toImage();
    QCOMPARE(frame.pixelColor(2, 2), QColor(0xF8, 0xD2, 0x92));

    QVERIFY(f.dismissed.wait(wait));
    // Never early: the icon stays its whole 650 ms after its first frame.
    QVERIFY2(painted.clock.elapsed() >= 650, qPrintable(QString::number(painted.clock.elapsed())));
    QVERIFY(!f.splash.splashVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!f.cover(), wait);
    QCOMPARE(f.dismissed.count(), 1);
}

void TestLaunchSplash::laterFramesDoNotExtendIt() {
    SplashFixture f;
    QTRY_VERIFY_WITH_TIMEOUT(f.splash.dismissTimer(), wait);
    QTimer* timer = f.splash.dismissTimer();
    const int id = timer->timerId();
    const int before = timer->remainingTime();
    f.cover()->repaint();
    f.splash.resize(600, 800);
    f.cover()->repaint();
    QCOMPARE(f.splash.dismissTimer(), timer);
    QCOMPARE(timer->timerId(), id);
    QVERIFY(timer->remainingTime() <= before);
}

void TestLaunchSplash::missingIconEndsAtOnce_data() {
    QTest::addColumn<QByteArray>("contents"); // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("undecodable") << QByteArray("\x89PNG\r\n\x1a\n not really an image");
}

void TestLaunchSplash::missingIconEndsAtOnce() {
    QFETCH(QByteArray, contents);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("icon.png"));
    if (!contents.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    SplashFixture f(path);
    QTRY_VERIFY_WITH_TIMEOUT(f.splash.dismissTimer(), wait);
    QCOMPARE(f.splash.dismissTimer()->interval(), 0);
    QVERIFY(f.dismissed.count() == 1 || f.dismissed.wait(wait));
    QVERIFY(!f.splash.splashVisible());
    QVERIFY(f.child->isVisible());
}

void TestLaunchSplash::makesTheChildAfterItsFirstFrame_data() {
    QTest::addColumn<QString>("icon");
    QTest::newRow("icon") << QString::fromLatin1(LaunchSplash::defaultIconPath);
    QTest::newRow("missing icon") << QStringLiteral(":/docs/no-such-icon.png");
}

void TestLaunchSplash::makesTheChildAfterItsFirstFrame() {
    QFETCH(QString, icon);
    int made = 0;
    LaunchSplash splash(
        [&made]() -> QWidget* {
            ++made;
            return new QWidget;
        },
        nullptr, icon);
    QSignalSpy created(&splash, &LaunchSplash::childCreated);
    QCOMPARE(made, 0);
    QVERIFY(!splash.child());
    splash.resize(300, 400);
    splash.show();
    QVERIFY(created.wait(wait));
    QCOMPARE(made, 1);
    QVERIFY(splash.child()->isVisible());
    QCOMPARE(splash.child()->size(), splash.size());
    QTRY_VERIFY_WITH_TIMEOUT(!splash.splashVisible(), wait);
    QCOMPARE(made, 1);
}

QTEST_MAIN(TestLaunchSplash)
#include "test_launch_splash.moc"
