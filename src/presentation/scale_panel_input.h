#pragma once

#include "music/theory.h"
#include "presentation/scale_playback.h"
#include "presentation/tab_texts.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

namespace reedwise {

// What the scale panel reads from the screen controller, copied on every rebuild.
struct ScalePanelInput {
    // The scale's tones in degree order plus the octave.
    QList<ScaleTone> scaleNotes;
    Pitch root{60};
    bool numbers = false;
    // One per note while tab labels are on, else empty: the cards show the tab.
    QList<TabLabel> tabs;
    std::optional<int> highlightMidi;
    std::optional<ScalePlaybackDirection> scaleDirection;
    double textScale = 1.0;
    QLocale locale = QLocale(QLocale::Russian, QLocale::Russia);

    bool operator==(const ScalePanelInput&) const = default;
};

struct ScalePanelActions {
    std::function<void(Pitch)> play;
    std::function<void(ScalePlaybackDirection)> toggle;
};

// One card as it is drawn and announced.
struct ScaleCard {
    ScaleTone tone;
    // None when the note lies outside MIDI 0..127: the card then plays nothing.
    std::optional<Pitch> pitch;
    QString label;
    // "scale-tone-" + the degree's label.
    QString key;
    // "C4, degree 1, Tonic · T" in the interface language, with tab labels "…, 1 blow".
    QString accessibleLabel;
    bool highlighted = false;
    QColor fill;

    bool operator==(const ScaleCard&) const = default;
};

// The cards of the input, in order.
QList<ScaleCard> scaleCards(const ScalePanelInput& input);

// The sizes of one build for the width the parent offers.
struct ScalePanelMetrics {
    double spacing = 0;
    double buttonWidth = 0;
    double height = 0;
    double cardWidth = 0;
    // Width of the whole row (buttons, cards and the spaces between them).
    double rowWidth = 0;
};
ScalePanelMetrics scalePanelMetrics(int cardCount, double offeredWidth, double textScale);

// The play button's accessible label: "Stop scale" while its playback runs.
QString scalePlayButtonLabel(const QLocale& locale, ScalePlaybackDirection direction, bool running);

} // namespace reedwise
