#pragma once

#include "services/preference_store.h"

#include <QSettings>

#include <memory>

namespace reedwise {

// The preference store on QSettings: the application's own settings file, or a given file.
// Values are kept as text; each obtain starts from a fresh QSettings, so an error of an earlier
// operation does not stick to later ones.
class QtPreferenceStore final : public PreferenceStore {
public:
    // The default QSettings of the application (organization and application name).
    QtPreferenceStore();
    // An INI file at filePath.
    explicit QtPreferenceStore(const QString& filePath);
    ~QtPreferenceStore() override;

    QCoro::Task<void> obtain() override;
    std::optional<QString> readText(const QString& key) override;
    QCoro::Task<bool> writeText(const QString& key, const QString& text) override;

private:
    QSettings& settings();
    QString filePath() const;

    QString m_filePath;
    std::unique_ptr<QSettings> m_settings;
};

} // namespace reedwise
