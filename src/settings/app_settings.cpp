#include "settings/app_settings.h"

#include "music/errors.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <string>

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
int tuningIndexOf(const std::optional<QString>& id, const QList<HarpTuning>& customTunings) {
    const auto& tunings = harpTunings();
    for (qsizetype i = 0; id && i < tunings.size(); ++i) {
        if (tunings[i].id() == *id) {
            return static_cast<int>(i);
        }
    }
    for (qsizetype i = 0; id && i < customTunings.size(); ++i) {
        if (customTunings[i].id() == *id) {
            return static_cast<int>(tunings.size() + i);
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

// Whether token, a number in JSON syntax, lies beyond the largest double (not merely below the
// smallest, which reads as zero).
bool overflowsDouble(std::string_view token) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc::result_out_of_range || end != token.data() + token.size()) {
        return false;
    }
    // Out of range either way; the decimal order of the first significant digit tells which.
    long long order = 0;
    bool pastPoint = false;
    bool significant = false;
    size_t i = token[0] == '-' ? 1 : 0;
    for (; i < token.size() && token[i] != 'e' && token[i] != 'E'; ++i) {
        if (token[i] == '.') {
            pastPoint = true;
        } else if (significant || token[i] != '0') {
            significant = true;
            order += pastPoint ? 0 : 1;
        } else if (pastPoint) {
            --order;
        }
    }
    long long exponent = 0;
    if (i < token.size()) {
        const char* digits = token.data() + i + (token[i + 1] == '+' ? 2 : 1);
        if (std::from_chars(digits, token.data() + token.size(), exponent).ec != std::errc()) {
            return *digits != '-'; // an exponent too long for any integer
        }
    }
    return order + exponent > 0;
}

bool isJsonNumber(std::string_view token) {
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
            ++i;
        }
        return i > start;
    };
    if (i < token.size() && token[i] == '-') {
        ++i;
    }
    if (i < token.size() && token[i] == '0') {
        ++i;
    } else if (!digits()) {
        return false;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (!digits()) {
            return false;
        }
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
            ++i;
        }
        if (!digits()) {
            return false;
        }
    }
    return i == token.size();
}

std::optional<unsigned> escapedUnit(std::string_view text, size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return std::nullopt;
    }
    unsigned unit = 0;
    const auto [end, error] = std::from_chars(text.data() + at + 2, text.data() + at + 6, unit, 16);
    if (error != std::errc() || end != text.data() + at + 6) {
        return std::nullopt;
    }
    return unit;
}

// The parser refuses the whole text for two things that other JSON readers take as values:
// a number beyond the range of a double, and an escaped surrogate without its partner. Either
// is a value that no field accepts, so it is replaced by one that no field accepts either (an
// empty array, the replacement character) and only its own field falls back.
std::string withUnreadableValuesReplaced(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (inString) {
            if (c == '"') {
                inString = false;
            } else if (c == '\\') {
                const std::optional<unsigned> unit = escapedUnit(text, i);
                if (!unit) {
                    out.append(text.substr(i, 2));
                    i += 2;
                    continue;
                }
                if (*unit >= 0xD800 && *unit <= 0xDBFF) {
                    const std::optional<unsigned> low = escapedUnit(text, i + 6);
                    if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                        out.append(text.substr(i, 12));
                        i += 12;
                        continue;
                    }
                }
                out.append(*unit >= 0xD800 && *unit <= 0xDFFF ? std::string_view("\\ufffd")
                                                              : text.substr(i, 6));
                i += 6;
                continue;
            }
            out += c;
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i + 1;
            while (end < text.size() &&
                   std::string_view("+-.0123456789eE").find(text[end]) != std::string_view::npos) {
                ++end;
            }
            const std::string_view token = text.substr(i, end - i);
            out.append(isJsonNumber(token) && overflowsDouble(token) ? std::string_view("[]")
                                                                     : token);
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace

AppSettings::AppSettings(const Fields& fields)
    : m_language(fields.language)
    , m_keys(fields.keys)
    , m_tuningIndex(fields.tuningIndex)
    , m_scaleIndex(fields.scaleIndex)
    , m_harpRegister(fields.harpRegister)
    , m_bends(fields.bends)
    , m_overbends(fields.overbends)
    , m_slider(fields.slider)
    , m_numbers(fields.numbers)
    , m_onlyScale(fields.onlyScale)
    , m_volume(fields.volume)
    , m_bendometerA4Frequency(fields.bendometerA4Frequency)
    , m_tempo(fields.tempo)
    , m_customTunings(fields.customTunings)
    , m_tabLabels(fields.tabLabels)
    , m_lastTab(fields.lastTab) {
    checkRange(m_keys.harpKey(), 0, 11, "harpKey");
    checkRange(m_keys.position(), 1, 12, "position");
    checkRange(m_tuningIndex, 0, harpTunings().size() + m_customTunings.size() - 1, "tuningIndex");
    checkRange(m_scaleIndex, 0, scaleDefinitions().size() - 1, "scaleIndex");
    checkRange(m_tempo, minTempo, maxTempo, "tempo");
    if (!isValidVolume(m_volume)) {
        throw ArgumentError(QStringLiteral("The volume must be from 0 to 1"));
    }
    if (!isValidA4Frequency(m_bendometerA4Frequency)) {
        throw ArgumentError(QStringLiteral("The A4 frequency must be from 45 to 4000 Hz"));
    }
}

AppSettings AppSettings::copyWith(const Changes& changes) const {
    return AppSettings({
        .language = changes.language.value_or(m_language),
        .keys = changes.keys.value_or(m_keys),
        .tuningIndex = changes.tuningIndex.value_or(m_tuningIndex),
        .scaleIndex = changes.scaleIndex.value_or(m_scaleIndex),
        .harpRegister = changes.harpRegister.value_or(m_harpRegister),
        .bends = changes.bends.value_or(m_bends),
        .overbends = changes.overbends.value_or(m_overbends),
        .slider = changes.slider.value_or(m_slider),
        .numbers = changes.numbers.value_or(m_numbers),
        .onlyScale = changes.onlyScale.value_or(m_onlyScale),
        .volume = m_volume,
        .bendometerA4Frequency = changes.bendometerA4Frequency.value_or(m_bendometerA4Frequency),
        .tempo = m_tempo,
        .customTunings = changes.customTunings.value_or(m_customTunings),
        .tabLabels = changes.tabLabels.value_or(m_tabLabels),
        .lastTab = changes.lastTab.value_or(m_lastTab),
    });
}

const HarpTuning& AppSettings::tuning() const {
    const auto& builtIn = harpTunings();
    return m_tuningIndex < builtIn.size() ? builtIn[m_tuningIndex]
                                          : m_customTunings[m_tuningIndex - builtIn.size()];
}

nlohmann::ordered_json AppSettings::toJson() const {
    Json object = Json::object();
    object["version"] = 1;
    object["language"] = appLanguageName(m_language).toStdString();
    object["harpKey"] = m_keys.harpKey();
    object["position"] = m_keys.position();
    object["tuning"] = tuning().id().toStdString();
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
    if (m_tabLabels) {
        object["tabLabels"] = true;
    }
    if (!m_lastTab.isEmpty()) {
        object["tab"] = m_lastTab.toStdString();
    }
    return object;
}

AppSettings AppSettings::fromJson(const nlohmann::ordered_json& object,
                                  const QList<HarpTuning>& customTunings) {
    const AppSettings defaults({.customTunings = customTunings});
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

    return AppSettings({
        .language = language ? appLanguageFromName(*language) : AppLanguage::system,
        .keys = KeySelection(harpKey, position),
        .tuningIndex = tuningIndexOf(readString(object, "tuning"), customTunings),
        .scaleIndex = scaleIndexOf(readString(object, "scale")),
        .harpRegister = harpRegister,
        .bends = readBool(object, "bends").value_or(true),
        .overbends = readBool(object, "overbends").value_or(false),
        .slider = readBool(object, "slider").value_or(false),
        .numbers = readBool(object, "numbers").value_or(false),
        .onlyScale = readBool(object, "onlyScale").value_or(false),
        .volume = volume,
        .bendometerA4Frequency = a4,
        .tempo = readInteger(object, "tempo", minTempo, maxTempo).value_or(defaultTempo),
        .customTunings = customTunings,
        .tabLabels = readBool(object, "tabLabels").value_or(false),
        .lastTab = readString(object, "tab").value_or(QString()),
    });
}

std::string AppSettings::toJsonText() const {
    return toJson().dump();
}

AppSettings AppSettings::fromJsonText(std::string_view text,
                                      const QList<HarpTuning>& customTunings) {
    // No exceptions: text that does not parse is a discarded value, which is not an object.
    const std::string readable = withUnreadableValuesReplaced(text);
    const Json decoded = Json::parse(readable, nullptr, false);
    if (!decoded.is_object()) {
        return AppSettings({.customTunings = customTunings});
    }
    return fromJson(decoded, customTunings);
}

} // namespace reedwise
