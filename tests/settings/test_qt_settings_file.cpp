// The settings file's repair against what QSettings itself reads: hand-edited forms that it
// reads correctly stay as they are with every value, in files with LF, CRLF and CR line
// ends; damage that swallows entries is set aside in a copy that later repairs never replace.
#include "platform/qt_settings_file.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace reedwise;

namespace {

using Values = QMap<QString, QByteArray>;

// Every key QSettings reads, with its value as serialised bytes: a NaN equals itself there,
// and a list of texts differs from a text.
Values readBack(const QString& path) {
    // QSettings joins group and key with a slash, so k=1 under [x] comes back from allKeys() as
    // x/k.
    QSettings settings(path, QSettings::IniFormat);
    Values values;
    for (const QString& key : settings.allKeys()) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << settings.value(key);
        values.insert(key, bytes);
    }
    return values;
}

// Works on its own copy of text and swaps each \n, so the text given should have plain LF ends:
// "a\r\n" would become "a\r\r\n" for CRLF.
QByteArray withLineEnds(QByteArray text, const QByteArray& end) {
    return text.replace("\n", end);
}

// A file that can't be opened gives the same empty bytes as an empty file, so a caller has to
// compare with text that isn't empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate drops what a longer earlier file held, and a partial write counts as failure. The tests
// check the result so that none goes on with a half-made file.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A file as QSettings writes it, with the kinds of value the program and Qt store.
QByteArray writtenByQSettings(const QString& path) {
    {
        // The inner block matters: the destructor of QSettings writes pending changes to disk, and
        // contents() below reads the file only after that.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("desktopWindowSize"), QVariantList{540.0, 720.0});
        settings.setValue(QStringLiteral("textZoom"), 1.25);
        settings.setValue(QStringLiteral("notANumber"), std::nan(""));
        settings.setValue(QStringLiteral("reedwise.settings.v1"),
                          QStringLiteral("{\"version\":1,\"tuning\":\"richter\",\"volume\":0.4}"));
        // Outer spaces, quotes, a backslash, separators and line breaks in one value force
        // QSettings to quote and escape it, so a repair that splits lines naively would break it.
        settings.setValue(QStringLiteral("specials"), QStringLiteral(" \"a\\b\" ;c=d, e\nf\r "));
        // The slash puts the entry in the group "text"; the rest of the key has characters that
        // QSettings must escape in a key.
        settings.setValue(QStringLiteral("text/ключ; \"x\"=y"), QStringLiteral("Гарм. ♯"));
        // The length is given because the array starts with a zero byte, where a constructor that
        // looks for the end of the text would stop.
        settings.setValue(QStringLiteral("bytes"), QByteArray("\0\x01\xff\"\n", 5));
        settings.setValue(QStringLiteral("empty"), QString());
    }
    return contents(path);
}

const QList<std::pair<const char*, QByteArray>> lineEnds = {
    {"LF", "\n"}, {"CRLF", "\r\n"}, {"CR", "\r"}};

} // namespace

// Qt Test runs each slot once per row of the _data slot with the same name. Every run makes its
// own temporary directory, so no file or set-aside copy is left over from another row.
class TestQtSettingsFile : public QObject {
    Q_OBJECT
private slots:
    void readableFormsStayAsTheyAre_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("key");       // one value that the form gives
        QTest::addColumn<QVariant>("expected"); // as QSettings reads it
        // The key checked is mostly an entry after or beside the odd form, to show that it is
        // still read. In "continuation before key=value" the backslash joins key2=part2 to the
        // value of long, so it is no entry of its own. In the group case a\b under [General] and b
        // under [a] both spell a/b, and 2 is the value expected. The two open quotes swallow no
        // further entry, so they don't count as damage.
        const QList<std::tuple<const char*, QByteArray, QString, QVariant>> forms = {
            {"continuation line", "[General]\nlong=part1 \\\npart2\nafter=1\n",
             QStringLiteral("after"), QStringLiteral("1")},
            {"continuation before key=value", "[General]\nlong=part1 \\\nkey2=part2\nafter=1\n",
             QStringLiteral("after"), QStringLiteral("1")},
            {"quoted value over a line break", "[General]\nq=\"line one\nline two\"\nafter=1\n",
             QStringLiteral("after"), QStringLiteral("1")},
            {"group before General with the same key", "[a]\nb=2\n[General]\na\\b=1\n",
             QStringLiteral("a/b"), QStringLiteral("2")},
            {"BOM before another group", "\xef\xbb\xbf[x]\nk=1\n", QStringLiteral("x/k"),
             QStringLiteral("1")},
            {"quote in a comment", "[General]\n;\"note\nk=1\n", QStringLiteral("k"),
             QStringLiteral("1")},
            {"open quote on the last line", "[General]\nk=1\nlast=\"open\n", QStringLiteral("k"),
             QStringLiteral("1")},
            {"open quote before free text only", "[General]\nk=1\nq=\"open\nfree text\n",
             QStringLiteral("k"), QStringLiteral("1")},
            {"no group", "k=1\nlist=1, 2\n", QStringLiteral("list"),
             QStringList{QStringLiteral("1"), QStringLiteral("2")}},
        };
        for (const auto& [name, text, key, expected] : forms) {
            // Nine forms with three line ends give 27 rows, named like "no group, CRLF".
            for (const auto& [endName, end] : lineEnds) {
                QTest::addRow("%s, %s", name, endName)
                    << withLineEnds(text, end) << key << expected;
            }
        }
    }
    void readableFormsStayAsTheyAre() {
        QFETCH(QByteArray, text);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.conf"));
        QVERIFY(writeFile(path, text));
        // Taken before prepare() and writeValue(), which work on this same path; later there would
        // be nothing to compare with.
        const Values before = readBack(path);
        // Checks the premise of the row first: if QSettings itself read the form otherwise, the
        // checks below would prove nothing.
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(key), expected);

        const QtSettingsFile file(path);
        QVERIFY(!file.damaged());
        file.prepare();
        // With skip, a write to a damaged file returns false, as damageIsSetAsideWithEveryValue
        // shows. Success here therefore means that the form was not taken for damage, and it makes
        // the file go through a save as well.
        QVERIFY(file.writeValue(QStringLiteral("zz"), 1, QtSettingsFile::OnDamage::skip));

        QCOMPARE(file.damagedCopies(), QStringList());
        Values after = readBack(path);
        after.remove(QStringLiteral("zz"));
        QCOMPARE(after, before);
    }

    void aFileQSettingsWroteIsNeverSetAside_data() {
        QTest::addColumn<QByteArray>("end");
        for (const auto& [name, end] : lineEnds)
            QTest::newRow(name) << end;
    }
    void aFileQSettingsWroteIsNeverSetAside() {
        QFETCH(QByteArray, end);
        QTemporaryDir dir;
        const QString written = dir.filePath(QStringLiteral("written.conf"));
        const QString path = dir.filePath(QStringLiteral("s.conf"));
        // The converted text goes to a second path, so that QSettings has to parse these bytes
        // instead of answering from what it holds for the first path.
        QVERIFY(writeFile(path, withLineEnds(writtenByQSettings(written), end)));
        Values before = readBack(path);
        // The writer's own copy in memory still holds the typed values; the keys are the same.
        QCOMPARE(before.keys(), readBack(written).keys());
        const QtSettingsFile file(path);
        // Repeats prepare and save, because a form may survive the first rewrite and go wrong when
        // the rewritten file is read again.
        for (int start = 0; start < 3; ++start) {
            file.prepare();
            QVERIFY(file.writeValue(QStringLiteral("desktopWindowSize"), QVariantList{540.0, 720.0},
                                    QtSettingsFile::OnDamage::skip));
        }
        QCOMPARE(file.damagedCopies(), QStringList());
        // This process's copy in memory holds the size as numbers; the rest is as it was.
        Values after = readBack(path);
        // Keys are compared while the window size is still in both maps, so losing that entry
        // would show here.
        QCOMPARE(after.keys(), before.keys());
        // Goes through pointers so that the key is removed from the two maps themselves, not from
        // copies.
        for (Values* values : {&after, &before})
            values->remove(QStringLiteral("desktopWindowSize"));
        QCOMPARE(after, before);
    }

    // A quote that never closes swallows the entries after it, and a bad group header is
    // reported by QSettings: both are set aside, and the clean file has every value.
    void damageIsSetAsideWithEveryValue_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // Each key checked lies behind the damage. In "two open quotes" the quote after x= runs
        // over y=1 to the quote in the comment line, which closes it; the one after z= then opens
        // again and swallows record. In the group case the header [g] is swallowed too, so getting
        // g/record back means that the header was recovered with its entry.
        const QList<std::tuple<const char*, QByteArray, QString, QString>> forms = {
            {"open quote and escape", "[General]\nx=\"unterminated \\\nrecord=plain\nlast=1\n",
             QStringLiteral("record"), QStringLiteral("plain")},
            {"open quote", "[General]\nx=\"open\nrecord=plain\n", QStringLiteral("record"),
             QStringLiteral("plain")},
            {"open quote swallows a group", "k=1\nx=\"open\n[g]\nrecord=plain\n",
             QStringLiteral("g/record"), QStringLiteral("plain")},
            {"two open quotes", "x=\"a\ny=1\n;\"\nz=\"b\nrecord=plain\n", QStringLiteral("record"),
             QStringLiteral("plain")},
            {"header without bracket", "[General\nrecord=plain\n", QStringLiteral("record"),
             QStringLiteral("plain")},
        };
        for (const auto& [name, text, key, expected] : forms) {
            for (const auto& [endName, end] : lineEnds) {
                QTest::addRow("%s, %s", name, endName)
                    << withLineEnds(text, end) << key << expected;
            }
        }
    }
    void damageIsSetAsideWithEveryValue() {
        QFETCH(QByteArray, text);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.conf"));
        QVERIFY(writeFile(path, text));
        const QtSettingsFile file(path);
        QVERIFY(file.damaged());
        // The window-size save leaves damage to the next start.
        QVERIFY(!file.writeValue(QStringLiteral("desktopWindowSize"), QVariantList{1.0, 2.0},
                                 QtSettingsFile::OnDamage::skip));
        QCOMPARE(file.damagedCopies().size(), 0);
        // The refused write must leave every byte, line ends included, since the copy made below
        // is compared with this same text.
        QCOMPARE(contents(path), text);

        // prepare() does what the skipping write declined: it keeps the damaged bytes in one copy
        // and leaves a readable file at path.
        file.prepare();
        const QStringList copies = file.damagedCopies();
        QCOMPARE(copies.size(), 1);
        QCOMPARE(contents(copies.first()), text);
        QVERIFY(!file.damaged());
        QCOMPARE(QSettings(path, QSettings::IniFormat).value(key).toString(), expected);
    }

    void setAsideCopiesAreKeptAndNeverReplaced() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.conf"));
        const QtSettingsFile file(path);
        QStringList made;
        // Two rounds more than the number of copies kept, so that the oldest ones have to go.
        for (int round = 0; round < QtSettingsFile::keptDamagedCopies + 2; ++round) {
            // The round number makes each damaged text unique. It also stands behind the open
            // quote, so reading it back below shows that the swallowed entry was recovered.
            const QByteArray damaged = "x=\"open\nround=" + QByteArray::number(round) + '\n';
            QVERIFY(writeFile(path, damaged));
            // The text zoom's write sets aside what it finds, then stores its value.
            QVERIFY(file.writeValue(QStringLiteral("textZoom"), 1.5,
                                    QtSettingsFile::OnDamage::setAside));
            const QStringList copies = file.damagedCopies();
            QVERIFY(!copies.isEmpty());
            // The newest copy is last in the list; made relies on this to record the copies in the
            // order they appeared.
            QCOMPARE(contents(copies.last()), damaged);
            made.append(copies.last());
            QCOMPARE(QSettings(path, QSettings::IniFormat).value("round").toInt(), round);
            QCOMPARE(QSettings(path, QSettings::IniFormat).value("textZoom").toDouble(), 1.5);
        }
        // With N copies kept, made has N + 2 names, and mid(2) leaves the last N: only the copies
        // of rounds 0 and 1 are gone.
        QCOMPARE(file.damagedCopies(), made.mid(2));
        // Equal names don't prove equal contents, so each copy is read again: made[2] must still
        // hold round=2 after all later repairs.
        for (qsizetype i = 2; i < made.size(); ++i)
            QCOMPARE(contents(made[i]), "x=\"open\nround=" + QByteArray::number(i) + '\n');
    }
};

QTEST_GUILESS_MAIN(TestQtSettingsFile)
#include "test_qt_settings_file.moc"
