#include "platform/qt_preference_store.h"

#include "music/errors.h"

namespace reedwise {

namespace {

const QString unavailableMessage = QStringLiteral("Хранилище настроек недоступно");

} // namespace

QtPreferenceStore::QtPreferenceStore() = default;

QtPreferenceStore::QtPreferenceStore(const QString& filePath)
    : m_filePath(filePath) {}

QtPreferenceStore::~QtPreferenceStore() = default;

QCoro::Task<void> QtPreferenceStore::obtain() {
    // QSettings reads the whole file when it is created and keeps the error in status().
    m_settings = m_filePath.isEmpty()
                     ? std::make_unique<QSettings>()
                     : std::make_unique<QSettings>(m_filePath, QSettings::IniFormat);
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
            QStringLiteral("В хранилище настроек под ключом %1 записан не текст").arg(key));
    }
    return value.toString();
}

QCoro::Task<bool> QtPreferenceStore::writeText(const QString& key, const QString& text) {
    QSettings& store = settings();
    store.setValue(key, text);
    store.sync();
    co_return store.status() == QSettings::NoError;
}

} // namespace reedwise
