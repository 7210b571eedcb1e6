#include "music/errors.h"

namespace reedwise {

FormatError::FormatError(const QString& message, const QString& source)
    : ReedwiseError(message)
    , m_source(source) {}

RangeError::RangeError(long long value, long long min, long long max, const QString& name)
    : ReedwiseError(QStringLiteral("Invalid value: Not in inclusive range %1..%2: %3 (%4)")
                        .arg(min)
                        .arg(max)
                        .arg(value)
                        .arg(name))
    , m_value(value)
    , m_min(min)
    , m_max(max)
    , m_name(name) {}

} // namespace reedwise
