/*
 * Reads drills from JSON and keeps a player's place in one. Text becomes checked steps first, a
 * drill with a bad step is dropped whole, and the built-in set is read once from the program's
 * resources. DrillRun then walks the steps: feed() times an unbroken stay near the current target
 * and advances the index, and a finished run ignores further readings. The times passed to feed()
 * must come from one clock that does not run backwards.
 */
#include "trainer/drill.h"

#include "trainer/bend_target.h"

#include <QFile>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <cmath>

namespace reedwise {

namespace {

// The shipped drills' names, for the translations (the names themselves come from the data).
[[maybe_unused]] constexpr const char* shippedNames[] = {
    QT_TRANSLATE_NOOP("Reedwise", "Hole 1 draw: −½ and back"),
    QT_TRANSLATE_NOOP("Reedwise", "Hole 2 draw: −½, −1 and back"),
    QT_TRANSLATE_NOOP("Reedwise", "Hole 3 draw: −½, −1, −1½ and back"),
    QT_TRANSLATE_NOOP("Reedwise", "Hole 4 draw: −½ and back"),
    QT_TRANSLATE_NOOP("Reedwise", "High blow bends: 8, 9 and 10"),
};

std::optional<HarpRow> rowFromId(const QString& id) {
    // Splits at the last dash, so "drawBend-2" gives 2 steps; a missing or leading dash is
    // refused.
    const qsizetype dash = id.lastIndexOf(QLatin1Char('-'));
    if (dash <= 0) {
        return std::nullopt;
    }
    bool ok = false;
    const int steps = id.mid(dash + 1).toInt(&ok);
    if (!ok) {
        return std::nullopt;
    }
    for (Technique technique :
         {Technique::blow, Technique::draw, Technique::blowBend, Technique::drawBend,
          Technique::overblow, Technique::overdraw, Technique::sliderBlow, Technique::sliderDraw}) {
        const HarpRow row{technique, steps};
        // Comparing the whole text with row.id() leaves the spelling of ids to HarpRow alone and
        // rejects any text that merely ends in a number.
        if (row.id() == id) {
            return row;
        }
    }
    return std::nullopt;
}

std::optional<Drill> drillFrom(const nlohmann::json& entry) {
    if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string() ||
        !entry.contains("name") || !entry["name"].is_string() || !entry.contains("steps") ||
        !entry["steps"].is_array() || entry["steps"].empty()) {
        return std::nullopt;
    }
    Drill drill;
    drill.id = QString::fromStdString(entry["id"].get<std::string>());
    drill.name = QString::fromStdString(entry["name"].get<std::string>());
    if (entry.contains("hold-ms")) {
        const nlohmann::json& hold = entry["hold-ms"];
        if (!hold.is_number_integer() || hold.get<long long>() <= 0) {
            return std::nullopt;
        }
        drill.hold = std::chrono::milliseconds(hold.get<long long>());
    }
    for (const nlohmann::json& step : entry["steps"]) {
        if (!step.is_object() || !step.contains("hole") || !step["hole"].is_number_integer() ||
            !step.contains("row") || !step["row"].is_string()) {
            return std::nullopt;
        }
        const long long hole = step["hole"].get<long long>();
        const std::optional<HarpRow> row =
            rowFromId(QString::fromStdString(step["row"].get<std::string>()));
        // Checked while still a long long, so a huge number cannot wrap into range when narrowed
        // to int. Holes count from 1 in the text and from 0 in the step: hole 4 is stored as 3.
        if (hole < 1 || hole > 24 || !row) {
            return std::nullopt;
        }
        drill.steps.append({int(hole - 1), *row});
    }
    return drill;
}

} // namespace

QList<Drill> parseDrills(const QByteArray& json) {
    // With exceptions off, malformed text yields a discarded value, which is no object and so
    // gives an empty list below.
    const nlohmann::json document =
        nlohmann::json::parse(json.constBegin(), json.constEnd(), nullptr, false);
    QList<Drill> drills;
    if (!document.is_object() || !document.contains("drills") || !document["drills"].is_array()) {
        return drills;
    }
    for (const nlohmann::json& entry : document["drills"]) {
        if (std::optional<Drill> drill = drillFrom(entry)) {
            drills.append(std::move(*drill));
        }
    }
    return drills;
}

const QList<Drill>& shippedDrills() {
    // Initialised on the first call only; if the resource cannot be opened, the list stays empty
    // for the rest of the run.
    static const QList<Drill> drills = [] {
        QFile file(QStringLiteral(":/trainer/drills.json"));
        return file.open(QIODevice::ReadOnly) ? parseDrills(file.readAll()) : QList<Drill>();
    }();
    return drills;
}

DrillRun::DrillRun(Drill drill)
    : m_drill(std::move(drill)) {}

std::optional<DrillStep> DrillRun::current() const {
    if (finished()) {
        return std::nullopt;
    }
    return m_drill.steps[m_index];
}

// The hold starts at the first reading in the band, and one reading outside it or without pitch
// starts the count again. With a hold of 500 ms, readings in the band from 1000 ms complete the
// target at 1500 ms; a stray one at 1200 ms discards the first 200 ms.
bool DrillRun::feed(std::chrono::milliseconds time, std::optional<double> cents) {
    if (finished()) {
        return false;
    }
    if (!cents || std::abs(*cents) > TargetDeviation::holdBand) {
        m_heldSince.reset();
        return false;
    }
    if (!m_heldSince) {
        m_heldSince = time;
    }
    if (time - *m_heldSince < m_drill.hold) {
        return false;
    }
    ++m_index;
    // The next target needs a full hold of its own, counted from a later reading.
    m_heldSince.reset();
    return true;
}

void DrillRun::skip() {
    if (!finished()) {
        ++m_index;
    }
    m_heldSince.reset();
}

} // namespace reedwise
