// libFuzzer target: arbitrary stored texts through decoding and AppSettings::fromJson.
// Reading must never throw, and every record it gives must be in range and survive its own
// round trip. Build and run with tools/fuzz/run.sh.

#include "settings/app_settings.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace reedwise;

namespace {

void require(bool condition, const char* what, std::string_view input) {
    if (!condition) {
        std::fprintf(stderr, "violated: %s\ninput: %.*s\n", what, int(input.size()), input.data());
        std::abort();
    }
}

void check(const AppSettings& s, std::string_view input) {
    require(s.keys().harpKey() >= 0 && s.keys().harpKey() <= 11, "harp key", input);
    require(s.keys().position() >= 1 && s.keys().position() <= 12, "position", input);
    require(s.tuningIndex() >= 0 && s.tuningIndex() < harpTunings().size(), "tuning", input);
    require(s.scaleIndex() >= 0 && s.scaleIndex() < scaleDefinitions().size(), "scale", input);
    require(std::isfinite(s.volume()) && s.volume() >= 0.0 && s.volume() <= 1.0, "volume", input);
    require(std::isfinite(s.bendometerA4Frequency()) && s.bendometerA4Frequency() >= 45.0 &&
                s.bendometerA4Frequency() <= 4000.0,
            "A4", input);
    require(s.tempo() >= 40 && s.tempo() <= 200, "tempo", input);
    require(AppSettings::fromJsonText(s.toJsonText()) == s, "round trip", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(AppSettings::fromJsonText(bytes), bytes);

    // The way load sees it: the store hands over a QString.
    const std::string text = QString::fromUtf8(bytes.data(), qsizetype(size)).toStdString();
    check(AppSettings::fromJsonText(text), bytes);

    // fromJson also takes values that are not objects.
    const auto decoded = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!decoded.is_discarded()) {
        check(AppSettings::fromJson(decoded), bytes);
    }
    return 0;
}
