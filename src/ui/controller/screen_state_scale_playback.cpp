#include "ui/controller/reedwise_screen_state.h"

namespace reedwise {

void ReedwiseScreenState::endScalePlayback() {
    m_scaleTimer.reset();
    m_scaleDirection.reset();
}

} // namespace reedwise
