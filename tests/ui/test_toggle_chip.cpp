/*
 * Checks a toggle chip from outside, by using it, reading its state back and sampling its pixels.
 * A use by pointer, keyboard or accessibility must flip the selection and emit the signal, while a
 * change made by the owner must stay silent. The data slots feed rows to the slots of the same
 * name, and the fill and mark are read from a grabbed image.
 */
#include "presentation/palette.h"
#include "ui/kit/toggle_chip.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QSignalSpy>
#include <QtTest>

using namespace reedwise;

class ToggleChipTest : public QObject {
    Q_OBJECT
private slots:
    // Each way of using the chip flips it once and says so once.
    void everyPathTogglesOnce_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("pointer") << QStringLiteral("pointer");
        QTest::newRow("space") << QStringLiteral("space");
        QTest::newRow("enter") << QStringLiteral("enter");
        QTest::newRow("accessible press") << QStringLiteral("press");
        QTest::newRow("accessible toggle") << QStringLiteral("toggle");
    }
    void everyPathTogglesOnce() {
        QFETCH(QString, how);
        QWidget window;
        auto* chip = new ToggleChip(QStringLiteral("chip"), &window);
        chip->setText(QStringLiteral("Бенды"));
        chip->setGeometry(10, 10, 100, 32);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        chip->setFocus();
        QSignalSpy spy(chip, &ToggleChip::toggledByUser);
        // The same use runs twice, so both directions are covered: the first must report true, the
        // second false.
        const auto use = [&] {
            if (how == QLatin1String("pointer")) {
                QTest::mouseClick(chip, Qt::LeftButton);
            } else if (how == QLatin1String("space")) {
                QTest::keyClick(chip, Qt::Key_Space);
            } else if (how == QLatin1String("enter")) {
                QTest::keyClick(chip, Qt::Key_Return);
            } else {
                // The row names "press" and "toggle" both land here and differ only in the action
                // name, so both actions must be wired to the same flip.
                QAccessible::queryAccessibleInterface(chip)->actionInterface()->doAction(
                    how == QLatin1String("press") ? QAccessibleActionInterface::pressAction()
                                                  : QAccessibleActionInterface::toggleAction());
            }
        };
        use();
        // The count is polled because a path may deliver its flip through the event loop.
        QTRY_COMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), true);
        QVERIFY(chip->selected());
        use();
        QTRY_COMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
        QVERIFY(!chip->selected());
    }

    void ownerStateSetsLookOnly() {
        ToggleChip chip(QStringLiteral("chip"));
        QSignalSpy spy(&chip, &ToggleChip::toggledByUser);
        chip.setSelected(true);
        QVERIFY(chip.selected());
        QCOMPARE(spy.size(), 0);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&chip);
        // The node is asked after setSelected(), so the checked state has to follow the owner's
        // change too.
        QVERIFY(node->state().checked);
        chip.setAccessibleName(QStringLiteral("Слайдер"));
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Слайдер"));
    }

    // The selected fill, and the check mark only where the chip asks for one.
    void checkmarkAndFill_data() {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("checkmark");
        QTest::newRow("off") << false << true;
        QTest::newRow("on with mark") << true << true;
        QTest::newRow("on without mark") << true << false;
    }
    void checkmarkAndFill() {
        QFETCH(bool, selected);
        QFETCH(bool, checkmark);
        ToggleChip chip(QStringLiteral("chip"));
        // The symbol takes up room but paints nothing, so dark pixels found later cannot come from
        // it.
        chip.setSymbol([](QPainter&, const QRectF&) {}, QSizeF(10, 10));
        chip.setShowsCheckmark(checkmark);
        chip.setSelected(selected);
        chip.resize(80, 32);
        const QImage image = chip.grab().toImage();
        const QRgb fill = selected ? palette::chipSelectedFill : palette::chipFill;
        // Four pixels in at mid-height is clear of both the corners and the content.
        QCOMPARE(image.pixel(4, 16), fill);
        // The mark sits left of the centred symbol; without one the spot keeps the fill.
        bool inked = false;
        for (int x = 20; x < 40; ++x) {
            for (int y = 8; y < 24; ++y) {
                if (qGray(image.pixel(x, y)) < 100) {
                    inked = true;
                }
            }
        }
        // Ink is expected only in the "on with mark" row; "off" asks for a mark but is not
        // selected.
        QCOMPARE(inked, selected && checkmark);
    }
};

QTEST_MAIN(ToggleChipTest)
#include "test_toggle_chip.moc"
