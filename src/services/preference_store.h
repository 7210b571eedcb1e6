#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace reedwise {

// A key-value store of text values that survive a restart (the platform's preferences).
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // Makes the stored values available; afterwards readText answers at once from the store's
    // own copy. Throws OperationError when the store cannot be reached.
    virtual QCoro::Task<void> obtain() = 0;
    // The text under key, or none when nothing is stored there. Throws OperationError when the
    // key holds a value that is not text. Only valid after obtain.
    virtual std::optional<QString> readText(const QString& key) = 0;
    // Resolves to true when the text was stored, false when the store refused it. May throw
    // OperationError. Only valid after obtain.
    virtual QCoro::Task<bool> writeText(const QString& key, const QString& text) = 0;
};

} // namespace reedwise
