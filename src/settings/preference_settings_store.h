#pragma once

#include "services/preference_store.h"
#include "settings/app_settings.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace reedwise {

struct PlatformServices;

// Loads and saves the settings record as one JSON text under settingsKey. Writes are queued:
// they never overlap and reach the store in the order of the save calls.
class PreferenceSettingsStore {
public:
    using Factory = std::function<std::unique_ptr<PreferenceStore>()>;

    static const QString settingsKey;       // "reedwise.settings.v1"
    static const QString saveFailedMessage; // a source text, never shown

    // The platform store is created on first use from the registered factory; a missing
    // factory, or one that gives nothing, makes load and save fail with OperationError.
    explicit PreferenceSettingsStore(const PlatformServices& services);
    explicit PreferenceSettingsStore(Factory factory);
    explicit PreferenceSettingsStore(std::unique_ptr<PreferenceStore> store);
    ~PreferenceSettingsStore();

    PreferenceSettingsStore(const PreferenceSettingsStore&) = delete;
    PreferenceSettingsStore& operator=(const PreferenceSettingsStore&) = delete;

    // The stored record, or the defaults when nothing usable is stored. Throws OperationError
    // (or the platform store's error) when the store cannot be obtained or the key holds a
    // value that is not text. A stored tuning id may name one of customTunings.
    QCoro::Task<AppSettings> load(QList<HarpTuning> customTunings = {});
    // Encodes settings at once and queues the write. Throws OperationError with
    // saveFailedMessage when the store refuses the write, or the store's own error when it
    // cannot be obtained or the write fails. A failed write does not hold up later ones.
    // Safe to leave running after this object is gone.
    QCoro::Task<void> save(AppSettings settings);
    // True while a save has not reached the store.
    bool writing() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace reedwise
