#pragma once

#include "music/key_selection.h"
#include "music/theory.h"
#include "settings/app_language.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace reedwise {

// The user's whole selection and display preferences. Immutable: a change makes a new record.
// Every record holds values in their valid ranges; the constructor refuses anything else.
class AppSettings {
public:
    // Replacements for copyWith; a member left empty keeps the current value. volume and
    // tempo are deliberately absent: no control of the program changes them.
    struct Changes {
        std::optional<AppLanguage> language = std::nullopt;
        std::optional<KeySelection> keys = std::nullopt;
        std::optional<int> tuningIndex = std::nullopt;
        std::optional<int> scaleIndex = std::nullopt;
        std::optional<HarpRegister> harpRegister = std::nullopt;
        std::optional<bool> bends = std::nullopt;
        std::optional<bool> overbends = std::nullopt;
        std::optional<bool> slider = std::nullopt;
        std::optional<bool> numbers = std::nullopt;
        std::optional<bool> onlyScale = std::nullopt;
        std::optional<double> bendometerA4Frequency = std::nullopt;
        std::optional<QList<HarpTuning>> customTunings = std::nullopt;
        std::optional<bool> tabLabels = std::nullopt;
        std::optional<QString> lastTab = std::nullopt;
    };

    static constexpr double defaultVolume = 0.4;
    static constexpr double defaultBendometerA4Frequency = 440.0;
    static constexpr int defaultTempo = 90;
    static constexpr int minTempo = 40;
    static constexpr int maxTempo = 200;

    // Every field of a record by name, for designated initialisers; a field left out keeps
    // the default of a fresh start.
    struct Fields {
        AppLanguage language = AppLanguage::system;
        KeySelection keys{0, 1};
        int tuningIndex = 0;
        int scaleIndex = 0;
        HarpRegister harpRegister = HarpRegister::standard;
        bool bends = true;
        bool overbends = false;
        bool slider = false;
        bool numbers = false;
        bool onlyScale = false;
        double volume = defaultVolume;
        double bendometerA4Frequency = defaultBendometerA4Frequency;
        int tempo = defaultTempo;
        // The user's own tunings; tuningIndex counts them after the built-in ones.
        QList<HarpTuning> customTunings = {};
        // Cells, cards and charts labelled with harmonica tab, over numbers.
        bool tabLabels = false;
        // The text of the tab sheet, kept across restarts.
        QString lastTab = QString();
    };

    // The defaults of a fresh start.
    AppSettings() = default;
    // Throws RangeError for an integer field out of range (harp key 0..11, position 1..12,
    // tuning and scale indices into their tables, tempo 40..200) and ArgumentError for a
    // volume outside 0..1 or an A4 frequency that is not detectable (45..4000 Hz), or not finite.
    explicit AppSettings(const Fields& fields);

    AppLanguage language() const { return m_language; }
    KeySelection keys() const { return m_keys; }
    int tuningIndex() const { return m_tuningIndex; }
    int scaleIndex() const { return m_scaleIndex; }
    HarpRegister harpRegister() const { return m_harpRegister; }
    bool bends() const { return m_bends; }
    bool overbends() const { return m_overbends; }
    bool slider() const { return m_slider; }
    bool numbers() const { return m_numbers; }
    bool onlyScale() const { return m_onlyScale; }
    double volume() const { return m_volume; }
    double bendometerA4Frequency() const { return m_bendometerA4Frequency; }
    int tempo() const { return m_tempo; }
    const QList<HarpTuning>& customTunings() const { return m_customTunings; }
    // harpTunings()[tuningIndex], or the custom tuning that the index counts to.
    const HarpTuning& tuning() const;
    bool tabLabels() const { return m_tabLabels; }
    const QString& lastTab() const { return m_lastTab; }

    // Same validation as the constructor. volume and tempo are always carried over.
    AppSettings copyWith(const Changes& changes) const;

    // The stored form: version 1, members in their fixed order; then "tabLabels" only when on
    // and "tab" only when not empty, so that a record without them is stored as before.
    nlohmann::ordered_json toJson() const;
    // Lenient: each missing, mistyped or out-of-range member falls back to its own default;
    // a foreign "version" gives the defaults. Never throws.
    // A stored tuning id is looked up among the built-in tunings, then customTunings; one that
    // is in neither (its file gone) gives the first tuning.
    static AppSettings fromJson(const nlohmann::ordered_json& object,
                                const QList<HarpTuning>& customTunings = {});

    // toJson written without whitespace.
    std::string toJsonText() const;
    // Decodes the text and reads it with fromJson; text that is not a JSON object gives the
    // defaults. Never throws.
    static AppSettings fromJsonText(std::string_view text,
                                    const QList<HarpTuning>& customTunings = {});

    bool operator==(const AppSettings&) const = default;

private:
    AppLanguage m_language = AppLanguage::system;
    KeySelection m_keys{0, 1};
    int m_tuningIndex = 0;
    int m_scaleIndex = 0;
    HarpRegister m_harpRegister = HarpRegister::standard;
    bool m_bends = true;
    bool m_overbends = false;
    bool m_slider = false;
    bool m_numbers = false;
    bool m_onlyScale = false;
    double m_volume = defaultVolume;
    double m_bendometerA4Frequency = defaultBendometerA4Frequency;
    int m_tempo = defaultTempo;
    QList<HarpTuning> m_customTunings;
    bool m_tabLabels = false;
    QString m_lastTab;
};

} // namespace reedwise
