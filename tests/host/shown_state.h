#pragma once

#include "host/main_window.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/screen/reedwise_screen.h"

#include <QTest>

namespace reedwise::test {

// Shows the window and waits for its screen to have loaded the stored settings; the screen's
// controller, or null when that does not happen in time.
inline ReedwiseScreenState* shownState(MainWindow& window) {
    window.show();
    if (!QTest::qWaitFor([&] { return window.findChild<ReedwiseScreen*>() != nullptr; }, 10000))
        return nullptr;
    ReedwiseScreenState* state = &window.findChild<ReedwiseScreen*>()->state();
    if (!QTest::qWaitFor([&] { return !state->loading(); }, 10000))
        return nullptr;
    return state;
}

} // namespace reedwise::test
