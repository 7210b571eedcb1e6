#pragma once

#include "ui/kit/labelled_dropdown.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

namespace reedwise::test {

// Opens the dropdown and picks the item named item, as a screen reader does: the field's
// press action, then the menu item's.
inline void chooseInDropdown(LabelledDropdown* dropdown, const QString& item, int wait = 5000) {
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(dropdown);
    field->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY_WITH_TIMEOUT(dropdown->menu() && dropdown->menu()->isVisible(), wait);
    QAccessibleInterface* menu = field->child(0);
    QVERIFY(menu);
    for (int i = 0; i < menu->childCount(); ++i) {
        if (menu->child(i)->text(QAccessible::Name) == item) {
            menu->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            break;
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(!dropdown->menu(), wait);
}

} // namespace reedwise::test
