#pragma once

#include <QAccessible>

namespace reedwise {

// Installs factory the first time it is called for that factory, so that the first widget
// needing its accessible interface brings it in.
template <QAccessible::InterfaceFactory factory> void installAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace reedwise
