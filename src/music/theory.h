#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace reedwise {

// Floored remainder: always in 0..m-1, also for negative a.
constexpr int floorMod(int a, int m) {
    const int r = a % m;
    return r < 0 ? r + m : r;
}

// One note as a MIDI number (C4 = 60, A4 = 69). Construction does no range check.
class Pitch {
public:
    constexpr Pitch() = default;
    constexpr explicit Pitch(int midi)
        : m_midi(midi) {}

    // Scientific pitch names: C4, F#5, Bb-1. Throws FormatError.
    static Pitch parse(const QString& text);

    constexpr int midi() const { return m_midi; }
    QString name(bool useSharps) const;
    // The given pitch-class name followed by the octave that makes it denote this pitch.
    QString nameWithOctave(const QString& name) const;
    // Throws RangeError outside 0..127.
    Pitch transpose(int semitones) const;
    // Equal temperament with the fixed A4 = 440 Hz.
    double frequency() const;

    constexpr bool operator==(const Pitch&) const = default;
    constexpr auto operator<=>(const Pitch&) const = default;

private:
    int m_midi = 0;
};

struct ScaleDegree {
    int number = 1;     // 1..8, 8 is the octave
    int alteration = 0; // semitones added to the natural degree

    QString label() const;
    constexpr bool operator==(const ScaleDegree&) const = default;
};

enum class TonalRole { tonic, subdominant, dominant, other };

// A degree of a scale sounded over a tonic pitch class.
struct ScaleTone {
    int root = 0;
    ScaleDegree degree;

    int semitonesAboveTonic() const; // not reduced mod 12
    int pitchClass() const;
    QString name() const;
    TonalRole role() const;
    constexpr bool operator==(const ScaleTone&) const = default;
};

struct ScaleDefinition {
    QString id;
    QString displayName; // source text, translated where shown
    QList<ScaleDegree> degrees;

    QList<ScaleTone> tones(int root) const;
};

// The 17 built-in scales, in their fixed order.
const QList<ScaleDefinition>& scaleDefinitions();

// Names of harp and melody keys by pitch class: flats except F#.
const std::array<QString, 12>& keyNames();

const std::array<int, 8>& degreeOffsets();

QString scalePitchName(Pitch pitch, const QList<ScaleTone>& tones);
QString scaleDegreeLabel(Pitch pitch, const QList<ScaleTone>& tones, int tonic);

struct SliderReeds {
    QList<Pitch> blows;
    QList<Pitch> draws;

    bool operator==(const SliderReeds&) const = default;
};

struct SliderReedNames {
    QStringList blows;
    QStringList draws;
};

// A diatonic tuning written for a C harmonica in the standard register.
class HarpTuning {
public:
    // Throws ArgumentError on mismatched counts, FormatError on a bad reed name.
    HarpTuning(const QString& id, const QString& displayName, const QStringList& blows,
               const QStringList& draws, const std::optional<SliderReedNames>& slider = {});

    const QString& id() const { return m_id; }
    const QString& displayName() const { return m_displayName; }
    const QList<Pitch>& blowReeds() const { return m_blowReeds; }
    const QList<Pitch>& drawReeds() const { return m_drawReeds; }
    const std::optional<SliderReeds>& sliderReeds() const { return m_sliderReeds; }
    int holes() const { return int(m_blowReeds.size()); }
    bool operator==(const HarpTuning&) const = default;

private:
    QString m_id;
    QString m_displayName;
    QList<Pitch> m_blowReeds;
    QList<Pitch> m_drawReeds;
    std::optional<SliderReeds> m_sliderReeds;
};

// The 16 built-in tunings, parsed once on first access.
const QList<HarpTuning>& harpTunings();

enum class Technique { blow, draw, blowBend, drawBend, overblow, overdraw, sliderBlow, sliderDraw };
QString techniqueName(Technique technique);

enum class HarpRegister { low, standard, high };
QString registerName(HarpRegister reg);
std::optional<HarpRegister> registerFromName(const QString& name);

struct HarpRow {
    Technique technique = Technique::blow;
    int steps = 0; // bend depth in semitones, 0 for non-bend rows

    QString id() const;
    constexpr bool operator==(const HarpRow&) const = default;
};

struct HarpCell {
    int hole = 0; // 0-based
    HarpRow row;
    Pitch pitch;
    std::optional<ScaleTone> scaleTone;

    QString id() const;
    bool operator==(const HarpCell&) const = default;
};

using HarpGridRow = QList<std::optional<HarpCell>>;

// Every note of every technique on every hole, for one key, register and slider state.
class HarpDiagram {
public:
    HarpDiagram(int harpKey, HarpRegister reg, bool slider, const QList<ScaleTone>& tones,
                const HarpTuning& tuning);

    const HarpTuning& tuning() const { return m_tuning; }
    const QList<HarpRow>& rows() const { return m_rows; }
    const QList<HarpGridRow>& grid() const { return m_grid; }
    // All existing cells, row by row, by ascending hole; computed on each call.
    QList<HarpCell> cells() const;
    bool operator==(const HarpDiagram&) const = default;

private:
    HarpTuning m_tuning;
    QList<HarpRow> m_rows;
    QList<HarpGridRow> m_grid;
};

} // namespace reedwise
