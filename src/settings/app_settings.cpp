#include "settings/app_settings.h"

#include "music/errors.h"

#include <cmath>

namespace reedwise {

namespace {

using Json = nlohmann::ordered_json;

constexpr double minA4Frequency = 45.0;
constexpr double maxA4Frequency = 4000.0;

bool isValidVolume(double volume) {
    return std::isfinite(volume) && volume >= 0.0 && volume <= 1.0;
}

// The meter's range of detectable frequencies, which the A4 reference must lie in.
bool isValidA4Frequency(double frequency) {
    return std::isfinite(frequency) && frequency >= minA4Frequency && frequency <= maxA4Frequency;
}

void checkRange(long long value, long long min, long long max, const char* name) {
    if (value < min || value > max) {
        throw RangeError(value, min, max, QString::fromLatin1(name));
    }
}

// An integer is a number written without fraction or exponent: the parser keeps those as
// integer kinds, and "3.0" or "1e1" as floating point.
std::optional<int> readInteger(const Json& object, const char* key, int min, int max) {
    const auto it = object.find(key);
    if (it == object.end()) {
        return std::nullopt;
    }
    if (it->is_number_unsigned()) {
        const auto value = it->get<Json::number_unsigned_t>();
        if (value <= static_cast<Json::number_unsigned_t>(max) &&
            value >= static_cast<Json::number_unsigned_t>(std::max(min, 0))) {
            return static_cast<int>(value);
        }
        return std::nullopt;
    }
    if (it->is_number_integer()) {
        const auto value = it->get<Json::number_integer_t>();
        if (value >= min && value <= max) {
            return static_cast<int>(value);
        }
    }
    return std::nullopt;
}

std::optional<double> readNumber(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number()) {
        return std::nullopt;
    }
    return it->get<double>();
}

std::optional<bool> readBool(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean()) {
        return std::nullopt;
    }
    return it->get<bool>();
}

std::optional<QString> readString(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return std::nullopt;
    }
    const auto& text = it->get_ref<const Json::string_t&>();
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Absent or null reads as version 1; any other value must equal 1 as a number.
bool isVersionOne(const Json& object) {
    const auto it = object.find("version");
    if (it == object.end() || it->is_null()) {
        return true;
    }
    return it->is_number() && it->get<double>() == 1.0;
}

// Stored by id, so a record keeps its meaning when a table is reordered or extended.
int tuningIndexOf(const std::optional<QString>& id) {
    const auto& tunings = harpTunings();
    for (qsizetype i = 0; id && i < tunings.size(); ++i) {
        if (tunings[i].id() == *id) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

int scaleIndexOf(const std::optional<QString>& id) {
    const auto& scales = scaleDefinitions();
    for (qsizetype i = 0; id && i < scales.size(); ++i) {
        if (scales[i].id == *id) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

} // namespace

AppSettings::AppSettings(AppLanguage language, KeySelection keys, int tuningIndex, int scaleIndex,
                         HarpRegister harpRegister, bool bends, bool overbends, bool slider,
                         bool numbers, bool onlyScale, double volume, double bendometerA4Frequency,
                         int tempo)
    : m_language(language)
    , m_keys(keys)
    , m_tuningIndex(tuningIndex)
    , m_scaleIndex(scaleIndex)
    , m_harpRegister(harpRegister)
    , m_bends(bends)
    , m_overbends(overbends)
    , m_slider(slider)
    , m_numbers(numbers)
    , m_onlyScale(onlyScale)
    , m_volume(volume)
    , m_bendometerA4Frequency(bendometerA4Frequency)
    , m_tempo(tempo) {
    checkRange(keys.harpKey(), 0, 11, "harpKey");
    checkRange(keys.position(), 1, 12, "position");
    checkRange(tuningIndex, 0, harpTunings().size() - 1, "tuningIndex");
    checkRange(scaleIndex, 0, scaleDefinitions().size() - 1, "scaleIndex");
    checkRange(tempo, minTempo, maxTempo, "tempo");
    if (!isValidVolume(volume)) {
        throw ArgumentError(QStringLiteral("Громкость должна быть от 0 до 1"));
    }
    if (!isValidA4Frequency(bendometerA4Frequency)) {
        throw ArgumentError(QStringLiteral("Частота A4 должна быть от 45 до 4000 Гц"));
    }
}

AppSettings AppSettings::copyWith(const Changes& changes) const {
    return AppSettings(
        changes.language.value_or(m_language), changes.keys.value_or(m_keys),
        changes.tuningIndex.value_or(m_tuningIndex), changes.scaleIndex.value_or(m_scaleIndex),
        changes.harpRegister.value_or(m_harpRegister), changes.bends.value_or(m_bends),
        changes.overbends.value_or(m_overbends), changes.slider.value_or(m_slider),
        changes.numbers.value_or(m_numbers), changes.onlyScale.value_or(m_onlyScale), m_volume,
        changes.bendometerA4Frequency.value_or(m_bendometerA4Frequency), m_tempo);
}

nlohmann::ordered_json AppSettings::toJson() const {
    Json object = Json::object();
    object["version"] = 1;
    object["language"] = appLanguageName(m_language).toStdString();
    object["harpKey"] = m_keys.harpKey();
    object["position"] = m_keys.position();
    object["tuning"] = harpTunings().at(m_tuningIndex).id().toStdString();
    object["scale"] = scaleDefinitions().at(m_scaleIndex).id.toStdString();
    object["register"] = registerName(m_harpRegister).toStdString();
    object["bends"] = m_bends;
    object["overbends"] = m_overbends;
    object["slider"] = m_slider;
    object["numbers"] = m_numbers;
    object["onlyScale"] = m_onlyScale;
    // Doubles dump as the shortest text that reads back the same, with ".0" on whole values.
    object["volume"] = m_volume;
    object["bendometerA4Frequency"] = m_bendometerA4Frequency;
    object["tempo"] = m_tempo;
    return object;
}

AppSettings AppSettings::fromJson(const nlohmann::ordered_json& object) {
    const AppSettings defaults;
    if (!object.is_object() || !isVersionOne(object)) {
        return defaults;
    }

    const auto language = readString(object, "language");
    const int harpKey = readInteger(object, "harpKey", 0, 11).value_or(0);
    const int position = readInteger(object, "position", 1, 12).value_or(1);

    const auto registerText = readString(object, "register");
    const HarpRegister harpRegister =
        (registerText ? registerFromName(*registerText) : std::nullopt)
            .value_or(HarpRegister::standard);

    double volume = readNumber(object, "volume").value_or(defaultVolume);
    if (!isValidVolume(volume)) {
        volume = defaultVolume;
    }
    double a4 = readNumber(object, "bendometerA4Frequency").value_or(defaultBendometerA4Frequency);
    if (!isValidA4Frequency(a4)) {
        a4 = defaultBendometerA4Frequency;
    }

    return AppSettings(
        language ? appLanguageFromName(*language) : AppLanguage::system,
        KeySelection(harpKey, position), tuningIndexOf(readString(object, "tuning")),
        scaleIndexOf(readString(object, "scale")), harpRegister,
        readBool(object, "bends").value_or(true), readBool(object, "overbends").value_or(false),
        readBool(object, "slider").value_or(false), readBool(object, "numbers").value_or(false),
        readBool(object, "onlyScale").value_or(false), volume, a4,
        readInteger(object, "tempo", minTempo, maxTempo).value_or(defaultTempo));
}

std::string AppSettings::toJsonText() const {
    return toJson().dump();
}

AppSettings AppSettings::fromJsonText(std::string_view text) {
    // No exceptions: text that does not parse is a discarded value, which is not an object.
    const Json decoded = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!decoded.is_object()) {
        return {};
    }
    return fromJson(decoded);
}

} // namespace reedwise
