#include "presentation/tab_texts.h"

#include "l10n/app_strings.h"

namespace reedwise {

namespace {

// Whole sentences, %1 the hole's number: a translation places the number and its punctuation.
const char* spokenSource(const HarpRow& row) {
    switch (row.technique) {
    case Technique::blow:
        return QT_TRANSLATE_NOOP("Reedwise", "%1 blow");
    case Technique::draw:
        return QT_TRANSLATE_NOOP("Reedwise", "%1 draw");
    case Technique::blowBend:
        return row.steps == 1   ? QT_TRANSLATE_NOOP("Reedwise", "%1 blow, half-step bend")
               : row.steps == 2 ? QT_TRANSLATE_NOOP("Reedwise", "%1 blow, whole-step bend")
                                : QT_TRANSLATE_NOOP("Reedwise", "%1 blow, step-and-a-half bend");
    case Technique::drawBend:
        return row.steps == 1   ? QT_TRANSLATE_NOOP("Reedwise", "%1 draw, half-step bend")
               : row.steps == 2 ? QT_TRANSLATE_NOOP("Reedwise", "%1 draw, whole-step bend")
                                : QT_TRANSLATE_NOOP("Reedwise", "%1 draw, step-and-a-half bend");
    case Technique::overblow:
        return QT_TRANSLATE_NOOP("Reedwise", "%1 overblow");
    case Technique::overdraw:
        return QT_TRANSLATE_NOOP("Reedwise", "%1 overdraw");
    case Technique::sliderBlow:
        return QT_TRANSLATE_NOOP("Reedwise", "%1 blow, slider pressed");
    case Technique::sliderDraw:
        return QT_TRANSLATE_NOOP("Reedwise", "%1 draw, slider pressed");
    }
    return QT_TRANSLATE_NOOP("Reedwise", "%1 blow");
}

} // namespace

QString tabProblemText(const QLocale& locale, TabProblem problem) {
    switch (problem) {
    case TabProblem::noSuchHole:
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "no such hole"));
    case TabProblem::noSuchBend:
        return uiText(locale,
                      QT_TRANSLATE_NOOP("Reedwise", "no such bend on this hole and tuning"));
    case TabProblem::noOverbend:
        return uiText(locale,
                      QT_TRANSLATE_NOOP("Reedwise", "no such overbend here, or overbends are off"));
    case TabProblem::noSlide:
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "a slide sign, but the slider is off"));
    case TabProblem::malformed:
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "not a tab symbol"));
    case TabProblem::unclosedChord:
        return uiText(locale,
                      QT_TRANSLATE_NOOP("Reedwise", "the chord has no closing parenthesis"));
    }
    return {};
}

QStringList tabErrorLines(const ParsedTab& tab, const QString& source, const QLocale& locale) {
    QStringList lines;
    for (const TabError& error : tab.errors) {
        lines.append(QStringLiteral("%1:%2:%3: %4: %5")
                         .arg(source)
                         .arg(error.line)
                         .arg(error.column)
                         .arg(tabProblemText(locale, error.problem), error.token));
    }
    return lines;
}

QString spokenTab(const QLocale& locale, const HarpCell& cell) {
    if (cell.valved) {
        // Written 5'v: a half-step bend of one reed, which its partner's valve makes possible.
        return uiText(locale, cell.row.technique == Technique::drawBend
                                  ? QT_TRANSLATE_NOOP("Reedwise", "%1 draw, valved bend")
                                  : QT_TRANSLATE_NOOP("Reedwise", "%1 blow, valved bend"))
            .arg(cell.hole + 1);
    }
    return uiText(locale, spokenSource(cell.row)).arg(cell.hole + 1);
}

QList<TabLabel> tabLabelsFor(const QLocale& locale, const TabHarp& harp,
                             const QList<std::optional<Pitch>>& notes) {
    QList<TabLabel> labels;
    std::optional<int> previousHole;
    for (const std::optional<Pitch>& pitch : notes) {
        const QList<HarpCell> cells =
            pitch ? harp.cellsFor(*pitch, previousHole) : QList<HarpCell>();
        if (cells.isEmpty()) {
            labels.append(TabLabel{});
            continue;
        }
        previousHole = cells.constFirst().hole;
        labels.append({tabSymbol(cells.constFirst(), TabStyle::plain),
                       spokenTab(locale, cells.constFirst())});
    }
    return labels;
}

} // namespace reedwise
