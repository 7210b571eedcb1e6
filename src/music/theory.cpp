#include "music/theory.h"

#include "music/errors.h"

#include <QRegularExpression>

#include <cmath>
#include <string_view>

namespace reedwise {

namespace {

constexpr std::array<int, 7> letterSemitones = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<char, 7> naturalLetters = {'C', 'D', 'E', 'F', 'G', 'A', 'B'};

// The reeds of a built-in tuning, written as note names and turned into MIDI numbers by the
// compiler: the built-in table needs no parsing when the program starts (the pattern of
// Pitch::parse is compiled only once a user's text needs it). A bad name fails the build.
struct BuiltinReeds {
    std::array<int, 13> midi{};
    int count = 0;
};

consteval BuiltinReeds reeds(std::string_view names) {
    BuiltinReeds result;
    size_t i = 0;
    while (i < names.size()) {
        if (names[i] == ' ') {
            ++i;
            continue;
        }
        int letter = 0;
        while (letter < 7 && naturalLetters[letter] != names[i]) {
            ++letter;
        }
        if (letter == 7 || result.count == int(result.midi.size())) {
            throw "a built-in reed is no note name";
        }
        int midi = letterSemitones[letter];
        for (++i; i < names.size() && (names[i] == '#' || names[i] == 'b'); ++i) {
            midi += names[i] == '#' ? 1 : -1;
        }
        int octave = 0;
        const size_t digits = i;
        for (; i < names.size() && names[i] >= '0' && names[i] <= '9'; ++i) {
            octave = octave * 10 + (names[i] - '0');
        }
        if (i == digits || (i < names.size() && names[i] != ' ')) {
            throw "a built-in reed is no note name";
        }
        result.midi[result.count++] = midi + 12 * (octave + 1);
    }
    return result;
}

QList<Pitch> pitches(const BuiltinReeds& reeds) {
    QList<Pitch> list;
    list.reserve(reeds.count);
    for (int i = 0; i < reeds.count; ++i) {
        list.append(Pitch(reeds.midi[i]));
    }
    return list;
}

int letterIndex(QChar letter) {
    for (int i = 0; i < 7; ++i) {
        if (letter == QLatin1Char(naturalLetters[i])) {
            return i;
        }
    }
    return -1;
}

const std::array<QString, 12>& sharpNames() {
    static const std::array<QString, 12> names = {"C",  "C#", "D",  "D#", "E",  "F",
                                                  "F#", "G",  "G#", "A",  "A#", "B"};
    return names;
}

const std::array<QString, 12>& flatNames() {
    static const std::array<QString, 12> names = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                  "Gb", "G",  "Ab", "A",  "Bb", "B"};
    return names;
}

const std::array<QString, 12>& sharpDegreeLabels() {
    static const std::array<QString, 12> labels = {"1",  "♯1", "2",  "♯2", "3",  "4",
                                                   "♯4", "5",  "♯5", "6",  "♯6", "7"};
    return labels;
}

const std::array<QString, 12>& flatDegreeLabels() {
    static const std::array<QString, 12> labels = {"1",  "♭2", "2",  "♭3", "3",  "4",
                                                   "♭5", "5",  "♭6", "6",  "♭7", "7"};
    return labels;
}

// Signed accidental count of a note name: trailing 'b's count down, '#'s up.
int accidentalSum(const QString& name) {
    const int count = int(name.size()) - 1;
    if (count <= 0) {
        return 0;
    }
    return name.back() == QLatin1Char('b') ? -count : count;
}

bool prefersSharps(const QList<ScaleTone>& tones) {
    int sum = 0;
    for (const ScaleTone& tone : tones) {
        sum += accidentalSum(tone.name());
    }
    return sum > 0;
}

const ScaleTone* toneWithPitchClass(const QList<ScaleTone>& tones, int pitchClass) {
    for (const ScaleTone& tone : tones) {
        if (tone.pitchClass() == pitchClass) {
            return &tone;
        }
    }
    return nullptr;
}

ScaleDefinition scale(const char* id, const char* name, std::initializer_list<const char*> labels) {
    ScaleDefinition def{QString::fromUtf8(id), QString::fromUtf8(name), {}};
    for (const char* label : labels) {
        const QString text = QString::fromUtf8(label);
        int alteration = 0;
        int i = 0;
        for (; i < text.size() && !text[i].isDigit(); ++i) {
            alteration += text[i] == QChar(0x266D) ? -1 : 1;
        }
        def.degrees.append(ScaleDegree{text.mid(i).toInt(), alteration});
    }
    return def;
}

QList<Pitch> parseAll(const QStringList& names) {
    QList<Pitch> pitches;
    pitches.reserve(names.size());
    for (const QString& name : names) {
        pitches.append(Pitch::parse(name));
    }
    return pitches;
}

} // namespace

Pitch Pitch::parse(const QString& text) {
    // [0-9] rather than \d: the octave is ASCII decimal only.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("([A-G])((?:#{1,2}|b{1,2})?)(-?[0-9]+)")));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        throw FormatError(QStringLiteral(QT_TRANSLATE_NOOP("Reedwise", "Invalid note")), text);
    }
    const QString accidentals = match.captured(2);
    const int sum = accidentals.startsWith(QLatin1Char('#')) ? int(accidentals.size())
                                                             : -int(accidentals.size());
    bool ok = false;
    const long long octave = match.captured(3).toLongLong(&ok);
    // The octave is bounded first, so that a huge one cannot overflow the product.
    const long long midi =
        ok && octave >= -2 && octave <= 11
            ? octave * 12 + letterSemitones[letterIndex(match.captured(1)[0])] + sum + 12
            : -1;
    if (midi < 0 || midi > 127) {
        throw FormatError(
            QStringLiteral(QT_TRANSLATE_NOOP("Reedwise", "Note outside the MIDI range")), text);
    }
    return Pitch(int(midi));
}

QString Pitch::name(bool useSharps) const {
    const int pc = floorMod(m_midi, 12);
    return useSharps ? sharpNames()[pc] : flatNames()[pc];
}

QString Pitch::nameWithOctave(const QString& name) const {
    const int letter = letterIndex(name.isEmpty() ? QChar() : name[0]);
    const int octave =
        (m_midi - letterSemitones[letter < 0 ? 0 : letter] - accidentalSum(name)) / 12 - 1;
    return name + QString::number(octave);
}

Pitch Pitch::transpose(int semitones) const {
    const long long value = static_cast<long long>(m_midi) + semitones;
    if (value < 0 || value > 127) {
        throw RangeError(value, 0, 127, QStringLiteral("midi"));
    }
    return Pitch(int(value));
}

double Pitch::frequency() const {
    return 440.0 * std::pow(2.0, (m_midi - 69) / 12.0);
}

QString ScaleDegree::label() const {
    const QChar sign = alteration < 0 ? QChar(0x266D) : QChar(0x266F);
    return QString(std::abs(alteration), sign) + QString::number(number);
}

int ScaleTone::semitonesAboveTonic() const {
    return degreeOffsets()[degree.number - 1] + degree.alteration;
}

int ScaleTone::pitchClass() const {
    return floorMod(root + semitonesAboveTonic(), 12);
}

QString ScaleTone::name() const {
    const int rootLetter = letterIndex(keyNames()[floorMod(root, 12)][0]);
    const int letter = floorMod(rootLetter + degree.number - 1, 7);
    const int pc = pitchClass();
    const int k = floorMod(pc - letterSemitones[letter] + 6, 12) - 6;
    return QLatin1Char(naturalLetters[letter]) +
           QString(std::abs(k), k < 0 ? QLatin1Char('b') : QLatin1Char('#'));
}

TonalRole ScaleTone::role() const {
    switch (semitonesAboveTonic()) {
    case 0:
    case 12:
        return TonalRole::tonic;
    case 5:
        return TonalRole::subdominant;
    case 7:
        return TonalRole::dominant;
    default:
        return TonalRole::other;
    }
}

QList<ScaleTone> ScaleDefinition::tones(int root) const {
    QList<ScaleTone> result;
    result.reserve(degrees.size());
    for (const ScaleDegree& degree : degrees) {
        result.append(ScaleTone{root, degree});
    }
    return result;
}

const QList<ScaleDefinition>& scaleDefinitions() {
    static const QList<ScaleDefinition> table = {
        scale("major", QT_TRANSLATE_NOOP("Reedwise", "Ionian · major"),
              {"1", "2", "3", "4", "5", "6", "7"}),
        scale("minor", QT_TRANSLATE_NOOP("Reedwise", "Aeolian · natural minor"),
              {"1", "2", "♭3", "4", "5", "♭6", "♭7"}),
        scale("blues", QT_TRANSLATE_NOOP("Reedwise", "Minor blues"),
              {"1", "♭3", "4", "♭5", "5", "♭7"}),
        scale("dorian", QT_TRANSLATE_NOOP("Reedwise", "Dorian"),
              {"1", "2", "♭3", "4", "5", "6", "♭7"}),
        scale("phrygian", QT_TRANSLATE_NOOP("Reedwise", "Phrygian"),
              {"1", "♭2", "♭3", "4", "5", "♭6", "♭7"}),
        scale("lydian", QT_TRANSLATE_NOOP("Reedwise", "Lydian"),
              {"1", "2", "3", "♯4", "5", "6", "7"}),
        scale("mixolydian", QT_TRANSLATE_NOOP("Reedwise", "Mixolydian"),
              {"1", "2", "3", "4", "5", "6", "♭7"}),
        scale("locrian", QT_TRANSLATE_NOOP("Reedwise", "Locrian"),
              {"1", "♭2", "♭3", "4", "♭5", "♭6", "♭7"}),
        scale("harmonic-minor", QT_TRANSLATE_NOOP("Reedwise", "Harmonic minor"),
              {"1", "2", "♭3", "4", "5", "♭6", "7"}),
        scale("melodic-minor", QT_TRANSLATE_NOOP("Reedwise", "Melodic minor · jazz"),
              {"1", "2", "♭3", "4", "5", "6", "7"}),
        scale("major-pentatonic", QT_TRANSLATE_NOOP("Reedwise", "Major pentatonic"),
              {"1", "2", "3", "5", "6"}),
        scale("minor-pentatonic", QT_TRANSLATE_NOOP("Reedwise", "Minor pentatonic"),
              {"1", "♭3", "4", "5", "♭7"}),
        scale("major-blues", QT_TRANSLATE_NOOP("Reedwise", "Major blues"),
              {"1", "2", "♭3", "3", "5", "6"}),
        scale("harmonic-major", QT_TRANSLATE_NOOP("Reedwise", "Harmonic major"),
              {"1", "2", "3", "4", "5", "♭6", "7"}),
        scale("gypsy", QT_TRANSLATE_NOOP("Reedwise", "Gypsy · minor ♯4"),
              {"1", "2", "♭3", "♯4", "5", "♭6", "♭7"}),
        scale("persian", QT_TRANSLATE_NOOP("Reedwise", "Persian"),
              {"1", "♭2", "3", "4", "♭5", "♭6", "7"}),
        scale("chromatic", QT_TRANSLATE_NOOP("Reedwise", "Chromatic"),
              {"1", "♭2", "2", "♭3", "3", "4", "♭5", "5", "♭6", "6", "♭7", "7"}),
    };
    return table;
}

const std::array<QString, 12>& keyNames() {
    static const std::array<QString, 12> names = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                  "F#", "G",  "Ab", "A",  "Bb", "B"};
    return names;
}

const std::array<int, 8>& degreeOffsets() {
    static constexpr std::array<int, 8> offsets = {0, 2, 4, 5, 7, 9, 11, 12};
    return offsets;
}

QString scalePitchName(Pitch pitch, const QList<ScaleTone>& tones) {
    if (const ScaleTone* tone = toneWithPitchClass(tones, floorMod(pitch.midi(), 12))) {
        return tone->name();
    }
    return pitch.name(prefersSharps(tones));
}

QString scaleDegreeLabel(Pitch pitch, const QList<ScaleTone>& tones, int tonic) {
    const int a = floorMod(pitch.midi(), 12);
    if (const ScaleTone* tone = toneWithPitchClass(tones, a)) {
        return tone->degree.label();
    }
    const int interval = floorMod(a - tonic, 12);
    return prefersSharps(tones) ? sharpDegreeLabels()[interval] : flatDegreeLabels()[interval];
}

HarpTuning::HarpTuning(const QString& id, const QString& displayName, const QStringList& blows,
                       const QStringList& draws, const std::optional<SliderReedNames>& slider)
    : m_id(id)
    , m_displayName(displayName)
    , m_blowReeds(parseAll(blows))
    , m_drawReeds(parseAll(draws)) {
    if (slider) {
        m_sliderReeds = SliderReeds{parseAll(slider->blows), parseAll(slider->draws)};
    }
    checkCounts();
}

HarpTuning::HarpTuning(const QString& id, const QString& displayName, const QList<Pitch>& blows,
                       const QList<Pitch>& draws, const std::optional<SliderReeds>& slider,
                       const std::optional<ReedValves>& valves, const QMap<QString, QString>& names)
    : m_id(id)
    , m_displayName(displayName)
    , m_blowReeds(blows)
    , m_drawReeds(draws)
    , m_sliderReeds(slider)
    , m_names(names) {
    checkCounts();
    if (valves) {
        if (valves->blows.size() != m_blowReeds.size() ||
            valves->draws.size() != m_blowReeds.size()) {
            throw ArgumentError(QStringLiteral("The valve count must match the hole count"));
        }
        if (valves->blows.contains(true) || valves->draws.contains(true)) {
            m_valves = valves;
        }
    }
}

void HarpTuning::checkCounts() const {
    if (m_blowReeds.isEmpty() || m_blowReeds.size() != m_drawReeds.size()) {
        throw ArgumentError(QStringLiteral(
            QT_TRANSLATE_NOOP("Reedwise", "The blow and draw reed counts must match")));
    }
    if (m_sliderReeds && (m_sliderReeds->blows.size() != m_blowReeds.size() ||
                          m_sliderReeds->draws.size() != m_blowReeds.size())) {
        throw ArgumentError(QStringLiteral(
            QT_TRANSLATE_NOOP("Reedwise", "The slider reed count must match the hole count")));
    }
}

const QList<HarpTuning>& harpTunings() {
    static const QList<HarpTuning> table = [] {
        constexpr BuiltinReeds richterBlow = reeds("C4 E4 G4 C5 E5 G5 C6 E6 G6 C7");
        constexpr BuiltinReeds richterDraw = reeds("D4 G4 B4 D5 F5 A5 B5 D6 F6 A6");
        constexpr BuiltinReeds minorBlow = reeds("C4 Eb4 G4 C5 Eb5 G5 C6 Eb6 G6 C7");
        // Tuning names have a context of their own: the Dorian tuning is not the Dorian scale.
        auto t = [](const char* id, const char* name, const BuiltinReeds& blows,
                    const BuiltinReeds& draws) {
            return HarpTuning(QString::fromUtf8(id), QString::fromUtf8(name), pitches(blows),
                              pitches(draws), std::nullopt, std::nullopt, {});
        };
        return QList<HarpTuning>{
            t("richter", QT_TRANSLATE_NOOP("Tunings", "Richter · blues"), richterBlow, richterDraw),
            t("country", "Country", richterBlow, reeds("D4 G4 B4 D5 F#5 A5 B5 D6 F6 A6")),
            t("paddy", "Paddy Richter", reeds("C4 E4 A4 C5 E5 G5 C6 E6 G6 C7"), richterDraw),
            t("solo", QT_TRANSLATE_NOOP("Tunings", "Solo · 12 holes, no slider"),
              reeds("C4 E4 G4 C5 C5 E5 G5 C6 C6 E6 G6 C7"),
              reeds("D4 F4 A4 B4 D5 F5 A5 B5 D6 F6 A6 B6")),
            t("natural-minor", "Natural Minor", minorBlow,
              reeds("D4 G4 Bb4 D5 F5 A5 Bb5 D6 F6 A6")),
            t("harmonic-minor", "Harmonic Minor", minorBlow,
              reeds("D4 G4 B4 D5 F5 Ab5 B5 D6 F6 Ab6")),
            t("diminished", "Diminished", reeds("C4 Eb4 F#4 A4 C5 Eb5 F#5 A5 C6 Eb6"),
              reeds("D4 F4 Ab4 B4 D5 F5 Ab5 B5 D6 F6")),
            t("solo-10", QT_TRANSLATE_NOOP("Tunings", "Solo · 10 holes"),
              reeds("C4 E4 G4 C5 C5 E5 G5 C6 C6 E6"), reeds("D4 F4 A4 B4 D5 F5 A5 B5 D6 F6")),
            t("melodic-maker", "Melodic Maker", reeds("F4 A4 D5 F5 A5 C6 F6 A6 C7 F7"),
              reeds("G4 C5 E5 G5 B5 D6 E6 G6 B6 D7")),
            t("pentaharp", "Pentaharp", reeds("C4 F4 G4 C5 F5 G5 C6 F6 G6 C7"),
              reeds("Eb4 Gb4 Bb4 Eb5 Gb5 Bb5 Eb6 Gb6 Bb6 Eb7")),
            t("power-bender", "Power-Bender", reeds("C4 E4 G4 C5 D5 F5 A5 C6 E6 A6"),
              reeds("D4 G4 B4 D5 E5 G5 B5 D6 G6 C7")),
            t("power-bender-lucky-13", "Power-Bender (Lucky 13)",
              reeds("C3 E3 G3 C4 E4 G4 C5 D5 F5 A5 C6 E6 A6"),
              reeds("D3 G3 B3 D4 G4 B4 D5 E5 G5 B5 D6 G6 C7")),
            t("power-draw", "Power-Draw", reeds("C4 E4 G4 C5 E5 G5 A5 C6 E6 A6"),
              reeds("D4 G4 B4 D5 F5 A5 B5 D6 G6 C7")),
            t("power-draw-lucky-13", "Power-Draw (Lucky 13)",
              reeds("C3 E3 G3 C4 E4 G4 C5 E5 G5 A5 C6 E6 A6"),
              reeds("D3 G3 B3 D4 G4 B4 D5 F5 A5 B5 D6 G6 C7")),
            t("dorian", "Dorian", reeds("C4 E4 G4 C5 E5 G5 C6 E6 G6 C7"),
              reeds("D4 G4 Bb4 D5 F5 A5 Bb5 D6 F6 A6")),
            HarpTuning(QStringLiteral("pop"), QStringLiteral("Pop Tuning"),
                       pitches(reeds("C4 E4 A4 C5 E5 G5 C6 E6 G6 C7")),
                       pitches(reeds("D4 G4 B4 D5 F5 A5 B5 D6 F6 A6")),
                       SliderReeds{pitches(reeds("Db4 F4 Bb4 Db5 F5 Ab5 Db6 F6 Ab6 B6")),
                                   pitches(reeds("Eb4 Gb4 Ab4 Eb5 Gb5 Bb5 C6 Eb6 Gb6 Bb6"))},
                       std::nullopt, {}),
        };
    }();
    return table;
}

QString techniqueName(Technique technique) {
    switch (technique) {
    case Technique::blow:
        return QStringLiteral("blow");
    case Technique::draw:
        return QStringLiteral("draw");
    case Technique::blowBend:
        return QStringLiteral("blowBend");
    case Technique::drawBend:
        return QStringLiteral("drawBend");
    case Technique::overblow:
        return QStringLiteral("overblow");
    case Technique::overdraw:
        return QStringLiteral("overdraw");
    case Technique::sliderBlow:
        return QStringLiteral("sliderBlow");
    case Technique::sliderDraw:
        return QStringLiteral("sliderDraw");
    }
    return {};
}

QString registerName(HarpRegister reg) {
    switch (reg) {
    case HarpRegister::low:
        return QStringLiteral("low");
    case HarpRegister::standard:
        return QStringLiteral("standard");
    case HarpRegister::high:
        return QStringLiteral("high");
    }
    return {};
}

std::optional<HarpRegister> registerFromName(const QString& name) {
    for (HarpRegister reg : {HarpRegister::low, HarpRegister::standard, HarpRegister::high}) {
        if (registerName(reg) == name) {
            return reg;
        }
    }
    return std::nullopt;
}

QString HarpRow::id() const {
    return techniqueName(technique) + QLatin1Char('-') + QString::number(steps);
}

QString HarpCell::id() const {
    return QString::number(hole) + QLatin1Char('-') + row.id();
}

HarpDiagram::HarpDiagram(int harpKey, HarpRegister reg, bool slider, const QList<ScaleTone>& tones,
                         const HarpTuning& tuning)
    : m_tuning(tuning) {
    const int keyShift = harpKey - (harpKey > 6 ? 12 : 0) + 12 * (static_cast<int>(reg) - 1);

    // Later tones with the same pitch class replace earlier ones.
    std::array<std::optional<ScaleTone>, 12> toneByClass;
    for (const ScaleTone& tone : tones) {
        toneByClass[tone.pitchClass()] = tone;
    }

    m_rows = {{Technique::overblow, 0},
              {Technique::blowBend, 3},
              {Technique::blowBend, 2},
              {Technique::blowBend, 1}};
    if (slider) {
        m_rows.append({Technique::sliderBlow, 0});
    }
    m_rows.append({Technique::blow, 0});
    m_rows.append({Technique::draw, 0});
    if (slider) {
        m_rows.append({Technique::sliderDraw, 0});
    }
    m_rows.append({{Technique::drawBend, 1},
                   {Technique::drawBend, 2},
                   {Technique::drawBend, 3},
                   {Technique::overdraw, 0}});

    const int holes = tuning.holes();
    const auto& sliderReeds = tuning.sliderReeds();
    const auto& valves = tuning.valves();
    m_grid.reserve(m_rows.size());
    for (const HarpRow& row : std::as_const(m_rows)) {
        HarpGridRow cells(holes);
        for (int i = 0; i < holes; ++i) {
            const Pitch b = tuning.blowReeds()[i].transpose(keyShift);
            const Pitch d = tuning.drawReeds()[i].transpose(keyShift);
            const HoleBends bends = holeBends(d.midi() - b.midi(), valves && valves->blows[i],
                                              valves && valves->draws[i]);
            std::optional<Pitch> pitch;
            bool valved = false;
            switch (row.technique) {
            case Technique::blow:
                pitch = b;
                break;
            case Technique::draw:
                pitch = d;
                break;
            case Technique::drawBend:
                if (row.steps <= bends.drawBends) {
                    pitch = d.transpose(-row.steps);
                    valved = bends.drawValved;
                }
                break;
            case Technique::blowBend:
                if (row.steps <= bends.blowBends) {
                    pitch = b.transpose(-row.steps);
                    valved = bends.blowValved;
                }
                break;
            case Technique::overblow:
                if (bends.overblow) {
                    pitch = d.transpose(1);
                }
                break;
            case Technique::overdraw:
                if (bends.overdraw) {
                    pitch = b.transpose(1);
                }
                break;
            case Technique::sliderBlow:
                pitch = sliderReeds ? sliderReeds->blows[i].transpose(keyShift) : b.transpose(1);
                break;
            case Technique::sliderDraw:
                pitch = sliderReeds ? sliderReeds->draws[i].transpose(keyShift) : d.transpose(1);
                break;
            }
            if (pitch) {
                cells[i] =
                    HarpCell{i, row, *pitch, toneByClass[floorMod(pitch->midi(), 12)], valved};
            }
        }
        m_grid.append(std::move(cells));
    }
}

QList<HarpCell> HarpDiagram::cells() const {
    QList<HarpCell> result;
    for (const HarpGridRow& row : m_grid) {
        for (const std::optional<HarpCell>& cell : row) {
            if (cell) {
                result.append(*cell);
            }
        }
    }
    return result;
}

} // namespace reedwise
