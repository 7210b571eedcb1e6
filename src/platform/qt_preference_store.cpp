#include "platform/qt_preference_store.h"

#include "services/errors.h"

#include <QFile>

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
    if (m_settings->status() == QSettings::FormatError) {
        repairDamagedFile();
    }
    if (m_settings->status() != QSettings::NoError) {
        m_settings.reset();
        throw OperationError(unavailableMessage);
    }
    co_return;
}

void QtPreferenceStore::repairDamagedFile() {
    // A damaged file would otherwise fail every later write as well, and the settings could
    // never be saved again. Keep what can still be read, set the damaged file aside for
    // inspection, and start a clean file with the recovered values.
    QHash<QString, QVariant> recovered;
    for (const QString& key : m_settings->allKeys()) {
        recovered.insert(key, m_settings->value(key));
    }
    const QString path = m_settings->fileName();
    m_settings.reset();
    const QString aside = path + QStringLiteral(".damaged");
    QFile::remove(aside);
    if (!QFile::rename(path, aside)) {
        m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        return; // still damaged: obtain reports the store unavailable
    }
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    for (auto it = recovered.cbegin(); it != recovered.cend(); ++it) {
        m_settings->setValue(it.key(), it.value());
    }
    m_settings->sync();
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
