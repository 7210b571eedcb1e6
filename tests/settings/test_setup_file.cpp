/*
 * Checks that a harp setup can be written as JSON by setupFileText() and read back by
 * readSetupFile() on top of another user's settings. A successful read gives merged settings, plus
 * the tuning when the text carries one of its own; a failed read gives only an error with file,
 * field and reason. The helpers build a sender and a receiver whose preferences differ, so a value
 * that leaks from one to the other is noticed. The bad cases start mostly from valid text and
 * spoil one member, so that the error can be tied to that member.
 */
#include "settings/setup_file.h"

#include <QTest>

using namespace reedwise;

namespace {

HarpTuning halfValved(const QString& id = QStringLiteral("half-valved-richter")) {
    const HarpTuning& richter = harpTunings()[0];
    QList<bool> low(10, false);
    QList<bool> high(10, false);
    // Indexes 0 to 5 are set in low and 6 to 9 in high, so each of the ten is set in exactly one
    // list.
    for (int i = 0; i < 10; ++i) {
        (i < 6 ? low : high)[i] = true;
    }
    return HarpTuning(id, QStringLiteral("Half-valved Richter"), richter.blowReeds(),
                      richter.drawReeds(), std::nullopt, ReedValves{high, low},
                      {{QStringLiteral("en"), QStringLiteral("Half-valved Richter")}});
}

// A setup made on one machine: an A harp, second position, blues, the half-valved tuning.
AppSettings sharedSetup() {
    // An index equal to the number of built-in tunings is the first custom one, so tuningIndex
    // selects halfValved() here. It has to move along if the custom list gets another tuning in
    // front.
    return AppSettings({.language = AppLanguage::en,
                        .keys = KeySelection(9, 2),
                        .tuningIndex = int(harpTunings().size()),
                        .scaleIndex = 2,
                        .harpRegister = HarpRegister::low,
                        .overbends = true,
                        .slider = true,
                        .volume = 0.9,
                        .customTunings = {halfValved()}});
}

// The receiver's own preferences, which a setup leaves alone.
AppSettings receiver() {
    return AppSettings({.language = AppLanguage::ru, .volume = 0.2, .tempo = 120});
}

// Replaces one value in the text of default settings. It relies on setupFileText() writing the
// member as "name": value on a single line, and member must be one that it writes.
QByteArray withMember(const char* member, const QByteArray& value) {
    QByteArray text = setupFileText(AppSettings());
    const QByteArray key = QByteArray("\"") + member + "\": ";
    const qsizetype at = text.indexOf(key) + key.size();
    const qsizetype end = text.indexOf('\n', at);
    // The value runs to the line end, so it takes a trailing comma with it. The comma is put back
    // only if there was one; otherwise the row would fail as broken JSON instead of on its value.
    const bool comma = text[end - 1] == ',';
    return text.left(at) + value + (comma ? "," : "") + text.mid(end);
}

} // namespace

class TestSetupFile : public QObject {
    Q_OBJECT
private slots:
    void aSetupTravelsWithItsTuning();
    void builtInTuningsTravelByIdAlone();
    void badSetups_data();
    void badSetups();
    void example();
};

void TestSetupFile::aSetupTravelsWithItsTuning() {
    const QByteArray text = setupFileText(sharedSetup());
    QVERIFY(text.contains("\"customTuning\""));
    QVERIFY(!text.contains("volume"));
    QVERIFY(!text.contains("language"));
    const SetupFileResult read = readSetupFile(text, QStringLiteral("a.reedwise.json"), receiver());
    QVERIFY(!read.error);
    // The tuning that came with the file is also given by itself, apart from the merged settings;
    // for a built-in tuning it stays empty.
    QCOMPARE(*read.tuning, halfValved());
    const AppSettings& got = *read.settings;
    QCOMPARE(got.keys(), KeySelection(9, 2));
    QCOMPARE(got.tuning(), halfValved());
    QCOMPARE(got.scaleIndex(), 2);
    QCOMPARE(got.harpRegister(), HarpRegister::low);
    // Neither helper sets bends or numbers, so these two are expected at their defaults.
    QVERIFY(got.overbends() && got.slider() && got.bends() && !got.numbers());
    // The receiver's own preferences stay.
    QCOMPARE(got.language(), AppLanguage::ru);
    QCOMPARE(got.volume(), 0.2);
    QCOMPARE(got.tempo(), 120);
    // A receiver who already has the same tuning keeps one copy.
    const AppSettings has = receiver().copyWith({.customTunings = QList{halfValved()}});
    // Same id and same contents is no conflict. The same id with other reeds is refused, as the
    // last row of badSetups_data() shows.
    const SetupFileResult again = readSetupFile(text, QStringLiteral("a"), has);
    QVERIFY(!again.error);
    QCOMPARE(again.settings->customTunings().size(), 1);
}

void TestSetupFile::builtInTuningsTravelByIdAlone() {
    const AppSettings paddy = AppSettings().copyWith({.tuningIndex = 2, .numbers = true});
    const QByteArray text = setupFileText(paddy);
    QVERIFY(!text.contains("customTuning"));
    QVERIFY(text.contains(R"("tuning": "paddy")"));
    const SetupFileResult read = readSetupFile(text, QStringLiteral("p"), receiver());
    QVERIFY(!read.error);
    QVERIFY(!read.tuning);
    QCOMPARE(read.settings->tuning().id(), QStringLiteral("paddy"));
    QVERIFY(read.settings->numbers());
    // A member left out keeps the receiver's value.
    const SetupFileResult partial =
        readSetupFile(R"({"kind": "reedwise-setup", "version": 1, "harpKey": 7})",
                      QStringLiteral("p"), receiver().copyWith({.tuningIndex = 3}));
    QVERIFY(!partial.error);
    QCOMPARE(partial.settings->keys().harpKey(), 7);
    QCOMPARE(partial.settings->tuning().id(), QStringLiteral("solo"));
}

void TestSetupFile::badSetups_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<AppSettings>("at");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("reason");
    const AppSettings plain = receiver();
    // The field is empty because text that can't be parsed has no member to blame.
    QTest::newRow("not JSON") << QByteArray("{") << plain << ""
                              << QByteArray("the file is not valid JSON");
    QTest::newRow("a tuning file") << QByteArray(R"({"version": 1, "id": "x"})") << plain << "kind"
                                   << QByteArray("the file is not a Reedwise setup");
    QTest::newRow("version 2") << QByteArray(R"({"kind": "reedwise-setup", "version": 2})") << plain
                               << "version"
                               << QByteArray("schema version %1 is not supported (only %2)");
    QTest::newRow("harp key 12") << withMember("harpKey", "12") << plain << "harpKey"
                                 << QByteArray("the value %1 is not valid here");
    QTest::newRow("position 1.5") << withMember("position", "1.5") << plain << "position"
                                  << QByteArray("the value %1 is not valid here");
    QTest::newRow("unknown tuning") << withMember("tuning", R"("mine")") << plain << "tuning"
                                    << QByteArray("the value %1 is not valid here");
    QTest::newRow("slider as text") << withMember("slider", R"("yes")") << plain << "slider"
                                    << QByteArray("the value %1 is not valid here");
    QByteArray badNote = setupFileText(sharedSetup());
    // The quotes keep the match to whole note names. The error must lead into the nested tuning
    // and name the first reed that fails, blow[0].
    badNote.replace("\"C4\"", "\"C9\"");
    QTest::newRow("a bad note inside") << badNote << plain << "customTuning.blow[0]"
                                       << QByteArray("the note %1 is outside %2 to %3");
    QByteArray builtInId = setupFileText(sharedSetup());
    // Changes the id wherever it stands as a whole string, so a reference to the tuning and the
    // tuning's own id stay in step, and the clash with a built-in id is what fails.
    builtInId.replace("\"half-valved-richter\"", "\"country\"");
    QTest::newRow("a built-in id") << builtInId << plain << "customTuning.id"
                                   << QByteArray("%1 is the id of a built-in tuning");
    // Shares only its id with the tuning in the file; the reeds come from another built-in tuning,
    // so it can't pass as the same one.
    const HarpTuning other(QStringLiteral("half-valved-richter"), QStringLiteral("Other"),
                           harpTunings()[2].blowReeds(), harpTunings()[2].drawReeds(), std::nullopt,
                           std::nullopt, {{QStringLiteral("en"), "Other"}});
    QTest::newRow("an id of another of mine")
        << setupFileText(sharedSetup()) << plain.copyWith({.customTunings = QList{other}})
        << "customTuning.id" << QByteArray("%1 is already the id of another tuning of yours");
}

void TestSetupFile::badSetups() {
    QFETCH(QByteArray, text);
    QFETCH(AppSettings, at);
    QFETCH(QString, field);
    QFETCH(QByteArray, reason);
    const SetupFileResult read = readSetupFile(text, QStringLiteral("s.reedwise.json"), at);
    // An error comes without any settings, so a caller can't apply half of a bad setup.
    QVERIFY(!read.settings);
    QVERIFY(read.error);
    QCOMPARE(read.error->file, QStringLiteral("s.reedwise.json"));
    QCOMPARE(read.error->field, field);
    // The reason is compared as a pattern with %1 still in it; the values meant for the
    // placeholders are not checked here.
    QCOMPARE(QByteArray(read.error->reason), reason);
}

void TestSetupFile::example() {
    // The test needs REEDWISE_SOURCE_DIR set to the source directory; without it the path starts
    // at /examples and the read fails.
    const QString path = qEnvironmentVariable("REEDWISE_SOURCE_DIR") +
                         QStringLiteral("/examples/setups/a-harp-blues-half-valved.reedwise.json");
    const SetupFileResult read = readSetupPath(path, receiver());
    // The message may be evaluated even when the check passes, and then there is no error to take
    // a reason from.
    QVERIFY2(!read.error, read.error ? read.error->reason : "");
    QCOMPARE(read.settings->tuning().id(), QStringLiteral("half-valved-richter"));
    QCOMPARE(read.settings->keys(), KeySelection(9, 2));
    // Looks the scale up by id, so the check doesn't depend on its place in the list.
    QCOMPARE(scaleDefinitions()[read.settings->scaleIndex()].id, QStringLiteral("blues"));
    QVERIFY(read.tuning->valves());
}

QTEST_APPLESS_MAIN(TestSetupFile)
#include "test_setup_file.moc"
