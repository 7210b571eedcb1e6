#include "presentation/tab_sheet_input.h"

#include "l10n/app_strings.h"
#include "presentation/tab_texts.h"

#include <algorithm>

namespace reedwise {

namespace {

QString noteText(const TabToken& token, const QList<ScaleTone>& tones) {
    if (token.kind == TabToken::Kind::bar) {
        return token.text;
    }
    if (token.kind != TabToken::Kind::note && token.kind != TabToken::Kind::chord) {
        return token.kind == TabToken::Kind::invalid ? QStringLiteral("?") : QString();
    }
    ParsedTab one;
    one.lines = 1;
    one.tokens = {token};
    one.tokens.front().line = 1;
    return tabNotesText(one, tones);
}

} // namespace

TabSetting tabSettingOf(const AppSettings& settings) {
    return TabSetting{settings.keys(),   settings.tuningIndex(), settings.harpRegister(),
                      settings.slider(), settings.overbends(),   settings.customTunings()};
}

TabSheetView tabSheetView(const QString& text, const TabSheetInput& input) {
    TabSheetView view;
    const TabSetting setting = tabSettingOf(input.settings);
    view.tab = parseTab(text, setting.harp());
    for (const TabError& error : view.tab.errors) {
        view.errors.append(QStringLiteral("%1:%2 %3 — %4")
                               .arg(error.line)
                               .arg(error.column)
                               .arg(error.token, tabProblemText(input.locale, error.problem)));
    }
    const QList<ScaleTone> tones = tabSpelling(setting.keys.melodyKey());
    QList<QStringList> tabLines(view.tab.lines);
    QList<QStringList> noteLines(view.tab.lines);
    for (const TabToken& token : view.tab.tokens) {
        const QString notes = noteText(token, tones);
        const qsizetype width = std::max(token.text.size(), notes.size());
        tabLines[token.line - 1].append(token.text.leftJustified(width));
        noteLines[token.line - 1].append(notes.leftJustified(width));
        if ((token.kind == TabToken::Kind::note || token.kind == TabToken::Kind::chord) &&
            !token.notes.isEmpty()) {
            const TabNote& first = token.notes.constFirst();
            view.pitches.append(first.pitch);
            view.cells.append(first.cell ? first.cell->id() : QString());
        }
    }
    QStringList blocks;
    for (int i = 0; i < view.tab.lines; ++i) {
        if (!tabLines[i].isEmpty()) {
            // Only the ends are trimmed: the notes line keeps its indent under lyrics.
            const auto trimEnd = [](QString line) {
                while (line.endsWith(u' ')) {
                    line.chop(1);
                }
                return line;
            };
            blocks.append(trimEnd(tabLines[i].join(u' ')) + u'\n' +
                          trimEnd(noteLines[i].join(u' ')));
        }
    }
    view.notes = blocks.join(QStringLiteral("\n\n"));
    if (text.trimmed().isEmpty()) {
        return view;
    }
    //: how many errors a tab has, and the first of them
    view.status = view.errors.isEmpty()
                      ? uiText(input.locale, QT_TRANSLATE_NOOP("Reedwise", "No errors"))
                      : uiText(input.locale, QT_TRANSLATE_NOOP("Reedwise", "Errors: %1. %2"))
                            .arg(view.errors.size())
                            .arg(view.errors.constFirst());
    return view;
}

std::optional<Retab> retabbed(const QString& text, const AppSettings& settings,
                              const TabSetting& target, TabTransposeMode mode) {
    const TabSetting from = tabSettingOf(settings);
    const ParsedTab tab = parseTab(text, from.harp());
    if (!tab.errors.isEmpty()) {
        return std::nullopt;
    }
    const TransposedTab moved = transposeTab(tab, from, target, mode, TabStyle::plain);
    AppSettings::Changes changes;
    changes.keys = moved.target.keys;
    changes.tuningIndex = moved.target.tuningIndex;
    changes.harpRegister = moved.target.harpRegister;
    changes.lastTab = moved.text;
    return Retab{settings.copyWith(changes), moved.marked};
}

} // namespace reedwise
