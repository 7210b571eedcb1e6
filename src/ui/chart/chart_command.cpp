#include "ui/chart/chart_command.h"

#include "l10n/app_strings.h"
#include "l10n/music_texts.h"
#include "music/tuning_file.h"
#include "presentation/tab_sheet_input.h"
#include "presentation/tab_texts.h"
#include "settings/setup_file.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <array>
#include <optional>
#include <utility>

namespace reedwise {

namespace {

// Sharp spellings beside the key names, so "C#" and "Db" both name pitch class 1.
constexpr std::array<const char*, 12> sharpKeyNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                       "F#", "G",  "G#", "A",  "A#", "B"};

// One position, or an ascending range of them: "3", "3-5", "3..5", "3…5".
std::optional<std::pair<int, int>> positionRangeFromText(const QString& text) {
    for (const QString& separator :
         {QStringLiteral(".."), QStringLiteral("…"), QStringLiteral("-")}) {
        const qsizetype at = text.indexOf(separator);
        if (at < 0) {
            continue;
        }
        const std::optional<int> first = positionFromText(text.left(at));
        const std::optional<int> last = positionFromText(text.mid(at + separator.size()));
        if (!first || !last || *first > *last) {
            return std::nullopt;
        }
        return std::pair(*first, *last);
    }
    const std::optional<int> position = positionFromText(text);
    if (!position) {
        return std::nullopt;
    }
    return std::pair(*position, *position);
}

QStringList scaleIds() {
    QStringList ids;
    for (const ScaleDefinition& scale : scaleDefinitions()) {
        ids.append(scale.id);
    }
    return ids;
}

} // namespace

std::optional<int> keyFromName(const QString& text) {
    const QString name = text.trimmed();
    for (int key = 0; key < 12; ++key) {
        if (name.compare(keyNames()[key], Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String(sharpKeyNames[key]), Qt::CaseInsensitive) == 0) {
            return key;
        }
    }
    return std::nullopt;
}

std::optional<int> positionFromText(const QString& text) {
    bool ok = false;
    const int position = text.trimmed().toInt(&ok);
    if (!ok || position < 1 || position > 12) {
        return std::nullopt;
    }
    return position;
}

QStringList tuningIds() {
    QStringList ids;
    for (const HarpTuning& tuning : harpTunings()) {
        ids.append(tuning.id());
    }
    return ids;
}

QStringList allTuningIds(const QList<HarpTuning>& customTunings) {
    QStringList ids;
    for (const HarpTuning& tuning : harpTunings() + customTunings) {
        ids.append(tuning.id());
    }
    return ids;
}

std::optional<HarpTuning> tuningFromFile(const QString& path, const QLocale& locale,
                                         QString* error) {
    const TuningFileResult read = readTuningPath(path);
    if (read.error) {
        *error = tuningFileErrorText(*read.error, locale);
        return std::nullopt;
    }
    const QString& id = read.tuning->id();
    if (tuningIds().contains(id)) {
        *error = tuningFileErrorText(
            TuningFileError{QFileInfo(path).fileName(),
                            QStringLiteral("id"),
                            QT_TRANSLATE_NOOP("Reedwise", "%1 is the id of a built-in tuning"),
                            {id}},
            locale);
        return std::nullopt;
    }
    return read.tuning;
}

QStringList keyList() {
    QStringList keys;
    for (const QString& key : keyNames()) {
        keys.append(key);
    }
    return keys;
}

QString invalidOptionValue(const QLocale& locale, const QString& option, const QString& value,
                           const QStringList& valid) {
    return reedwise::uiText(
               locale, QT_TRANSLATE_NOOP("Reedwise", "Invalid value for --%1: \"%2\". Valid: %3."))
        .arg(option, value, valid.join(QStringLiteral(", ")));
}

void ChartOptions::addTo(QCommandLineParser& parser, const QLocale& locale) {
    const auto add = [&](QCommandLineOption& option, const char* source) {
        option.setDescription(reedwise::uiText(locale, source));
        parser.addOption(option);
    };
    add(exportFile,
        QT_TRANSLATE_NOOP("Reedwise",
                          "Save a position chart to a file (PDF, SVG or PNG) without a window."));
    add(setup, QT_TRANSLATE_NOOP("Reedwise",
                                 "A shared setup (.reedwise.json); the options below change it."));
    add(harpKey, QT_TRANSLATE_NOOP("Reedwise", "Harp key of the chart."));
    add(tuning, QT_TRANSLATE_NOOP("Reedwise", "Harp tuning (its id)."));
    add(tuningFile,
        QT_TRANSLATE_NOOP("Reedwise",
                          "A tuning file of your own; the chart or the tab uses its tuning."));
    add(harpRegister, QT_TRANSLATE_NOOP("Reedwise", "Harp register."));
    add(position, QT_TRANSLATE_NOOP("Reedwise", "Position, 1–12."));
    add(positions,
        QT_TRANSLATE_NOOP("Reedwise", "Several positions: one PDF page or one file each."));
    add(tonic, QT_TRANSLATE_NOOP("Reedwise", "Tonic of the scale; the position follows from it."));
    add(scale, QT_TRANSLATE_NOOP("Reedwise", "Scale (its id)."));
    add(slider, QT_TRANSLATE_NOOP("Reedwise", "Show the slider."));
    add(degrees, QT_TRANSLATE_NOOP("Reedwise", "Scale degrees instead of note names."));
    add(tabLabels, QT_TRANSLATE_NOOP("Reedwise", "Harmonica tab instead of note names."));
    add(noBends, QT_TRANSLATE_NOOP("Reedwise", "Without bends."));
    add(overbends, QT_TRANSLATE_NOOP("Reedwise", "With overbends."));
    add(onlyScale, QT_TRANSLATE_NOOP("Reedwise", "Scale notes only."));
    add(piano, QT_TRANSLATE_NOOP("Reedwise", "Add the piano keyboard."));
    add(language, QT_TRANSLATE_NOOP("Reedwise", "Language of the chart's texts."));
}

QString ChartOptions::firstSet(const QCommandLineParser& parser) const {
    for (const QCommandLineOption* option :
         {&setup, &harpKey, &tuning, &tuningFile, &harpRegister, &position, &positions, &tonic,
          &scale, &slider, &degrees, &tabLabels, &noBends, &overbends, &onlyScale, &piano,
          &language}) {
        if (parser.isSet(*option)) {
            return option->names().constFirst();
        }
    }
    return {};
}

bool asksForCharts(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--")) {
            return false;
        }
        if (argument == QLatin1String("--export") ||
            argument.startsWith(QLatin1String("--export="))) {
            return true;
        }
    }
    return false;
}

std::optional<ChartRequest> chartRequestFrom(const QCommandLineParser& parser,
                                             const ChartOptions& options, const AppSettings& stored,
                                             const QStringList& preferredLanguages, QString* error,
                                             const std::optional<ChartTab>& tab) {
    AppLanguage language = stored.language();
    if (parser.isSet(options.language)) {
        const QString name = parser.value(options.language).trimmed().toLower();
        const AppLanguage chosen = appLanguageFromName(name);
        if (chosen == AppLanguage::system) {
            if (error) {
                QStringList codes;
                for (AppLanguage shipped : shippedLanguages()) {
                    codes.append(appLanguageName(shipped));
                }
                *error = invalidOptionValue(resolveLocale(language, preferredLanguages),
                                            QStringLiteral("language"),
                                            parser.value(options.language), codes);
            }
            return std::nullopt;
        }
        language = chosen;
    }
    const QLocale locale = resolveLocale(language, preferredLanguages);
    const auto fail = [&](const QString& message) {
        if (error) {
            *error = message;
        }
        return std::nullopt;
    };

    ChartRequest request;
    request.locale = locale;
    request.path = parser.value(options.exportFile);
    if (request.path.isEmpty()) {
        return fail(
            reedwise::uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "No file given for --export.")));
    }
    const std::optional<ChartFormat> format = chartFormatOf(request.path);
    if (!format) {
        return fail(
            reedwise::uiText(
                locale, QT_TRANSLATE_NOOP("Reedwise",
                                          "Unknown file format \"%1\": use .pdf, .svg or .png."))
                .arg(request.path));
    }
    request.format = *format;
    const QFileInfo target(request.path);
    if (!target.absoluteDir().exists()) {
        return fail(reedwise::uiText(
                        locale, QT_TRANSLATE_NOOP("Reedwise", "The folder \"%1\" does not exist."))
                        .arg(QDir::toNativeSeparators(target.absolutePath())));
    }

    // A setup takes the place of the stored selection; the options change it further.
    AppSettings base = stored;
    if (parser.isSet(options.setup)) {
        const SetupFileResult read = readSetupPath(parser.value(options.setup), stored);
        if (read.error) {
            return fail(setupFileErrorText(*read.error, locale));
        }
        base = *read.settings;
    }
    AppSettings::Changes changes;
    KeySelection keys = base.keys();
    if (parser.isSet(options.harpKey)) {
        const std::optional<int> key = keyFromName(parser.value(options.harpKey));
        if (!key) {
            return fail(invalidOptionValue(locale, QStringLiteral("harp-key"),
                                           parser.value(options.harpKey), keyList()));
        }
        keys = keys.withHarpKey(*key);
    }
    QList<HarpTuning> customTunings = base.customTunings();
    if (parser.isSet(options.tuningFile)) {
        QString error;
        const std::optional<HarpTuning> read =
            tuningFromFile(parser.value(options.tuningFile), locale, &error);
        if (!read) {
            return fail(error);
        }
        const QString& id = read->id();
        // The file given wins over a tuning of the folder with the same id.
        customTunings.removeIf([&id](const HarpTuning& t) { return t.id() == id; });
        customTunings.append(*read);
        changes.customTunings = customTunings;
        changes.tuningIndex = int(allTuningIds(customTunings).size()) - 1;
    }
    if (parser.isSet(options.tuning)) {
        const QStringList ids = allTuningIds(customTunings);
        const qsizetype index = ids.indexOf(parser.value(options.tuning).trimmed());
        if (index < 0) {
            return fail(invalidOptionValue(locale, QStringLiteral("tuning"),
                                           parser.value(options.tuning), ids));
        }
        changes.tuningIndex = int(index);
    }
    if (parser.isSet(options.harpRegister)) {
        const std::optional<HarpRegister> reg =
            registerFromName(parser.value(options.harpRegister).trimmed().toLower());
        if (!reg) {
            return fail(invalidOptionValue(
                locale, QStringLiteral("register"), parser.value(options.harpRegister),
                {QStringLiteral("low"), QStringLiteral("standard"), QStringLiteral("high")}));
        }
        changes.harpRegister = *reg;
    }
    if (parser.isSet(options.scale)) {
        const qsizetype index = scaleIds().indexOf(parser.value(options.scale).trimmed());
        if (index < 0) {
            return fail(invalidOptionValue(locale, QStringLiteral("scale"),
                                           parser.value(options.scale), scaleIds()));
        }
        changes.scaleIndex = int(index);
    }
    const int given = int(parser.isSet(options.position)) + int(parser.isSet(options.positions)) +
                      int(parser.isSet(options.tonic));
    if (given > 1) {
        return fail(reedwise::uiText(
            locale, QT_TRANSLATE_NOOP("Reedwise",
                                      "--position, --positions and --tonic exclude each other.")));
    }
    QList<int> positions;
    if (parser.isSet(options.position)) {
        const std::optional<int> position = positionFromText(parser.value(options.position));
        if (!position) {
            return fail(invalidOptionValue(locale, QStringLiteral("position"),
                                           parser.value(options.position),
                                           {QStringLiteral("1…12")}));
        }
        positions.append(*position);
    } else if (parser.isSet(options.positions)) {
        // A list of positions and ranges, as the valid values read: "1,3-5", "1..12", "1…12".
        for (const QString& part : parser.value(options.positions).split(QLatin1Char(','))) {
            const std::optional<std::pair<int, int>> range = positionRangeFromText(part);
            if (!range) {
                return fail(invalidOptionValue(locale, QStringLiteral("positions"), part.trimmed(),
                                               {QStringLiteral("1…12")}));
            }
            for (int position = range->first; position <= range->second; ++position) {
                if (!positions.contains(position)) {
                    positions.append(position);
                }
            }
        }
    } else if (parser.isSet(options.tonic)) {
        const std::optional<int> tonic = keyFromName(parser.value(options.tonic));
        if (!tonic) {
            return fail(invalidOptionValue(locale, QStringLiteral("tonic"),
                                           parser.value(options.tonic), keyList()));
        }
        positions.append(keys.withMelodyKey(*tonic).position());
    } else {
        positions.append(keys.position());
    }
    if (parser.isSet(options.slider)) {
        changes.slider = true;
    }
    if (parser.isSet(options.degrees) && parser.isSet(options.tabLabels)) {
        return fail(reedwise::uiText(
            locale,
            QT_TRANSLATE_NOOP("Reedwise", "--degrees and --tab-labels exclude each other.")));
    }
    if (parser.isSet(options.degrees)) {
        changes.numbers = true;
        changes.tabLabels = false;
    }
    if (parser.isSet(options.tabLabels)) {
        changes.tabLabels = true;
        changes.numbers = false;
    }
    if (parser.isSet(options.noBends)) {
        changes.bends = false;
    }
    if (parser.isSet(options.overbends)) {
        changes.overbends = true;
    }
    if (parser.isSet(options.onlyScale)) {
        changes.onlyScale = true;
    }
    const bool piano = parser.isSet(options.piano);
    std::optional<ParsedTab> parsed;
    TabSetting from;
    for (int position : positions) {
        changes.keys = keys.withPosition(position);
        const AppSettings page = base.copyWith(changes);
        ChartInput chart = chartInputFor(page, locale, piano);
        if (tab) {
            const TabSetting here = tabSettingOf(page);
            if (!parsed) {
                from = here;
                parsed = parseTab(tab->text, from.harp());
                if (!parsed->errors.isEmpty()) {
                    return fail(tabErrorLines(*parsed, tab->source, locale).join(u'\n'));
                }
            }
            const QString text = here == from
                                     ? tab->text
                                     : transposeTab(*parsed, from, here,
                                                    TabTransposeMode::keepDegrees, TabStyle::plain)
                                           .text;
            chart.tabLines = chartTabLines(page, text, locale);
        }
        request.pages.append({chart, QString::number(position)});
    }
    return request;
}

} // namespace reedwise
