#include "host/tab_command.h"

#include "host/command_line.h"
#include "l10n/app_strings.h"
#include "l10n/interface_language.h"
#include "music/tab_transposition.h"
#include "presentation/tab_texts.h"
#include "ui/chart/chart_command.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace reedwise {

namespace {} // namespace

std::optional<ChartTab> readTabText(const QCommandLineParser& parser, const TabOptions& tabs,
                                    const QLocale& locale, QIODevice& input, QString* error) {
    const bool inline_ = parser.isSet(tabs.tab);
    const QString value = inline_ ? parser.value(tabs.tab) : parser.value(tabs.tabFile);
    ChartTab source;
    QByteArray bytes;
    if (value == QLatin1String("-")) {
        source.source = QStringLiteral("stdin");
        bytes = input.readAll();
    } else if (inline_) {
        source.source = QStringLiteral("tab");
        source.text = value;
        return source;
    } else {
        QFile file(value);
        if (!file.open(QIODevice::ReadOnly)) {
            //: a file that cannot be read, and why
            *error = uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Could not read \"%1\": %2"))
                         .arg(value, file.errorString());
            return std::nullopt;
        }
        source.source = value;
        bytes = file.readAll();
    }
    source.text = QString::fromUtf8(bytes);
    // A file's last line break ends its last line; it starts no empty one.
    if (source.text.endsWith(u'\n')) {
        source.text.chop(1);
        if (source.text.endsWith(u'\r')) {
            source.text.chop(1);
        }
    }
    return source;
}

namespace {

// A harp option's value, or the default when not given; an error names the valid values.
template <typename T, typename Read>
std::optional<T> optionValue(const QCommandLineParser& parser, const QCommandLineOption& option,
                             T fallback, Read read, const QStringList& valid, const QLocale& locale,
                             QString* error) {
    if (!parser.isSet(option)) {
        return fallback;
    }
    const std::optional<T> value = read(parser.value(option));
    if (!value) {
        *error =
            invalidOptionValue(locale, option.names().constFirst(), parser.value(option), valid);
    }
    return value;
}

// An id among the built-in tunings and the one of --tuning-file, if given.
auto tuningFromId(const QStringList& ids) {
    return [ids](const QString& text) {
        const qsizetype index = ids.indexOf(text.trimmed());
        return index < 0 ? std::nullopt : std::optional<int>(int(index));
    };
}

std::optional<HarpRegister> registerFromText(const QString& text) {
    return registerFromName(text.trimmed().toLower());
}

const QStringList registerNames = {QStringLiteral("low"), QStringLiteral("standard"),
                                   QStringLiteral("high")};

} // namespace

void TabOptions::addTo(QCommandLineParser& parser, const QLocale& locale) {
    const auto add = [&](QCommandLineOption& option, const char* source) {
        option.setDescription(uiText(locale, source));
        parser.addOption(option);
    };
    add(tab, QT_TRANSLATE_NOOP("Reedwise", "Check and print a tab; - reads standard input."));
    add(tabFile, QT_TRANSLATE_NOOP("Reedwise", "A tab from a file; - is standard input."));
    add(toPosition, QT_TRANSLATE_NOOP("Reedwise", "Re-tab in position N (by degrees)."));
    add(toHarpKey, QT_TRANSLATE_NOOP("Reedwise", "Re-tab for a harp in key K."));
    add(toTuning, QT_TRANSLATE_NOOP("Reedwise", "Re-tab for another tuning."));
    add(toRegister, QT_TRANSLATE_NOOP("Reedwise", "Re-tab for another register."));
    add(keep, QT_TRANSLATE_NOOP("Reedwise", "When re-tabbing, keep the notes or the degrees."));
    add(notes, QT_TRANSLATE_NOOP("Reedwise", "Print the notes instead of the tab."));
    add(plus, QT_TRANSLATE_NOOP("Reedwise", "Write blows with a plus sign: +4."));
}

bool TabOptions::asked(const QCommandLineParser& parser) const {
    return parser.isSet(tab) || parser.isSet(tabFile);
}

QString TabOptions::firstSet(const QCommandLineParser& parser) const {
    for (const QCommandLineOption* option :
         {&toPosition, &toHarpKey, &toTuning, &toRegister, &keep, &notes, &plus}) {
        if (parser.isSet(*option)) {
            return option->names().constFirst();
        }
    }
    return {};
}

QString TabOptions::firstChartOnly(const QCommandLineParser& parser, const ChartOptions& charts) {
    for (const QCommandLineOption* option :
         {&charts.positions, &charts.tonic, &charts.scale, &charts.degrees, &charts.tabLabels,
          &charts.noBends, &charts.overbends, &charts.onlyScale, &charts.piano}) {
        if (parser.isSet(*option)) {
            return option->names().constFirst();
        }
    }
    return {};
}

TabRun runTabCommand(const QCommandLineParser& parser, const TabOptions& tabs,
                     const ChartOptions& charts, const QLocale& locale, QIODevice& input,
                     const QString& program) {
    TabRun run;
    const auto fail = [&](const QString& message) {
        run.exitCode = 1;
        run.error = program + QStringLiteral(": ") + message + u'\n';
        return run;
    };
    QString error;
    if (parser.isSet(tabs.tab) && parser.isSet(tabs.tabFile)) {
        return fail(uiText(
            locale, QT_TRANSLATE_NOOP("Reedwise", "--tab and --tab-file exclude each other.")));
    }
    const auto keyRead = [](const QString& text) { return keyFromName(text); };
    const std::optional<int> key =
        optionValue(parser, charts.harpKey, 0, keyRead, keyList(), locale, &error);
    const std::optional<int> position = optionValue(parser, charts.position, 1, positionFromText,
                                                    {QStringLiteral("1…12")}, locale, &error);
    // A tuning file is read on: its tuning follows the built-in ones, and is the default.
    QList<HarpTuning> customTunings;
    if (parser.isSet(charts.tuningFile)) {
        const std::optional<HarpTuning> file =
            tuningFromFile(parser.value(charts.tuningFile), locale, &error);
        if (!file) {
            return fail(error);
        }
        customTunings.append(*file);
    }
    const QStringList ids = allTuningIds(customTunings);
    const int defaultTuning = customTunings.isEmpty() ? 0 : int(ids.size()) - 1;
    const std::optional<int> tuning =
        optionValue(parser, charts.tuning, defaultTuning, tuningFromId(ids), ids, locale, &error);
    const std::optional<HarpRegister> reg =
        optionValue(parser, charts.harpRegister, HarpRegister::standard, registerFromText,
                    registerNames, locale, &error);
    if (!key || !position || !tuning || !reg) {
        return fail(error);
    }
    const TabSetting from{KeySelection(*key, *position), *tuning, *reg,
                          parser.isSet(charts.slider),   true,    customTunings};

    const std::optional<int> toKey =
        optionValue(parser, tabs.toHarpKey, *key, keyRead, keyList(), locale, &error);
    const std::optional<int> toPosition =
        optionValue(parser, tabs.toPosition, *position, positionFromText, {QStringLiteral("1…12")},
                    locale, &error);
    const std::optional<int> toTuning =
        optionValue(parser, tabs.toTuning, *tuning, tuningFromId(ids), ids, locale, &error);
    const std::optional<HarpRegister> toReg =
        optionValue(parser, tabs.toRegister, *reg, registerFromText, registerNames, locale, &error);
    if (!toKey || !toPosition || !toTuning || !toReg) {
        return fail(error);
    }
    // Moving to a position moves the degrees; any other change keeps the notes, unless asked.
    TabTransposeMode mode =
        parser.isSet(tabs.toPosition) ? TabTransposeMode::keepDegrees : TabTransposeMode::keepNotes;
    if (parser.isSet(tabs.keep)) {
        const QString kept = parser.value(tabs.keep).trimmed().toLower();
        if (kept != QLatin1String("notes") && kept != QLatin1String("degrees")) {
            return fail(invalidOptionValue(locale, QStringLiteral("keep"), parser.value(tabs.keep),
                                           {QStringLiteral("notes"), QStringLiteral("degrees")}));
        }
        mode = kept == QLatin1String("notes") ? TabTransposeMode::keepNotes
                                              : TabTransposeMode::keepDegrees;
    }
    if (mode == TabTransposeMode::keepNotes && parser.isSet(tabs.toPosition)) {
        return fail(uiText(
            locale, QT_TRANSLATE_NOOP("Reedwise", "--to-position does not go with --keep notes: "
                                                  "the position then follows from the harp key.")));
    }

    const std::optional<ChartTab> source = readTabText(parser, tabs, locale, input, &error);
    if (!source) {
        return fail(error);
    }
    const ParsedTab tab = parseTab(source->text, from.harp());
    if (!tab.errors.isEmpty()) {
        run.exitCode = 1;
        run.error = tabErrorLines(tab, source->source, locale).join(u'\n') + u'\n';
        return run;
    }

    const TabStyle style = parser.isSet(tabs.plus) ? TabStyle::plus : TabStyle::plain;
    const bool retab = parser.isSet(tabs.toHarpKey) || parser.isSet(tabs.toPosition) ||
                       parser.isSet(tabs.toTuning) || parser.isSet(tabs.toRegister) ||
                       parser.isSet(tabs.keep);
    ParsedTab result = tab;
    TabSetting target = from;
    if (retab) {
        const TabSetting to{
            KeySelection(*toKey, *toPosition), *toTuning, *toReg, from.slider, true, customTunings};
        const TransposedTab moved = transposeTab(tab, from, to, mode, style);
        result = moved.tab;
        target = moved.target;
        if (moved.marked > 0) {
            //: how many notes a re-tab marked as missing from the target harp
            run.error =
                uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Notes this harp lacks: %1; they are "
                                                             "written in brackets, [Bb3]."))
                    .arg(moved.marked) +
                u'\n';
        }
    }
    const QList<ScaleTone> spelling = tabSpelling(target.keys.melodyKey());
    run.output = (parser.isSet(tabs.notes) ? tabNotesText(result, spelling)
                                           : tabText(result, style, spelling)) +
                 u'\n';
    return run;
}

int runTabBatch(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const InterfaceLanguage language;
    QLocale locale = language.locale();
    QCommandLineParser parser;
    ChartOptions charts;
    TabOptions tabs;
    addCommandLineOptions(parser, charts, tabs, locale);
    TabRun run;
    if (!parser.parse(QCoreApplication::arguments())) {
        run = TabRun{1, {}, program + QStringLiteral(": ") + parser.errorText() + u'\n'};
    } else {
        const QString chosen = parser.value(charts.language).trimmed().toLower();
        if (chosen == QLatin1String("ru") || chosen == QLatin1String("en")) {
            locale = resolveLocale(
                chosen == QLatin1String("ru") ? AppLanguage::ru : AppLanguage::en, {});
        }
        QFile input;
        if (parser.isSet(charts.language) && chosen != QLatin1String("ru") &&
            chosen != QLatin1String("en")) {
            run = TabRun{1,
                         {},
                         invalidOptionValue(locale, QStringLiteral("language"),
                                            parser.value(charts.language),
                                            {QStringLiteral("ru"), QStringLiteral("en")}) +
                             u'\n'};
        } else if (!input.open(stdin, QIODevice::ReadOnly)) {
            run = TabRun{1, {}, input.errorString() + u'\n'};
        } else {
            run = runTabCommand(parser, tabs, charts, locale, input, program);
        }
    }
    std::fputs(run.output.toLocal8Bit().constData(), stdout);
    std::fputs(run.error.toLocal8Bit().constData(), stderr);
    return run.exitCode;
}

} // namespace reedwise
