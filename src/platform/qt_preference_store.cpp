#include "platform/qt_preference_store.h"

#include "platform/qt_settings_file.h"
#include "services/errors.h"

#include <QFile>

namespace reedwise {

namespace {

const QString unavailableMessage = QStringLiteral("The settings store is unavailable");

} // namespace

QtPreferenceStore::QtPreferenceStore() = default;

QtPreferenceStore::QtPreferenceStore(const QString& filePath)
    : m_filePath(filePath) {}

QtPreferenceStore::~QtPreferenceStore() = default;

QString QtPreferenceStore::filePath() const {
    return m_filePath.isEmpty() ? QSettings().fileName() : m_filePath;
}

QCoro::Task<void> QtPreferenceStore::obtain() {
    m_settings.reset();
    const QtSettingsFile file(filePath());
    file.removeStaleLock();
    // A damaged file would lose values silently or fail every later write: it is set aside
    // and a clean one written before QSettings reads it here.
    if (!file.repairDamage())
        throw OperationError(unavailableMessage);
    // QSettings reads the whole file when it is created and keeps the error in status().
    m_settings = std::make_unique<QSettings>(file.path(), QSettings::IniFormat);
    if (m_settings->status() != QSettings::NoError) {
        m_settings.reset();
        throw OperationError(unavailableMessage);
    }
    co_return;
}

QSettings& QtPreferenceStore::settings() {
    if (!m_settings) {
        throw OperationError(unavailableMessage);
    }
    return *m_settings;
}

std::optional<QString> QtPreferenceStore::readText(const QString& key) {
    const QVariant value = settings().value(key);
    if (!value.isValid()) {
        return std::nullopt;
    }
    if (value.metaType().id() != QMetaType::QString) {
        throw OperationError(
            QStringLiteral("The settings store holds no text under the key %1").arg(key));
    }
    return value.toString();
}

QCoro::Task<bool> QtPreferenceStore::writeText(const QString& key, const QString& text) {
    QSettings& store = settings();
    const QtSettingsFile file(store.fileName());
    file.removeStaleLock();
    // QSettings would wait for another writer without a limit.
    if (!file.lockFree())
        co_return false;
    store.setValue(key, text);
    store.sync();
    co_return store.status() == QSettings::NoError;
}

} // namespace reedwise
