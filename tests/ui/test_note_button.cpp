#include "ui/kit/note_button.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>

#include <memory>

using namespace reedwise;

namespace {

struct Calls {
    QStringList log;
};

// A shown button of 60 x 30 whose callbacks write to a log.
struct Fixture {
    Calls calls;
    QWidget window;
    NoteButton* button;

    Fixture() {
        auto* child = new QWidget;
        child->setObjectName(QStringLiteral("content"));
        button = new NoteButton([this] { calls.log << QStringLiteral("play"); },
                                [this] { calls.log << QStringLiteral("sustain"); },
                                [this] { calls.log << QStringLiteral("release"); }, 3, child,
                                QStringLiteral("harp-note-3-draw-0"), &window);
        button->setAccessibleName(QStringLiteral("4, Вдох, D5, ступень 2, Нота лада"));
        button->setGeometry(0, 0, 60, 30);
        window.resize(60, 30);
        window.show();
    }
};

} // namespace

class TestNoteButton : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A short platform press-and-hold interval keeps the long-press cases quick.
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(60);
        QCOMPARE(NoteButton::longPressInterval(), 60);
    }

    void keyAndChild() {
        Fixture f;
        QCOMPARE(f.button->objectName(), QStringLiteral("harp-note-3-draw-0"));
        QCOMPARE(f.button->child()->objectName(), QStringLiteral("content"));
        QCOMPARE(f.button->child()->parentWidget(), f.button);
        QCOMPARE(f.button->child()->geometry(), f.button->rect());
        QCOMPARE(f.button->radius(), 3.0);
        QVERIFY(!f.button->pointerPressed());
    }

    void pointerDownPlaysAtOnceAndTapPlaysOnce() {
        Fixture f;
        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(30, 15));
        QCOMPARE(f.calls.log, QStringList{QStringLiteral("play")});
        QVERIFY(f.button->pointerPressed());
        QVERIFY(f.button->isDown()); // the press effect shows
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(30, 15));
        QCOMPARE(f.calls.log, QStringList{QStringLiteral("play")});
        QVERIFY(!f.button->pointerPressed());
        // The long-press interval passing after a tap changes nothing.
        QTest::qWait(NoteButton::longPressInterval() * 2);
        QCOMPARE(f.calls.log, QStringList{QStringLiteral("play")});
    }

    void releasedOutsideCancelsTheTap() {
        Fixture f;
        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(30, 15));
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(200, 200));
        QCOMPARE(f.calls.log, QStringList{QStringLiteral("play")});
        QVERIFY(!f.button->pointerPressed());
    }

    void movingAwayCancelsTapAndLongPress() {
        Fixture f;
        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(5, 15));
        QTest::mouseMove(f.button, QPoint(55, 15));
        QVERIFY(!f.button->pointerPressed());
        QTest::qWait(NoteButton::longPressInterval() * 3);
        QTest::mouseMove(f.button, QPoint(10, 15));
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(10, 15));
        // The note started at the touch; no sustain, no second note, nothing to release.
        QCOMPARE(f.calls.log, QStringList{QStringLiteral("play")});
    }

    void longPressSustainsAndItsReleaseReleases() {
        Fixture f;
        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(30, 15));
        QTRY_COMPARE_WITH_TIMEOUT(
            f.calls.log, (QStringList{QStringLiteral("play"), QStringLiteral("sustain")}), 5000);
        QVERIFY(f.button->longPressActive());
        QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(30, 15));
        QCOMPARE(f.calls.log, (QStringList{QStringLiteral("play"), QStringLiteral("sustain"),
                                           QStringLiteral("release")}));
        QVERIFY(!f.button->pointerPressed());
        QVERIFY(!f.button->isDown());
    }

    void cancelledPointerReleases_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("hidden") << 0;
        QTest::newRow("disabled") << 1;
        QTest::newRow("window deactivated") << 2;
    }
    void cancelledPointerReleases() {
        QFETCH(int, how);
        Fixture f;
        QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(30, 15));
        if (how == 0) {
            f.button->hide();
        } else if (how == 1) {
            f.button->setEnabled(false);
        } else {
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(f.button, &deactivate);
        }
        QCOMPARE(f.calls.log, (QStringList{QStringLiteral("play"), QStringLiteral("release")}));
        QVERIFY(!f.button->pointerPressed());
        // No sustain follows a cancelled press.
        QTest::qWait(NoteButton::longPressInterval() * 2);
        QCOMPARE(f.calls.log.size(), 2);
    }

    void hidingAnIdleButtonReleasesNothing() {
        Fixture f;
        f.button->hide();
        QVERIFY(f.calls.log.isEmpty());
    }

    void longPressStartsBeforeTheShortNoteFades_data() {
        QTest::addColumn<int>("platform");
        QTest::addColumn<int>("expected");
        QTest::newRow("X11 default 800 ms") << 800 << 500;
        QTest::newRow("shorter platform value kept") << 60 << 60;
        QTest::newRow("exactly the limit") << 500 << 500;
    }
    void longPressStartsBeforeTheShortNoteFades() {
        QFETCH(int, platform);
        QFETCH(int, expected);
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(platform);
        const int interval = NoteButton::longPressInterval();
        QGuiApplication::styleHints()->setMousePressAndHoldInterval(60);
        QCOMPARE(interval, expected);
    }

    void keyboardActivationPlaysAShortNote_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier);
        QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void keyboardActivationPlaysAShortNote() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Fixture f;
        f.button->setFocus();
        QTest::keyClick(f.button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.calls.log, QStringList{QStringLiteral("play")});
        f.button->click();
        QCOMPARE(f.calls.log, (QStringList{QStringLiteral("play"), QStringLiteral("play")}));
    }

    void announcedAsOneButton() {
        Fixture f;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(f.button);
        QVERIFY(node);
        QCOMPARE(node->role(), QAccessible::Button);
        QCOMPARE(node->text(QAccessible::Name),
                 QStringLiteral("4, Вдох, D5, ступень 2, Нота лада"));
        QCOMPARE(node->childCount(), 0); // the content is not announced separately
        QAccessibleActionInterface* actions = node->actionInterface();
        QVERIFY(actions);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(f.calls.log, QStringList{QStringLiteral("play")});
    }
};

QTEST_MAIN(TestNoteButton)
#include "test_note_button.moc"
