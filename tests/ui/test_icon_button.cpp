// Icon buttons paint their round ground themselves; every state looks as the poster style sheet
// draws the other tool buttons (those in Qt's own dialogs).
#include "presentation/palette.h"
#include "ui/kit/icon_button.h"
#include "ui/kit/vector_images.h"
#include "ui/screen/app_bar_icons.h"
#include "ui/theme/poster_theme.h"

#include <QResource>
#include <QTest>
#include <QToolButton>

using namespace reedwise;

class TestIconButton : public QObject {
    Q_OBJECT
private slots:
    void looksAsTheSheetDrawsAToolButton_data();
    void looksAsTheSheetDrawsAToolButton();
    void iconsShowTheirDrawingAtEverySize();
};

namespace {

enum class State { rest, hover, pressed, disabled, checked, hoverChecked };

void setUp(QToolButton& button, State state) {
    button.setAutoRaise(true);
    button.setIcon(appBarIcon(AppBarIcon::speakerOn, QColor::fromRgba(palette::ink)));
    button.setIconSize(QSize(24, 24));
    button.resize(48, 48);
    button.setCheckable(true);
    switch (state) {
    case State::rest:
        break;
    case State::hover:
        button.setAttribute(Qt::WA_UnderMouse);
        break;
    case State::pressed:
        button.setAttribute(Qt::WA_UnderMouse);
        button.setDown(true);
        break;
    case State::disabled:
        button.setEnabled(false);
        break;
    case State::checked:
        button.setChecked(true);
        break;
    case State::hoverChecked:
        button.setChecked(true);
        button.setAttribute(Qt::WA_UnderMouse);
        break;
    }
}

} // namespace

void TestIconButton::looksAsTheSheetDrawsAToolButton_data() {
    QTest::addColumn<State>("state");
    QTest::addColumn<QSize>("size");
    QTest::newRow("at rest") << State::rest << QSize(48, 48);
    QTest::newRow("under the pointer") << State::hover << QSize(48, 48);
    QTest::newRow("pressed") << State::pressed << QSize(48, 48);
    QTest::newRow("disabled") << State::disabled << QSize(48, 48);
    QTest::newRow("checked") << State::checked << QSize(48, 48);
    QTest::newRow("checked under the pointer") << State::hoverChecked << QSize(48, 48);
    QTest::newRow("wider than tall") << State::hover << QSize(64, 48);
    QTest::newRow("larger than its radius") << State::pressed << QSize(56, 56);
}

void TestIconButton::looksAsTheSheetDrawsAToolButton() {
    QFETCH(State, state);
    QFETCH(QSize, size);
    // Both on the app bar's ground, which shows through the translucent grounds.
    const auto onBar = [](QWidget& ground) {
        QPalette palette = ground.palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(palette::white));
        ground.setPalette(palette);
        ground.setAutoFillBackground(true);
        ground.resize(80, 60);
    };
    QWidget styled;
    onBar(styled);
    styled.setStyleSheet(posterTheme().styleSheet());
    QToolButton reference(&styled);
    setUp(reference, state);
    reference.resize(size);
    QWidget plain;
    onBar(plain);
    IconButton button(QStringLiteral("icon"), &plain);
    setUp(button, state);
    button.resize(size);

    const QImage expected = styled.grab(reference.geometry()).toImage();
    const QImage shown = plain.grab(button.geometry()).toImage();
    QCOMPARE(shown, expected);
    // Not trivially equal: the icon shows, and a ground where the sheet has one.
    QVERIFY(shown.pixel(size.width() / 2, size.height() / 2) !=
                shown.pixel(size.width() - 1, size.height() / 2) ||
            state == State::rest);
}

// The bar's ink at the usual sizes comes from pixels made at build time; they must be what the
// drawing gives now, and every other size and colour is drawn.
void TestIconButton::iconsShowTheirDrawingAtEverySize() {
    const QColor ink = QColor::fromRgba(palette::ink);
    VectorImages* images = vectorImages();
    QVERIFY(images);
    for (const AppBarIcon kind : allAppBarIcons) {
        for (const bool disabled : {false, true}) {
            const QIcon::Mode mode = disabled ? QIcon::Disabled : QIcon::Normal;
            for (const int edge : appBarIconEdges) {
                const QString name = appBarIconRenditionName(kind, edge, disabled);
                QVERIFY2(QResource(QStringLiteral(":/app-bar-icons/") + name).isValid(),
                         qPrintable(name));
                const QImage drawn =
                    paintAppBarIcon(*images, kind, ink, QSize(edge, edge), disabled);
                const QImage shown =
                    appBarIcon(kind, ink).pixmap(QSize(edge, edge), mode).toImage();
                QVERIFY2(shown == drawn, qPrintable(name));
            }
            const QColor other = QColor::fromRgba(palette::brickRed);
            for (const auto& [color, size] :
                 {std::pair{ink, QSize(40, 40)}, std::pair{other, QSize(24, 24)}}) {
                const QImage drawn = paintAppBarIcon(*images, kind, color, size, disabled);
                QImage blank(size, drawn.format());
                blank.fill(Qt::transparent);
                QVERIFY(drawn != blank);
                QCOMPARE(appBarIcon(kind, color).pixmap(size, mode).toImage(), drawn);
            }
        }
    }
}

QTEST_MAIN(TestIconButton)
#include "test_icon_button.moc"
