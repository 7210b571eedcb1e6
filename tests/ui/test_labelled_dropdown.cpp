#include "presentation/palette.h"
#include "ui/kit/labelled_dropdown.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace reedwise;

namespace {

DropdownModel threeItems(int value = 1) {
    DropdownModel model;
    model.items = LabelledDropdown::items(
        {QStringLiteral("Один"), QStringLiteral("Два"), QStringLiteral("Три")});
    model.label = QStringLiteral("Метка");
    model.value = value;
    return model;
}

QList<QAction*> itemActions(QMenu* menu) {
    QList<QAction*> actions;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            actions.append(action);
        }
    }
    return actions;
}

// A shown window holding one dropdown of the given width, recording its choices.
struct Shown {
    explicit Shown(DropdownModel model, int width = 120) {
        dropdown = new LabelledDropdown(
            QStringLiteral("key"), std::move(model), [this](int v) { chosen.append(v); }, &window);
        dropdown->setGeometry(10, 30, width, dropdown->sizeHint().height());
        window.resize(300, 200);
        window.show();
    }
    bool exposed() { return QTest::qWaitForWindowExposed(&window); }
    // Opens the menu and waits until it shows.
    bool open() {
        dropdown->openMenu();
        return QTest::qWaitFor(
            [this] { return dropdown->menu() && dropdown->menu()->isVisible(); });
    }
    // Rebuilds the field with each choice, as the screen's owner does.
    void rebuildOnChoice() {
        dropdown->setOnChanged([this](int v) {
            chosen.append(v);
            DropdownModel next = dropdown->model();
            next.value = v;
            dropdown->setModel(next);
        });
    }

    QWidget window;
    LabelledDropdown* dropdown = nullptr;
    QList<int> chosen;
};

} // namespace

class LabelledDropdownTest : public QObject {
    Q_OBJECT
private slots:
    void itemsNumberTheirTexts() {
        const QList<DropdownItem> items =
            LabelledDropdown::items({QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0], (DropdownItem{0, QStringLiteral("a"), true, false}));
        QCOMPARE(items[1], (DropdownItem{1, QStringLiteral("b"), true, false}));
    }

    void closedFieldShowsSelectedLabel_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("withLabels");
        QTest::addColumn<QString>("shown");
        QTest::newRow("item text") << 2 << false << QStringLiteral("Три");
        QTest::newRow("selected label") << 2 << true << QStringLiteral("3");
        QTest::newRow("no such value") << 7 << true << QString();
    }
    void closedFieldShowsSelectedLabel() {
        QFETCH(int, value);
        QFETCH(bool, withLabels);
        QFETCH(QString, shown);
        DropdownModel model = threeItems(value);
        if (withLabels) {
            model.selectedLabels = QStringList{"1", "2", "3"};
        }
        LabelledDropdown dropdown(QStringLiteral("key"), model, {});
        QCOMPARE(dropdown.shownText(), shown);
        QCOMPARE(dropdown.objectName(), QStringLiteral("key"));
    }

    // Every way of opening the menu, then a choice of the item already selected: the
    // callback still runs, with that value.
    void choosingTheSelectedItemStillCalls_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("pointer") << QStringLiteral("pointer");
        QTest::newRow("space") << QStringLiteral("space");
        QTest::newRow("enter") << QStringLiteral("enter");
        QTest::newRow("accessible press") << QStringLiteral("press");
        QTest::newRow("accessible show menu") << QStringLiteral("menu");
    }
    void choosingTheSelectedItemStillCalls() {
        QFETCH(QString, how);
        Shown shown(threeItems(1));
        QVERIFY(shown.exposed());
        LabelledDropdown* dropdown = shown.dropdown;
        dropdown->setFocus();
        if (how == QLatin1String("pointer")) {
            QTest::mouseClick(dropdown, Qt::LeftButton);
        } else if (how == QLatin1String("space")) {
            QTest::keyClick(dropdown, Qt::Key_Space);
        } else if (how == QLatin1String("enter")) {
            QTest::keyClick(dropdown, Qt::Key_Return);
        } else {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(dropdown);
            QAccessibleActionInterface* actions = node->actionInterface();
            QVERIFY(actions);
            actions->doAction(how == QLatin1String("press")
                                  ? QAccessibleActionInterface::pressAction()
                                  : QAccessibleActionInterface::showMenuAction());
        }
        QTRY_VERIFY(dropdown->menu() && dropdown->menu()->isVisible());
        QMenu* menu = dropdown->menu();
        QCOMPARE(menu->activeAction(), itemActions(menu)[1]);
        QVERIFY(itemActions(menu)[1]->isChecked());
        // The open menu is the field's accessible child; its item's own press is how a
        // screen reader chooses it.
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(dropdown);
        QCOMPARE(field->childCount(), 1);
        QCOMPARE(field->child(0)->object(), menu);
        QCOMPARE(field->indexOfChild(field->child(0)), 0);
        QAccessibleInterface* item = field->child(0)->child(1);
        QVERIFY(item);
        QCOMPARE(item->text(QAccessible::Name), QStringLiteral("Два"));
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(shown.chosen, QList<int>{1});
        QTRY_VERIFY(!dropdown->menu());
        QCOMPARE(field->childCount(), 0);
    }

    void dismissingCallsNothing() {
        Shown shown(threeItems(0));
        QVERIFY(shown.exposed());
        LabelledDropdown* dropdown = shown.dropdown;
        QVERIFY(shown.open());
        QTest::keyClick(dropdown->menu(), Qt::Key_Escape);
        QTRY_VERIFY(!dropdown->menu());
        QVERIFY(shown.chosen.isEmpty());
    }

    void keyboardChoosesAnotherItem() {
        Shown shown(threeItems(0));
        QVERIFY(shown.exposed());
        LabelledDropdown* dropdown = shown.dropdown;
        QVERIFY(shown.open());
        QTest::keyClick(dropdown->menu(), Qt::Key_Down);
        QTest::keyClick(dropdown->menu(), Qt::Key_Return);
        QTRY_COMPARE(shown.chosen, QList<int>{1});
    }

    void accessibleByLabelWithSelectedTextAsValue() {
        DropdownModel model = threeItems(2);
        model.selectedLabels = QStringList{"1", "2", "3"};
        LabelledDropdown dropdown(QStringLiteral("key"), model, {});
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&dropdown);
        QCOMPARE(node->role(), QAccessible::ComboBox);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Метка"));
        QCOMPARE(node->text(QAccessible::Value), QStringLiteral("3"));
        QVERIFY(node->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        model.value = 0;
        model.label = QStringLiteral("Другая");
        dropdown.setModel(model);
        QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Другая"));
        QCOMPARE(node->text(QAccessible::Value), QStringLiteral("1"));
    }

    void menuWidthAndDividers() {
        DropdownModel model = threeItems(0);
        model.items[0].dividerBelow = true;
        model.items[1].dividerBelow = true;
        model.menuWidth = 200;
        Shown shown(model, 90);
        QVERIFY(shown.exposed());
        LabelledDropdown* dropdown = shown.dropdown;
        QVERIFY(shown.open());
        QCOMPARE(dropdown->menu()->width(), 200);
        QStringList shape;
        for (QAction* action : dropdown->menu()->actions()) {
            shape.append(action->isSeparator() ? QStringLiteral("--") : action->text());
        }
        QCOMPARE(shape, (QStringList{"Один", "--", "Два", "--", "Три"}));
        dropdown->menu()->close();
        QTRY_VERIFY(!dropdown->menu());

        // Without a menu width the menu is as wide as the field.
        model.menuWidth.reset();
        dropdown->setModel(model);
        QVERIFY(shown.open());
        QCOMPARE(dropdown->menu()->width(), 90);
    }

    // Near the window's right edge the menu moves left, and up near its bottom, so that it
    // stays inside the window.
    void menuStaysInsideTheWindow() {
        DropdownModel model = threeItems(0);
        model.menuWidth = 250;
        Shown shown(model, 80);
        shown.window.resize(360, 200);
        shown.dropdown->move(270, 150);
        QVERIFY(shown.exposed());
        QVERIFY(shown.open());
        const QRect window(shown.window.mapToGlobal(QPoint(0, 0)), shown.window.size());
        QTRY_VERIFY2(window.contains(shown.dropdown->menu()->geometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(shown.dropdown->menu()->x())
                                    .arg(shown.dropdown->menu()->y())
                                    .arg(shown.dropdown->menu()->width())
                                    .arg(shown.dropdown->menu()->height())));
    }

    void typeAheadFindsTheNextItem_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<int>("found");
        // C Db D Eb E F F# G Ab A Bb B
        QTest::newRow("first A") << 0 << "a" << true << 8;
        QTest::newRow("next A") << 8 << "a" << true << 9;
        QTest::newRow("A again wraps") << 9 << "aa" << false << 8;
        QTest::newRow("longer search stays") << 8 << "ab" << false << 8;
        QTest::newRow("two letters") << 2 << "eb" << false << 3;
        QTest::newRow("sharp") << 5 << "f#" << false << 6;
        QTest::newRow("nothing") << 3 << "x" << true << -1;
    }
    void typeAheadFindsTheNextItem() {
        QFETCH(int, current);
        QFETCH(QString, search);
        QFETCH(bool, fresh);
        QFETCH(int, found);
        const QStringList keys{"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
        QCOMPARE(typeAheadIndex(keys, current, search, fresh), found);
    }

    // As on a combo box: on the closed field the arrows, Home, End and typing choose, and F4 or
    // Alt+Down open the menu, in which typing moves to an item and Enter chooses it.
    void keysWorkTheFieldAsAComboBox() {
        DropdownModel model;
        model.items = LabelledDropdown::items(
            {QStringLiteral("major"), QStringLiteral("dorian"), QStringLiteral("minor"),
             QStringLiteral("mixolydian"), QStringLiteral("blues")});
        model.value = 0;
        Shown shown(model);
        QVERIFY(shown.exposed());
        LabelledDropdown* dropdown = shown.dropdown;
        shown.rebuildOnChoice();
        dropdown->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dropdown, Qt::Key_Down);
        QTest::keyClick(dropdown, Qt::Key_Down);
        QTest::keyClick(dropdown, Qt::Key_Up);
        QTest::keyClick(dropdown, Qt::Key_End);
        QTest::keyClick(dropdown, Qt::Key_Down); // already the last: nothing
        QTest::keyClick(dropdown, Qt::Key_Home);
        QTest::keyClick(dropdown, Qt::Key_Up); // already the first: nothing
        QCOMPARE(shown.chosen, (QList<int>{1, 2, 1, 4, 0}));
        QCOMPARE(QApplication::focusWidget(), dropdown);
        shown.chosen.clear();
        QTest::keyClicks(dropdown, QStringLiteral("m"));
        QCOMPARE(shown.chosen, (QList<int>{2}));
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(dropdown, QStringLiteral("b"));
        QCOMPARE(shown.chosen, (QList<int>{2, 4}));
        QVERIFY(!dropdown->menu());

        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_F4, Qt::NoModifier}, std::pair{Qt::Key_Down, Qt::AltModifier}}) {
            QTest::keyClick(dropdown, key, modifiers);
            QTRY_VERIFY(dropdown->menu() && dropdown->menu()->isVisible());
            QTest::keyClick(dropdown->menu(), Qt::Key_Escape);
            QTRY_VERIFY(!dropdown->menu());
        }
        shown.chosen.clear();
        QVERIFY(shown.open());
        QMenu* menu = dropdown->menu();
        QTest::keyClicks(menu, QStringLiteral("m"));
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("major"));
        QTest::keyClicks(menu, QStringLiteral("m"));
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("minor"));
        QTest::keyClicks(menu, QStringLiteral("i"));
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("minor"));
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(menu, QStringLiteral("mix"));
        QCOMPARE(menu->activeAction()->text(), QStringLiteral("mixolydian"));
        QVERIFY(shown.chosen.isEmpty()); // moving is not choosing
        QTest::keyClick(menu, Qt::Key_Return);
        QTRY_COMPARE(shown.chosen, (QList<int>{3}));
    }

    // Commands close the menu after a divider: a press runs one once, from the event loop
    // after the menu has closed, and chooses nothing; the closed field's keys and typing pass
    // them by; in the open menu Down walks onto them and Enter runs the one it is on.
    void commandsFollowTheItemsAndChooseNothing() {
        DropdownModel model;
        model.items = LabelledDropdown::items(
            {QStringLiteral("Natural"), QStringLiteral("Easy"), QStringLiteral("Normal")});
        model.value = 2;
        Shown shown(model);
        QVERIFY(shown.exposed());
        LabelledDropdown* dropdown = shown.dropdown;
        QStringList ran;
        bool menuWasOpen = false;
        dropdown->setCommands({{QStringLiteral("cmd-edit"), QStringLiteral("Edit…"),
                                [&] {
                                    menuWasOpen = dropdown->menu() != nullptr;
                                    ran.append(QStringLiteral("edit"));
                                }},
                               {QStringLiteral("cmd-new"), QStringLiteral("New…"),
                                [&] { ran.append(QStringLiteral("new")); }}});

        QVERIFY(shown.open());
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(dropdown)->child(0);
        QVERIFY(menu);
        QStringList shownNames;
        for (int i = 0; i < menu->childCount(); ++i) {
            shownNames.append(menu->child(i)->role() == QAccessible::Separator
                                  ? QStringLiteral("---")
                                  : menu->child(i)->text(QAccessible::Name));
        }
        QCOMPARE(shownNames, (QStringList{QStringLiteral("Natural"), QStringLiteral("Easy"),
                                          QStringLiteral("Normal"), QStringLiteral("---"),
                                          QStringLiteral("Edit…"), QStringLiteral("New…")}));
        menu->child(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!dropdown->menu());
        QVERIFY(ran.isEmpty()); // not yet: the press has had its answer first
        QTRY_COMPARE(ran, QStringList{QStringLiteral("edit")});
        QVERIFY(!menuWasOpen);
        QVERIFY(shown.chosen.isEmpty());
        QCOMPARE(dropdown->model().value, 2);

        shown.rebuildOnChoice();
        dropdown->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dropdown, Qt::Key_End);
        QTest::keyClick(dropdown, Qt::Key_Down);
        QTest::keyClicks(dropdown, QStringLiteral("e"));
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        QTest::keyClicks(dropdown, QStringLiteral("n"));
        QCOMPARE(shown.chosen, (QList<int>{1, 2}));
        QTest::qWait(50);
        QCOMPARE(ran, QStringList{QStringLiteral("edit")});

        QVERIFY(shown.open());
        QMenu* open = dropdown->menu();
        QCOMPARE(open->activeAction()->text(), QStringLiteral("Normal"));
        QTest::keyClicks(open, QStringLiteral("e"));
        QCOMPARE(open->activeAction()->text(), QStringLiteral("Easy"));
        QTest::keyClick(open, Qt::Key_Down);
        QTest::keyClick(open, Qt::Key_Down);
        QTest::keyClick(open, Qt::Key_Down);
        QCOMPARE(open->activeAction()->objectName(), QStringLiteral("cmd-new"));
        QTest::keyClick(open, Qt::Key_Return);
        QTRY_COMPARE(ran, (QStringList{QStringLiteral("edit"), QStringLiteral("new")}));
        QVERIFY(!dropdown->menu());
        QCOMPARE(shown.chosen, (QList<int>{1, 2}));
    }

    void longSingleLineItemsAreCutToTheMenu() {
        DropdownModel model;
        model.items = LabelledDropdown::items({QString(200, QLatin1Char('x'))});
        model.menuWidth = 150;
        Shown shown(model, 90);
        QVERIFY(shown.exposed());
        LabelledDropdown* dropdown = shown.dropdown;
        QVERIFY(shown.open());
        const QString text = dropdown->menu()->actions().first()->text();
        QVERIFY(text.endsWith(QChar(0x2026)));
        QVERIFY(QFontMetrics(dropdown->menu()->font()).horizontalAdvance(text) < 150);
    }

    // The ring in the dark colour shows for keyboard focus only; the focused border is
    // brick red either way.
    void focusRingOnlyFromKeyboard() {
        QWidget window;
        auto* first = new QPushButton(QStringLiteral("x"), &window);
        first->setGeometry(0, 0, 20, 20);
        auto* dropdown = new LabelledDropdown(QStringLiteral("key"), threeItems(0), {}, &window);
        dropdown->setGeometry(10, 30, 120, dropdown->sizeHint().height());
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto ringPixel = [&] {
            const QImage image = dropdown->grab().toImage();
            const int y = dropdown->height() / 2;
            return image.pixel(3, y) == palette::ink;
        };
        first->setFocus(Qt::TabFocusReason);
        dropdown->setFocus(Qt::MouseFocusReason);
        QVERIFY(!ringPixel());
        first->setFocus(Qt::TabFocusReason);
        dropdown->setFocus(Qt::TabFocusReason);
        QVERIFY(ringPixel());
    }
};

QTEST_MAIN(LabelledDropdownTest)
#include "test_labelled_dropdown.moc"
