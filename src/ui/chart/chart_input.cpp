#include "ui/chart/chart_input.h"

#include "l10n/app_strings.h"
#include "l10n/music_texts.h"
#include "presentation/tab_sheet_input.h"
#include "settings/selection_music.h"

namespace reedwise {

QString tuningShortLabel(const HarpTuning& tuning) {
    const QString name = tuning.displayName();
    if (name.startsWith(QStringLiteral("Solo ·"))) {
        return QStringLiteral("Solo (%1)").arg(tuning.holes());
    }
    const qsizetype cut = name.indexOf(QStringLiteral(" ·"));
    return cut < 0 ? name : name.left(cut);
}

QString chartHeader(const AppSettings& settings, const QLocale& locale) {
    const KeySelection keys = settings.keys();
    const QString separator = QStringLiteral(" · ");
    QStringList parts;
    parts << reedwise::uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "%1 harp"))
                 .arg(keyNames()[keys.harpKey()]);
    // A tuning of the user's own is named in the chart's language, as its menu item is.
    const HarpTuning& tuning = settings.tuning();
    parts << (tuning.names().isEmpty() ? tuningShortLabel(tuning) : tuningName(tuning, locale));
    if (settings.harpRegister() != HarpRegister::standard) {
        // The register menu's own names, which are never translated.
        parts << (settings.harpRegister() == HarpRegister::low ? QStringLiteral("Low")
                                                               : QStringLiteral("High"));
    }
    parts << reedwise::uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Position %1"))
                 .arg(keys.position());
    parts << keyNames()[keys.melodyKey()];
    parts << scaleName(scaleDefinitions().at(settings.scaleIndex()), locale);
    return parts.join(separator);
}

QStringList chartTabLines(const AppSettings& settings, const QString& tab, const QLocale& locale) {
    TabSheetInput input;
    input.settings = settings;
    input.locale = locale;
    const TabSheetView view = tabSheetView(tab, input);
    return view.notes.isEmpty() ? QStringList() : view.notes.split(u'\n');
}

ChartInput chartInputFor(const AppSettings& settings, const QLocale& locale, bool piano,
                         bool withTab) {
    SelectionMusic music = selectionMusic(settings);
    ChartInput chart;
    DiagramInput& input = chart.diagram;
    input.takeSettings(settings);
    input.textScale = 1.0;
    // Full-size cells, as on a tall window.
    input.usableHeight = 1000;
    input.locale = locale;
    input.tones = std::move(music.tones);
    if (piano) {
        QList<Pitch> pitches;
        for (const HarpCell& cell : music.diagram.cells()) {
            pitches.append(cell.pitch);
        }
        if (!pitches.isEmpty()) {
            chart.piano = PianoRange::covering(pitches);
        }
    }
    input.diagram = std::move(music.diagram);
    chart.scaleNotes = std::move(music.scaleNotes);
    chart.header = chartHeader(settings, locale);
    if (withTab && !settings.lastTab().isEmpty()) {
        TabSheetInput tab;
        tab.settings = settings;
        tab.locale = locale;
        if (tabSheetView(settings.lastTab(), tab).errors.isEmpty()) {
            chart.tabLines = chartTabLines(settings, settings.lastTab(), locale);
        }
    }
    return chart;
}

} // namespace reedwise
