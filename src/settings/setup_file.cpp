#include "settings/setup_file.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <QFileInfo>

#include <array>

namespace reedwise {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kind = "reedwise-setup";

// The shared members, as the stored settings name them.
constexpr std::array<const char*, 10> sharedMembers = {
    "harpKey", "position",  "tuning", "register", "scale",
    "bends",   "overbends", "slider", "numbers",  "onlyScale"};

} // namespace

SetupFileResult readSetupFile(const QByteArray& text, const QString& fileName,
                              const AppSettings& receiver) {
    const auto error = [&fileName](const QString& field, const char* reason, QStringList args) {
        SetupFileResult result;
        result.error = TuningFileError{fileName, field, reason, std::move(args)};
        return result;
    };
    if (text.size() > maxTuningFileBytes) {
        return error({}, QT_TRANSLATE_NOOP("Reedwise", "the file is larger than %1 KiB"),
                     {QString::number(maxTuningFileBytes / 1024)});
    }
    const Json decoded = Json::parse(text.begin(), text.end(), nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object()) {
        return error({}, QT_TRANSLATE_NOOP("Reedwise", "the file is not valid JSON"), {});
    }
    const auto kindIt = decoded.find("kind");
    if (kindIt == decoded.end() || *kindIt != kind) {
        return error(QStringLiteral("kind"),
                     QT_TRANSLATE_NOOP("Reedwise", "the file is not a Reedwise setup"), {});
    }
    const auto version = decoded.find("version");
    if (version == decoded.end() || !version->is_number_integer() || *version != setupFileVersion) {
        return error(QStringLiteral("version"),
                     QT_TRANSLATE_NOOP("Reedwise", "schema version %1 is not supported (only %2)"),
                     {version == decoded.end() ? QStringLiteral("–")
                                               : QString::fromStdString(version->dump()),
                      QString::number(setupFileVersion)});
    }

    QList<HarpTuning> customs = receiver.customTunings();
    SetupFileResult result;
    if (const auto custom = decoded.find("customTuning"); custom != decoded.end()) {
        const TuningFileResult read =
            readTuningFile(QByteArray::fromStdString(custom->dump()), fileName);
        if (read.error) {
            TuningFileError inner = *read.error;
            inner.field = QStringLiteral("customTuning") +
                          (inner.field.isEmpty() ? QString() : QLatin1Char('.') + inner.field);
            result.error = inner;
            return result;
        }
        const QString& id = read.tuning->id();
        for (const HarpTuning& builtIn : harpTunings()) {
            if (builtIn.id() == id) {
                return error(QStringLiteral("customTuning.id"),
                             QT_TRANSLATE_NOOP("Reedwise", "%1 is the id of a built-in tuning"),
                             {id});
            }
        }
        const auto same = std::find_if(customs.begin(), customs.end(),
                                       [&id](const HarpTuning& t) { return t.id() == id; });
        if (same == customs.end()) {
            customs.append(*read.tuning);
        } else if (same->blowReeds() != read.tuning->blowReeds() ||
                   same->drawReeds() != read.tuning->drawReeds() ||
                   same->sliderReeds() != read.tuning->sliderReeds() ||
                   same->valves() != read.tuning->valves()) {
            return error(
                QStringLiteral("customTuning.id"),
                QT_TRANSLATE_NOOP("Reedwise", "%1 is already the id of another tuning of yours"),
                {id});
        }
        result.tuning = read.tuning;
    }

    // Over the receiver's stored form, so that a member left out keeps its value; then every
    // member given must read back as written, or it was refused.
    Json merged = receiver.toJson();
    for (const char* member : sharedMembers) {
        if (const auto it = decoded.find(member); it != decoded.end()) {
            merged[member] = *it;
        }
    }
    const AppSettings applied = AppSettings::fromJson(merged, customs);
    const Json check = applied.toJson();
    for (const char* member : sharedMembers) {
        const auto it = decoded.find(member);
        if (it != decoded.end() && check[member] != *it) {
            return error(QString::fromLatin1(member),
                         QT_TRANSLATE_NOOP("Reedwise", "the value %1 is not valid here"),
                         {QString::fromStdString(it->dump())});
        }
    }
    result.settings = applied;
    return result;
}

SetupFileResult readSetupPath(const QString& path, const AppSettings& receiver) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // Not a FIFO or a device, whose opening could block.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        SetupFileResult result;
        result.error =
            TuningFileError{name,
                            {},
                            QT_TRANSLATE_NOOP("Reedwise", "the file could not be read: %1"),
                            {QFileInfo::exists(path) ? file.errorString() : QStringLiteral("—")}};
        return result;
    }
    return readSetupFile(file.read(maxTuningFileBytes + 1), name, receiver);
}

QByteArray setupFileText(const AppSettings& settings) {
    const Json stored = settings.toJson();
    Json object = Json::object();
    object["kind"] = kind;
    object["version"] = setupFileVersion;
    for (const char* member : sharedMembers) {
        object[member] = stored[member];
    }
    if (settings.tuningIndex() >= harpTunings().size()) {
        object["customTuning"] =
            Json::parse(tuningFileText(settings.tuning()).toStdString(), nullptr, false);
    }
    return QByteArray::fromStdString(object.dump(2)) + '\n';
}

} // namespace reedwise
