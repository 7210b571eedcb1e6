#pragma once

#include "services/errors.h"

#include <QString>

namespace reedwise {

// Text that does not have the expected form; carries the offending input.
class FormatError : public ReedwiseError {
public:
    FormatError(const QString& message, const QString& source);
    const QString& source() const { return m_source; }

private:
    QString m_source;
};

// A value outside [min, max]; carries the value, bounds and the name of the quantity.
class RangeError : public ReedwiseError {
public:
    RangeError(long long value, long long min, long long max, const QString& name);
    long long value() const { return m_value; }
    long long min() const { return m_min; }
    long long max() const { return m_max; }
    const QString& name() const { return m_name; }

private:
    long long m_value;
    long long m_min;
    long long m_max;
    QString m_name;
};

// A call whose arguments break the callee's contract.
class ArgumentError : public ReedwiseError {
public:
    using ReedwiseError::ReedwiseError;
};

} // namespace reedwise
