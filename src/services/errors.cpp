#include "services/errors.h"

namespace reedwise {

ReedwiseError::ReedwiseError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message) {}

} // namespace reedwise
