#include "settings/selection_music.h"

namespace reedwise {

namespace {

QList<ScaleTone> withOctave(QList<ScaleTone> tones, int melodyKey) {
    tones.append(ScaleTone{melodyKey, ScaleDegree{8, 0}});
    return tones;
}

} // namespace

SelectionMusic selectionMusic(const AppSettings& settings) {
    const KeySelection keys = settings.keys();
    const int melodyKey = keys.melodyKey();
    QList<ScaleTone> tones = scaleDefinitions().at(settings.scaleIndex()).tones(melodyKey);
    QList<ScaleTone> scaleNotes = withOctave(tones, melodyKey);
    HarpDiagram diagram(keys.harpKey(), settings.harpRegister(), settings.slider(), tones,
                        settings.tuning());
    return {std::move(tones), std::move(scaleNotes), std::move(diagram)};
}

} // namespace reedwise
