#include "presentation/tab_texts.h"

#include "l10n/app_strings.h"

namespace reedwise {

namespace {

QString techniqueWords(const QLocale& locale, const HarpRow& row) {
    const bool drawSide =
        row.technique == Technique::draw || row.technique == Technique::drawBend ||
        row.technique == Technique::overdraw || row.technique == Technique::sliderDraw;
    const QString breath = drawSide
                               ? uiText(locale, QStringLiteral("вдох"), QStringLiteral("draw"))
                               : uiText(locale, QStringLiteral("выдох"), QStringLiteral("blow"));
    switch (row.technique) {
    case Technique::blow:
    case Technique::draw:
        return breath;
    case Technique::blowBend:
    case Technique::drawBend:
        if (row.steps == 1) {
            return breath + QStringLiteral(", ") +
                   uiText(locale, QStringLiteral("бенд на полтона"),
                          QStringLiteral("half-step bend"));
        }
        if (row.steps == 2) {
            return breath + QStringLiteral(", ") +
                   uiText(locale, QStringLiteral("бенд на тон"), QStringLiteral("whole-step bend"));
        }
        return breath + QStringLiteral(", ") +
               uiText(locale, QStringLiteral("бенд на полтора тона"),
                      QStringLiteral("step-and-a-half bend"));
    case Technique::overblow:
        return uiText(locale, QStringLiteral("оверблоу"), QStringLiteral("overblow"));
    case Technique::overdraw:
        return uiText(locale, QStringLiteral("овердроу"), QStringLiteral("overdraw"));
    case Technique::sliderBlow:
    case Technique::sliderDraw:
        return breath + QStringLiteral(", ") +
               uiText(locale, QStringLiteral("слайдер нажат"), QStringLiteral("slider pressed"));
    }
    return breath;
}

} // namespace

QString tabProblemText(const QLocale& locale, TabProblem problem) {
    switch (problem) {
    case TabProblem::noSuchHole:
        return uiText(locale, QStringLiteral("нет такого отверстия"),
                      QStringLiteral("no such hole"));
    case TabProblem::noSuchBend:
        return uiText(locale, QStringLiteral("на этом отверстии и строе нет такого бенда"),
                      QStringLiteral("no such bend on this hole and tuning"));
    case TabProblem::noOverbend:
        return uiText(locale, QStringLiteral("здесь нет такого овербенда, или овербенды выключены"),
                      QStringLiteral("no such overbend here, or overbends are off"));
    case TabProblem::noSlide:
        return uiText(locale, QStringLiteral("знак слайдера, а слайдер выключен"),
                      QStringLiteral("a slide sign, but the slider is off"));
    case TabProblem::malformed:
        return uiText(locale, QStringLiteral("такого знака табулатуры нет"),
                      QStringLiteral("not a tab symbol"));
    case TabProblem::unclosedChord:
        return uiText(locale, QStringLiteral("аккорд не закрыт скобкой"),
                      QStringLiteral("the chord has no closing parenthesis"));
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
    // Russian puts a comma after the hole number, English none: «3, вдох» / "3 draw".
    const QString hole = QString::number(cell.hole + 1);
    return hole + (isRussian(locale) ? QStringLiteral(", ") : QStringLiteral(" ")) +
           techniqueWords(locale, cell.row);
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

QString spokenTabToken(const QLocale& locale, const TabToken& token,
                       const QList<ScaleTone>& tones) {
    const auto note = [&](const TabNote& n) {
        if (n.cell) {
            return spokenTab(locale, *n.cell);
        }
        return uiText(locale, QStringLiteral("нет на гармонике: "),
                      QStringLiteral("not on this harp: ")) +
               n.pitch.nameWithOctave(scalePitchName(n.pitch, tones));
    };
    switch (token.kind) {
    case TabToken::Kind::note:
        return note(token.notes.constFirst());
    case TabToken::Kind::chord: {
        QStringList members;
        for (const TabNote& n : token.notes) {
            members.append(note(n));
        }
        return uiText(locale, QStringLiteral("аккорд: "), QStringLiteral("chord: ")) +
               members.join(QStringLiteral("; "));
    }
    case TabToken::Kind::bar:
        return uiText(locale, QStringLiteral("тактовая черта"), QStringLiteral("bar line"));
    case TabToken::Kind::lyric:
    case TabToken::Kind::invalid:
        break;
    }
    return token.text;
}

} // namespace reedwise
