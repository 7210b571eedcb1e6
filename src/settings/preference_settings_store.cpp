#include "settings/preference_settings_store.h"

#include "async/serial_queue.h"
#include "music/errors.h"
#include "services/platform_services.h"

namespace reedwise {

const QString PreferenceSettingsStore::settingsKey = QStringLiteral("reedwise.settings.v1");
const QString PreferenceSettingsStore::saveFailedMessage =
    QStringLiteral(QT_TRANSLATE_NOOP("Reedwise", "Could not save settings"));

// Shared with running saves, so a queued write can finish after its store object is gone.
struct PreferenceSettingsStore::State {
    Factory factory;
    std::unique_ptr<PreferenceStore> store;
    // Writes never overlap and land in the order of the save calls.
    SerialQueue writes;

    PreferenceStore& platformStore() {
        if (!store && factory) {
            store = factory();
        }
        if (!store) {
            throw OperationError(QStringLiteral("The settings store is unavailable"));
        }
        return *store;
    }
};

namespace {

QCoro::Task<void> writeRecord(std::shared_ptr<PreferenceSettingsStore::State> state, QString text) {
    PreferenceStore& store = state->platformStore();
    co_await store.obtain();
    if (!co_await store.writeText(PreferenceSettingsStore::settingsKey, text)) {
        throw OperationError(PreferenceSettingsStore::saveFailedMessage);
    }
}

} // namespace

PreferenceSettingsStore::PreferenceSettingsStore(const PlatformServices& services)
    : PreferenceSettingsStore(Factory(services.createPreferenceStore)) {}

PreferenceSettingsStore::PreferenceSettingsStore(Factory factory)
    : m_state(std::make_shared<State>()) {
    m_state->factory = std::move(factory);
}

PreferenceSettingsStore::PreferenceSettingsStore(std::unique_ptr<PreferenceStore> store)
    : m_state(std::make_shared<State>()) {
    m_state->store = std::move(store);
}

PreferenceSettingsStore::~PreferenceSettingsStore() = default;

QCoro::Task<AppSettings> PreferenceSettingsStore::load(QList<HarpTuning> customTunings) {
    const std::shared_ptr<State> state = m_state;
    PreferenceStore& store = state->platformStore();
    co_await store.obtain();
    const std::optional<QString> text = store.readText(settingsKey);
    if (!text) {
        co_return AppSettings({.customTunings = customTunings});
    }
    co_return AppSettings::fromJsonText(text->toStdString(), customTunings);
}

QCoro::Task<void> PreferenceSettingsStore::save(AppSettings settings) {
    // Encoded now: later changes of the caller's settings must not alter this write.
    const QString text = QString::fromStdString(settings.toJsonText());
    const std::shared_ptr<State> state = m_state;
    // (Queued outside the co_await: g++ 12 destroys temporaries of its operand twice.)
    QCoro::Task<void> write = state->writes.run([state, text] { return writeRecord(state, text); });
    co_await write;
}

bool PreferenceSettingsStore::writing() const {
    return m_state->writes.pending();
}

} // namespace reedwise
