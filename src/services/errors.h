#pragma once

#include <QString>

#include <stdexcept>

namespace reedwise {

// Base of every error the core raises: a message in the base language (Russian).
class ReedwiseError : public std::runtime_error {
public:
    explicit ReedwiseError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A platform or I/O operation that did not succeed (store, player, microphone).
class OperationError : public ReedwiseError {
public:
    using ReedwiseError::ReedwiseError;
};

} // namespace reedwise
