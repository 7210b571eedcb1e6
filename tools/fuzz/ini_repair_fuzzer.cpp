// libFuzzer target: the settings file's repair against QSettings itself.
// 1. Values built from the input and written by QSettings (with LF, CRLF or CR line ends)
//    make a file that is never found damaged.
// 2. The input as a settings file: unless it is found damaged, the repair leaves it as it is
//    and QSettings reads every key with the same value; when it is damaged, the set-aside copy
//    holds the input exactly, the clean file is not damaged, and a file with no swallowed
//    entries keeps every value QSettings read. Build and run with tools/fuzz/run_ini.sh.

#include "platform/ini_damage.h"
#include "platform/qt_settings_file.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace reedwise;

namespace {

using Values = QMap<QString, QByteArray>;

QByteArray serialised(const QVariant& value) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

Values readBack(const QString& path) {
    QSettings settings(path, QSettings::IniFormat);
    Values values;
    for (const QString& key : settings.allKeys())
        values.insert(key, serialised(settings.value(key)));
    return values;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size())
        std::abort();
}

void require(bool condition, const char* what, QByteArrayView input) {
    if (!condition) {
        std::fprintf(stderr, "violated: %s\ninput: %s\n", what,
                     input.toByteArray().toPercentEncoding().constData());
        std::abort();
    }
}

// QSettings keeps every file it parsed in a cache by path, so each look gets a path of its own.
class Scratch {
public:
    QString next() { return m_dir.filePath(QStringLiteral("f%1.conf").arg(++m_count)); }
    void clear() {
        const QDir dir(m_dir.path());
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
    }

private:
    QTemporaryDir m_dir;
    quint64 m_count = 0;
};

Scratch& scratch() {
    static Scratch instance;
    return instance;
}

// Fields split at 0x01; pairs of key and value. A value starting with 0x02 is a list split
// at 0x03, one starting with 0x04 is the double in its next eight bytes.
void writtenByQSettings(QByteArrayView input) {
    const QString path = scratch().next();
    {
        QSettings settings(path, QSettings::IniFormat);
        const QList<QByteArray> fields = input.toByteArray().split('\x01');
        for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
            const QString key = QString::fromUtf8(fields[i]);
            if (key.isEmpty())
                continue;
            const QByteArray& raw = fields[i + 1];
            QVariant value;
            if (raw.startsWith('\x02')) {
                QStringList list;
                for (const QByteArray& item : raw.mid(1).split('\x03'))
                    list.append(QString::fromUtf8(item));
                value = list;
            } else if (raw.startsWith('\x04') && raw.size() >= 9) {
                double number;
                std::memcpy(&number, raw.constData() + 1, sizeof number);
                value = number;
            } else {
                value = QString::fromUtf8(raw);
            }
            settings.setValue(key, value);
        }
    }
    QByteArray text = contents(path);
    const char ends = input.isEmpty() ? 0 : input.back() % 3;
    if (ends == 1)
        text.replace("\n", "\r\n");
    else if (ends == 2)
        text.replace('\n', '\r');
    const QString copy = scratch().next();
    writeFile(copy, text);
    require(!QtSettingsFile(copy).damaged(), "a file QSettings wrote was found damaged", input);
}

void repairedAsFile(QByteArrayView input) {
    // Read once from a path of its own, before anything else looks at it.
    const QString original = scratch().next();
    writeFile(original, input);
    const Values before = readBack(original);

    const QString path = scratch().next();
    writeFile(path, input);
    const QtSettingsFile file(path);
    const bool damaged = file.damaged();
    file.prepare();
    const QStringList copies = file.damagedCopies();

    const QString reread = scratch().next();
    writeFile(reread, contents(path));
    const Values after = readBack(reread);
    if (!damaged) {
        require(copies.isEmpty(), "a copy of a file that is not damaged", input);
        require(contents(path) == input, "a file that is not damaged was changed", input);
        require(after == before, "values changed in a file that is not damaged", input);
        return;
    }
    require(copies.size() == 1 && contents(copies.first()) == input, "the copy differs", input);
    require(!QtSettingsFile(reread).damaged(), "the clean file is damaged", input);
    if (findIniDamage(input).swallowed)
        return;
    // Every value as QSettings read it, through QSettings' own write and read.
    const QString written = scratch().next();
    {
        const QSettings read(original, QSettings::IniFormat);
        QSettings settings(written, QSettings::IniFormat);
        for (const QString& key : read.allKeys())
            settings.setValue(key, read.value(key));
    }
    const QString expected = scratch().next();
    writeFile(expected, contents(written));
    require(after == readBack(expected), "a value was lost from a malformed file", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    writtenByQSettings(input);
    repairedAsFile(input);
    scratch().clear();
    return 0;
}
