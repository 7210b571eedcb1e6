#include "presentation/scale_panel_input.h"

#include "l10n/app_strings.h"
#include "presentation/diagram_input.h"
#include "presentation/palette.h"

#include <algorithm>

namespace reedwise {

namespace {

QColor blended(QColor base, QColor over, double opacity) {
    return QColor::fromRgbF(float(base.redF() * (1 - opacity) + over.redF() * opacity),
                            float(base.greenF() * (1 - opacity) + over.greenF() * opacity),
                            float(base.blueF() * (1 - opacity) + over.blueF() * opacity));
}

} // namespace

QList<ScaleCard> scaleCards(const ScalePanelInput& input) {
    const QStringList labels = scaleCardLabels(input.scaleNotes, input.numbers);
    QList<ScaleCard> cards;
    for (qsizetype i = 0; i < input.scaleNotes.size(); ++i) {
        const ScaleTone& tone = input.scaleNotes[i];
        ScaleCard card;
        card.tone = tone;
        card.pitch = scaleNotePitch(input.root, tone);
        const bool tabbed = i < input.tabs.size();
        // A note the harp lacks has no tab: a dash, and the words say why.
        card.label = !tabbed                        ? labels[i]
                     : input.tabs[i].text.isEmpty() ? QStringLiteral("–")
                                                    : input.tabs[i].text;
        card.key = QStringLiteral("scale-tone-") + tone.degree.label();
        const QString name = card.pitch ? card.pitch->nameWithOctave(tone.name()) : tone.name();
        const QString role = tonalRoleText(input.locale, tone.role());
        if (!tabbed) {
            //: note with octave, scale degree, tonal role
            card.accessibleLabel =
                uiText(input.locale, QT_TRANSLATE_NOOP("Reedwise", "%1, degree %2, %3"))
                    .arg(name, tone.degree.label(), role);
        } else if (input.tabs[i].spoken.isEmpty()) {
            //: note with octave, scale degree, tonal role
            card.accessibleLabel =
                uiText(input.locale,
                       QT_TRANSLATE_NOOP("Reedwise", "%1, degree %2, %3, not on this harp"))
                    .arg(name, tone.degree.label(), role);
        } else {
            //: note with octave, scale degree, tonal role, the note's tab in words
            card.accessibleLabel =
                uiText(input.locale, QT_TRANSLATE_NOOP("Reedwise", "%1, degree %2, %3, %4"))
                    .arg(name, tone.degree.label(), role, input.tabs[i].spoken);
        }
        // The two tonic cards light only for their own octave; the others for any octave.
        if (input.highlightMidi) {
            card.highlighted = tone.role() == TonalRole::tonic
                                   ? card.pitch && card.pitch->midi() == *input.highlightMidi
                                   : floorMod(*input.highlightMidi, 12) == tone.pitchClass();
        }
        const QColor fill = roleFill(tone.role());
        card.fill = card.highlighted ? blended(fill, QColor::fromRgba(palette::scaleCardHighlight),
                                               palette::scaleCardHighlightOpacity)
                                     : fill;
        cards.append(card);
    }
    return cards;
}

ScalePanelMetrics scalePanelMetrics(int cardCount, double offeredWidth, double textScale) {
    const double scale = effectiveTextScale(textScale);
    const int n = std::max(0, cardCount);
    const double width = std::max(0.0, offeredWidth);
    ScalePanelMetrics m;
    const double slot = width / (n + 2);
    m.spacing = std::min(0.15 * slot, 4.0);
    m.buttonWidth = std::min(slot, 36.0);
    m.height = 36.0 * scale;
    m.cardWidth =
        n > 0 ? std::max(0.0, std::min(36.0 * scale,
                                       (width - 2 * m.buttonWidth - (n + 1) * m.spacing) / n))
              : 0.0;
    m.rowWidth = 2 * m.buttonWidth + n * m.cardWidth + (n + 1) * m.spacing;
    return m;
}

QString scalePlayButtonLabel(const QLocale& locale, ScalePlaybackDirection direction,
                             bool running) {
    if (running) {
        return uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Stop scale"));
    }
    return direction == ScalePlaybackDirection::descending
               ? uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Play scale descending"))
               : uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Play scale ascending"));
}

} // namespace reedwise
