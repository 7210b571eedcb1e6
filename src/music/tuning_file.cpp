/*
 * Turns the JSON text of a tuning into a HarpTuning and back, and gathers a folder of such files
 * into a library. Reading runs from loadTuningFolder through readTuningPath to readTuningFile,
 * which checks size and syntax before readTuning checks the members one after another. The private
 * readers leave at the first bad member by throwing a Fault, and readTuningFile turns that into a
 * TuningFileError, so a caller gets either a tuning or an error as a value. Reasons travel as
 * untranslated source texts with their arguments beside them.
 */
#include "music/tuning_file.h"

#include "music/errors.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

namespace reedwise {

namespace {

using Json = nlohmann::ordered_json;

// Thrown inside the reader only, to leave the file at its first fault.
struct Fault {
    QString field;
    // Points to a string literal, so it stays valid after the Fault is gone and can be copied into
    // a TuningFileError as a bare pointer.
    const char* reason;
    QStringList args;
};

[[noreturn]] void fail(const QString& field, const char* reason, QStringList args = {}) {
    throw Fault{field, reason, std::move(args)};
}

// get_ref throws a JSON type error on any other kind of value, and readTuningFile catches only
// Fault, so callers test is_string() first.
QString text(const Json& value) {
    const auto& s = value.get_ref<const Json::string_t&>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Null stands for an absent member only. A member written as JSON null gives a pointer to that
// null value, so "slider": null is refused as not being an object instead of counting as left out.
const Json* member(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// A JSON number written without fraction or exponent, when it fits in a long long.
std::optional<long long> wholeNumber(const Json& value) {
    // The parser stores non-negative integers as unsigned, and is_number_integer() is true for
    // those as well, so this test has to come first. Values above 2^62 are dropped before they are
    // narrowed. 10 gives 10, while 10.0 is a floating-point number and gives nullopt.
    if (value.is_number_unsigned()) {
        const auto u = value.get<Json::number_unsigned_t>();
        return u <= Json::number_unsigned_t(1) << 62 ? std::optional<long long>(u) : std::nullopt;
    }
    if (value.is_number_integer()) {
        return value.get<Json::number_integer_t>();
    }
    return std::nullopt;
}

int readHoles(const Json& object) {
    const Json* holes = member(object, "holes");
    if (!holes) {
        fail(QStringLiteral("holes"), QT_TRANSLATE_NOOP("Reedwise", "the member is missing"));
    }
    const std::optional<long long> count = wholeNumber(*holes);
    // Compared as long long, before the cast to int: 4294967306 would narrow to 10 and pass, but
    // is refused here.
    if (!count || *count < minTuningHoles || *count > maxTuningHoles) {
        fail(QStringLiteral("holes"),
             QT_TRANSLATE_NOOP("Reedwise", "the number of holes must be from %1 to %2"),
             {QString::number(minTuningHoles), QString::number(maxTuningHoles)});
    }
    return int(*count);
}

// The reference points into the parsed document, which must outlive it. The exact length check is
// what lets readReeds and readFlags index 0..holes-1 without tests of their own.
const Json& array(const Json& object, const char* key, const QString& field, int holes) {
    const Json* value = member(object, key);
    if (!value) {
        fail(field, QT_TRANSLATE_NOOP("Reedwise", "the member is missing"));
    }
    if (!value->is_array()) {
        fail(field, QT_TRANSLATE_NOOP("Reedwise", "must be a list"));
    }
    if (value->size() != size_t(holes)) {
        fail(field, QT_TRANSLATE_NOOP("Reedwise", "must have one entry per hole (%1)"),
             {QString::number(holes)});
    }
    return *value;
}

// key is the bare name looked up in object, field the full path used in messages; they differ for
// nested lists, where "blow" inside "slider" is reported as slider.blow[3]. The index counts from
// 0, so [3] is the fourth hole.
QList<Pitch> readReeds(const Json& object, const char* key, const QString& field, int holes) {
    const Json& list = array(object, key, field, holes);
    QList<Pitch> reeds;
    reeds.reserve(holes);
    for (int i = 0; i < holes; ++i) {
        const QString at = field + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
        const Json& entry = list[size_t(i)];
        if (!entry.is_string()) {
            fail(at, QT_TRANSLATE_NOOP("Reedwise", "must be a note name such as F#5"));
        }
        Pitch pitch;
        // Pitch::parse reports a bad spelling by exception without knowing which entry it came
        // from; the Fault adds that.
        try {
            pitch = Pitch::parse(text(entry));
        } catch (const FormatError&) {
            fail(at, QT_TRANSLATE_NOOP("Reedwise", "must be a note name such as F#5"));
        }
        // Both limits are allowed: C1 is 24 and C8 is 108, while B0 at 23 is refused. The message
        // spells the limits as note names, so they must be changed together with the constants.
        if (pitch.midi() < lowestTuningReed || pitch.midi() > highestTuningReed) {
            fail(at, QT_TRANSLATE_NOOP("Reedwise", "the note %1 is outside %2 to %3"),
                 {text(entry), QStringLiteral("C1"), QStringLiteral("C8")});
        }
        reeds.append(pitch);
    }
    return reeds;
}

QList<bool> readFlags(const Json& object, const char* key, const QString& field, int holes) {
    const Json& list = array(object, key, field, holes);
    QList<bool> flags;
    for (int i = 0; i < holes; ++i) {
        if (!list[size_t(i)].is_boolean()) {
            fail(field + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'),
                 QT_TRANSLATE_NOOP("Reedwise", "must be true or false"));
        }
        flags.append(list[size_t(i)].get<bool>());
    }
    return flags;
}

// Null is a valid answer here and means the optional part was left out; a non-null result is sure
// to be an object and can be searched further.
const Json* optionalObject(const Json& object, const char* key) {
    const Json* value = member(object, key);
    if (value && !value->is_object()) {
        fail(QString::fromLatin1(key), QT_TRANSLATE_NOOP("Reedwise", "must be an object"));
    }
    return value;
}

QMap<QString, QString> readNames(const Json& object) {
    const Json* names = member(object, "names");
    if (!names) {
        fail(QStringLiteral("names"), QT_TRANSLATE_NOOP("Reedwise", "the member is missing"));
    }
    if (!names->is_object() || names->empty()) {
        fail(QStringLiteral("names"),
             QT_TRANSLATE_NOOP("Reedwise", "must give the name in at least one language"));
    }
    // QMap sorts by language code, so the order in the file is lost. With no English name,
    // readTuning falls back to the first entry of this order: "de" before "ru".
    QMap<QString, QString> result;
    static const QRegularExpression code(QStringLiteral("^[a-z]{2,3}$"));
    for (const auto& [key, value] : names->items()) {
        const QString language = QString::fromStdString(key);
        const QString field = QStringLiteral("names.") + language;
        if (!code.match(language).hasMatch()) {
            fail(field, QT_TRANSLATE_NOOP("Reedwise", "must be a language code such as en"));
        }
        // The type test must stay first, since text() needs a string. Blank names are found after
        // trimming, but the length is measured on the untrimmed text, in UTF-16 units.
        if (!value.is_string() || text(value).trimmed().isEmpty() || text(value).size() > 100) {
            fail(field, QT_TRANSLATE_NOOP("Reedwise", "must be a name of 1 to 100 characters"));
        }
        result.insert(language, text(value).trimmed());
    }
    return result;
}

HarpTuning readTuning(const Json& object) {
    if (!object.is_object()) {
        fail({}, QT_TRANSLATE_NOOP("Reedwise", "the file does not hold a JSON object"));
    }
    const Json* version = member(object, "version");
    if (!version) {
        fail(QStringLiteral("version"), QT_TRANSLATE_NOOP("Reedwise", "the member is missing"));
    }
    // Checked before the other members, so a file of another schema is refused for its version and
    // not for some member that differs. A string or a fraction gives nullopt, which is unequal to
    // the number and fails here too; dump() then shows the value as it stands in JSON, quotes
    // included.
    if (wholeNumber(*version) != tuningFileVersion) {
        fail(QStringLiteral("version"),
             QT_TRANSLATE_NOOP("Reedwise", "schema version %1 is not supported (only %2)"),
             {QString::fromStdString(version->dump()), QString::number(tuningFileVersion)});
    }
    const Json* id = member(object, "id");
    if (!id) {
        fail(QStringLiteral("id"), QT_TRANSLATE_NOOP("Reedwise", "the member is missing"));
    }
    if (!id->is_string() || !isValidTuningId(text(*id))) {
        fail(QStringLiteral("id"),
             QT_TRANSLATE_NOOP("Reedwise",
                               "must be lower-case letters and digits joined by hyphens"));
    }
    const QMap<QString, QString> names = readNames(object);
    // Read before the reed and valve lists, because each of them is measured against it.
    const int holes = readHoles(object);
    const QList<Pitch> blows = readReeds(object, "blow", QStringLiteral("blow"), holes);
    const QList<Pitch> draws = readReeds(object, "draw", QStringLiteral("draw"), holes);
    std::optional<SliderReeds> slider;
    if (const Json* s = optionalObject(object, "slider")) {
        // Once the object is there, both of its lists are required at full length; a slider with
        // only "blow" is a fault. The valves below follow the same rule.
        slider = SliderReeds{readReeds(*s, "blow", QStringLiteral("slider.blow"), holes),
                             readReeds(*s, "draw", QStringLiteral("slider.draw"), holes)};
    }
    std::optional<ReedValves> valves;
    if (const Json* v = optionalObject(object, "valves")) {
        valves = ReedValves{readFlags(*v, "blow", QStringLiteral("valves.blow"), holes),
                            readFlags(*v, "draw", QStringLiteral("valves.draw"), holes)};
    }
    // The fallback argument is evaluated even when "en" exists, and first() needs a non-empty map;
    // readNames has already refused an empty one.
    const QString displayName = names.value(QStringLiteral("en"), names.first());
    return HarpTuning(text(*id), displayName, blows, draws, slider, valves, names);
}

// The inverse of readReeds: MIDI 66 gets the name F# and then its octave, giving F#4.
Json reedNames(const QList<Pitch>& reeds) {
    Json list = Json::array();
    for (const Pitch& reed : reeds) {
        // Sharps, as a retuned reed is usually named; any spelling reads back the same.
        list.push_back(reed.nameWithOctave(reed.name(true)).toStdString());
    }
    return list;
}

Json flags(const QList<bool>& values) {
    Json list = Json::array();
    for (const bool value : values) {
        list.push_back(value);
    }
    return list;
}

} // namespace

// The length is tested first, so an overlong id is refused without running the pattern.
// "half-valved-richter" passes; "a--b", "-a" and an empty id do not.
bool isValidTuningId(const QString& id) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
    return id.size() <= 64 && pattern.match(id).hasMatch();
}

TuningFileResult readTuningFile(const QByteArray& text, const QString& fileName) {
    const auto error = [&fileName](const QString& field, const char* reason, QStringList args) {
        return TuningFileResult{std::nullopt,
                                TuningFileError{fileName, field, reason, std::move(args)}};
    };
    // Tested before trimming and parsing, so an oversized text costs neither. A text of exactly
    // 1048576 bytes still passes; readTuningPath hands over at most one byte more, which is
    // refused here.
    if (text.size() > maxTuningFileBytes) {
        return error({}, QT_TRANSLATE_NOOP("Reedwise", "the file is larger than %1 KiB"),
                     {QString::number(maxTuningFileBytes / 1024)});
    }
    if (text.trimmed().isEmpty()) {
        return error({}, QT_TRANSLATE_NOOP("Reedwise", "the file is empty"), {});
    }
    // The last argument turns the parser's exceptions off; bad syntax comes back as a discarded
    // value instead.
    const Json decoded = Json::parse(text.begin(), text.end(), nullptr, false);
    if (decoded.is_discarded()) {
        return error({}, QT_TRANSLATE_NOOP("Reedwise", "the file is not valid JSON"), {});
    }
    try {
        return TuningFileResult{readTuning(decoded), std::nullopt};
    } catch (const Fault& fault) {
        return error(fault.field, fault.reason, fault.args);
    }
}

QByteArray tuningFileText(const HarpTuning& tuning) {
    Json object = Json::object();
    object["version"] = tuningFileVersion;
    object["id"] = tuning.id().toStdString();
    Json names = Json::object();
    // readNames demands at least one name, so a tuning without any is written with its display
    // name as the English one and can be read back.
    if (tuning.names().isEmpty()) {
        names["en"] = tuning.displayName().toStdString();
    }
    for (auto it = tuning.names().begin(); it != tuning.names().end(); ++it) {
        names[it.key().toStdString()] = it.value().toStdString();
    }
    object["names"] = names;
    object["holes"] = tuning.holes();
    object["blow"] = reedNames(tuning.blowReeds());
    object["draw"] = reedNames(tuning.drawReeds());
    if (const auto& slider = tuning.sliderReeds()) {
        // A braced list of pairs that each begin with a string becomes a JSON object, not an
        // array.
        object["slider"] =
            Json{{"blow", reedNames(slider->blows)}, {"draw", reedNames(slider->draws)}};
    }
    if (const auto& valves = tuning.valves()) {
        object["valves"] = Json{{"blow", flags(valves->blows)}, {"draw", flags(valves->draws)}};
    }
    return QByteArray::fromStdString(object.dump(2)) + '\n';
}

TuningFileResult readTuningPath(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const auto error = [&name](const char* reason, QStringList args) {
        return TuningFileResult{std::nullopt, TuningFileError{name, {}, reason, std::move(args)}};
    };
    // QFileInfo follows symbolic links: a link to a regular file is read, and a dangling one is
    // reported as gone.
    const QFileInfo info(path);
    if (!info.exists()) {
        return error(QT_TRANSLATE_NOOP("Reedwise", "the file is gone"), {});
    }
    // Not a FIFO or a device, whose opening could block or never end.
    if (!info.isFile()) {
        return error(QT_TRANSLATE_NOOP("Reedwise", "not a regular file"), {});
    }
    QFile file(path);
    // Opening can fail even after the tests above, for want of permission or because the file
    // vanished in between.
    if (!file.open(QIODevice::ReadOnly)) {
        return error(QT_TRANSLATE_NOOP("Reedwise", "the file could not be read: %1"),
                     {file.errorString()});
    }
    // One byte past the limit is enough to know the file is too large.
    return readTuningFile(file.read(maxTuningFileBytes + 1), name);
}

TuningLibrary loadTuningFolder(const QString& folder) {
    TuningLibrary library;
    QStringList paths;
    // Every entry, as a plain listing of the folder gives them (a dangling link or a folder with
    // the suffix is reported when read); Qt's own iterator, which its plugin lookup has already
    // run at start, where the standard library's would bring in pages of its own.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // A folder that does not exist yields no entries, so the result is an empty library without
    // errors.
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".json"))) {
            paths.append(path);
        }
    }
    // The iterator promises no order. Sorting makes it repeatable which of two files with the same
    // id is kept: a.json wins over b.json.
    std::sort(paths.begin(), paths.end());
    for (const QString& path : std::as_const(paths)) {
        TuningFileResult result = readTuningPath(path);
        const QString name = QFileInfo(path).fileName();
        if (result.error) {
            library.errors.append(*result.error);
            continue;
        }
        // Refers into result, which lives until the end of this pass; the tuning is copied into
        // the library before that.
        const QString& id = result.tuning->id();
        const bool builtIn = std::any_of(harpTunings().begin(), harpTunings().end(),
                                         [&id](const HarpTuning& t) { return t.id() == id; });
        if (builtIn) {
            library.errors.append(
                TuningFileError{name,
                                QStringLiteral("id"),
                                QT_TRANSLATE_NOOP("Reedwise", "%1 is the id of a built-in tuning"),
                                {id}});
            continue;
        }
        const auto earlier = std::find_if(library.tunings.begin(), library.tunings.end(),
                                          [&id](const HarpTuning& t) { return t.id() == id; });
        // tunings and files grow together, so the position of the earlier tuning is also the
        // position of its file name.
        if (earlier != library.tunings.end()) {
            library.errors.append(TuningFileError{
                name,
                QStringLiteral("id"),
                QT_TRANSLATE_NOOP("Reedwise", "%1 is already the id of the tuning in %2"),
                {id, library.files[earlier - library.tunings.begin()]}});
            continue;
        }
        library.tunings.append(*result.tuning);
        library.files.append(name);
    }
    return library;
}

// Only forms the path. The folder is not created here and need not exist.
QString userTuningFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/tunings");
}

} // namespace reedwise
