#pragma once

#include "music/tab_harp.h"
#include "music/tab_text.h"
#include "music/theory.h"

#include <QLocale>
#include <QString>

namespace reedwise {

// Why a tab token cannot be read, in the interface language: "нет такого отверстия" / "no
// such hole", ...
QString tabProblemText(const QLocale& locale, TabProblem problem);

// A cell's tab in words for screen readers, no punctuation of the tab read out:
// «3, вдох, бенд на тон» / "3 draw, whole-step bend".
QString spokenTab(const QLocale& locale, const HarpCell& cell);

// A token of a tab in words: a note as spokenTab, a chord as its notes, a note the harp lacks
// by its name, a bar as a bar; lyrics as written.
QString spokenTabToken(const QLocale& locale, const TabToken& token, const QList<ScaleTone>& tones);

} // namespace reedwise
