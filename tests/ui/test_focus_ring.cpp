#include "presentation/palette.h"
#include "ui/kit/focus_ring.h"

#include <QImage>
#include <QtTest>

using namespace reedwise;

class FocusRingTest : public QObject {
    Q_OBJECT
private slots:
    void ringIsInsideTheBounds() {
        QImage image(40, 30, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            paintFocusRing(painter, QRectF(5, 5, 30, 20));
        }
        const QRgb navy = palette::ink;
        // Both pixel rows and columns of the 2 px ring are dark, the pixel outside is not,
        // and neither is the content inside the ring.
        for (const QPoint p : {QPoint(5, 15), QPoint(6, 15), QPoint(34, 15), QPoint(33, 15),
                               QPoint(20, 5), QPoint(20, 6), QPoint(20, 24), QPoint(20, 23)})
            QCOMPARE(image.pixel(p), navy);
        for (const QPoint p : {QPoint(4, 15), QPoint(35, 15), QPoint(20, 4), QPoint(20, 25),
                               QPoint(7, 15), QPoint(20, 15)})
            QCOMPARE(image.pixel(p), QColor(Qt::white).rgba());
    }

    void visibleOnlyForKeyboardFocus_data() {
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::addColumn<bool>("visible");
        QTest::newRow("tab") << Qt::TabFocusReason << true;
        QTest::newRow("backtab") << Qt::BacktabFocusReason << true;
        QTest::newRow("shortcut") << Qt::ShortcutFocusReason << true;
        QTest::newRow("mouse") << Qt::MouseFocusReason << false;
        QTest::newRow("program") << Qt::OtherFocusReason << false;
    }
    void visibleOnlyForKeyboardFocus() {
        QFETCH(Qt::FocusReason, reason);
        QFETCH(bool, visible);
        FocusRingState state;
        state.focusIn(QFocusEvent(QEvent::FocusIn, reason));
        QCOMPARE(state.visible(), visible);
    }

    void clickClearsAndKeyRestores() {
        FocusRingState state;
        state.focusIn(QFocusEvent(QEvent::FocusIn, Qt::TabFocusReason));
        QVERIFY(state.visible());
        // A menu opened from the control and closed again keeps the ring.
        QVERIFY(!state.focusOut(QFocusEvent(QEvent::FocusOut, Qt::PopupFocusReason)));
        QVERIFY(!state.focusIn(QFocusEvent(QEvent::FocusIn, Qt::PopupFocusReason)));
        QVERIFY(state.visible());
        QVERIFY(state.focusOut(QFocusEvent(QEvent::FocusOut, Qt::MouseFocusReason)));
        QVERIFY(!state.visible());
        state.focusIn(QFocusEvent(QEvent::FocusIn, Qt::MouseFocusReason));
        QVERIFY(!state.visible());
        QVERIFY(state.keyUsed());
        QVERIFY(state.visible());
    }
};

QTEST_GUILESS_MAIN(FocusRingTest)
#include "test_focus_ring.moc"
