#include "music/errors.h"
#include "settings/app_settings.h"

#include <QTest>

#include <nlohmann/json.hpp>

using namespace reedwise;

Q_DECLARE_METATYPE(reedwise::AppSettings)
Q_DECLARE_METATYPE(reedwise::AppSettings::Changes)

namespace {

const char* const defaultText =
    R"({"version":1,"language":"system","harpKey":0,"position":1,"tuning":"richter",)"
    R"("scale":"major","register":"standard","bends":true,"overbends":false,"slider":false,)"
    R"("numbers":false,"onlyScale":false,"volume":0.4,"bendometerA4Frequency":440.0,"tempo":90})";

int tuningIndex(const char* id) {
    const auto& tunings = harpTunings();
    for (int i = 0; i < tunings.size(); ++i) {
        if (tunings[i].id() == QLatin1String(id)) {
            return i;
        }
    }
    return -1;
}

int scaleIndex(const char* id) {
    const auto& scales = scaleDefinitions();
    for (int i = 0; i < scales.size(); ++i) {
        if (scales[i].id == QLatin1String(id)) {
            return i;
        }
    }
    return -1;
}

// A record with volume and tempo other than the defaults, which copyWith cannot make.
AppSettings withVolumeAndTempo(double volume, int tempo, double a4 = 440.0) {
    return AppSettings({.volume = volume, .bendometerA4Frequency = a4, .tempo = tempo});
}

QString describe(const AppSettings& settings) {
    return QString::fromStdString(settings.toJsonText());
}

} // namespace

class TestAppSettings : public QObject {
    Q_OBJECT
private slots:
    void defaultRecordEncodesAsTheExampleText() {
        QCOMPARE(AppSettings().toJsonText(), std::string(defaultText));
        QCOMPARE(AppSettings::fromJsonText(defaultText), AppSettings());
    }

    void everyFieldSurvivesARoundTrip() {
        const AppSettings settings({.language = AppLanguage::en,
                                    .keys = KeySelection(9, 2),
                                    .tuningIndex = tuningIndex("solo"),
                                    .scaleIndex = 16,
                                    .harpRegister = HarpRegister::high,
                                    .bends = false,
                                    .overbends = true,
                                    .slider = true,
                                    .numbers = true,
                                    .onlyScale = true,
                                    .volume = 0.1 + 0.2,
                                    .bendometerA4Frequency = 442.125,
                                    .tempo = 200,
                                    .tabLabels = true,
                                    .lastTab = QStringLiteral("4 -4 \"|\"\n(4 5) «la»")});
        const std::string text = settings.toJsonText();
        // The newer members come last, so an older reader meets the known ones as before.
        const std::string tail = "\"tempo\":200,\"tabLabels\":true,"
                                 "\"tab\":\"4 -4 \\\"|\\\"\\n(4 5) «la»\"}";
        QVERIFY2(text.ends_with(tail), text.c_str());
        QVERIFY2(text.find(R"("volume":0.30000000000000004)") != std::string::npos, text.c_str());
        QVERIFY2(text.find(R"("tuning":"solo")") != std::string::npos, text.c_str());
        QCOMPARE(AppSettings::fromJsonText(text), settings);
    }

    // A custom tuning is stored by its id and found again among the custom tunings given to
    // the reader; when its file is gone the first tuning takes its place.
    void customTuningsAreStoredById() {
        const HarpTuning& paddy = harpTunings()[tuningIndex("paddy")];
        const HarpTuning mine(QStringLiteral("my-paddy"), QStringLiteral("Mine"), paddy.blowReeds(),
                              paddy.drawReeds(), std::nullopt, std::nullopt,
                              {{QStringLiteral("en"), QStringLiteral("Mine")}});
        const QList<HarpTuning> customs{harpTunings()[1], mine};
        const AppSettings settings(
            {.tuningIndex = int(harpTunings().size()) + 1, .customTunings = customs});
        QCOMPARE(settings.tuning(), mine);
        const std::string text = settings.toJsonText();
        QVERIFY2(text.find(R"("tuning":"my-paddy")") != std::string::npos, text.c_str());
        QCOMPARE(AppSettings::fromJsonText(text, customs), settings);
        // A built-in id wins over a custom tuning that reuses it.
        QCOMPARE(AppSettings::fromJsonText(R"({"tuning":"country"})", customs).tuningIndex(), 1);
        const AppSettings gone = AppSettings::fromJsonText(text, {});
        QCOMPARE(gone.tuningIndex(), 0);
        QCOMPARE(gone.tuning().id(), QStringLiteral("richter"));
        QVERIFY_THROWS_EXCEPTION(RangeError, AppSettings({.tuningIndex = 16}));
    }

    void wholeDoublesAreWrittenWithAFraction() {
        const std::string text = withVolumeAndTempo(1.0, 90, 4000.0).toJsonText();
        QVERIFY2(text.find(R"("volume":1.0,"bendometerA4Frequency":4000.0,)") != std::string::npos,
                 text.c_str());
    }

    void storedTextsAreReadFieldByField_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<AppSettings>("expected");
        const AppSettings d;

        QTest::newRow("empty object") << "{}" << d;
        QTest::newRow("version 2") << R"({"version":2,"harpKey":7})" << d;
        QTest::newRow("version as text") << R"({"version":"1","harpKey":7})" << d;
        QTest::newRow("version true") << R"({"version":true,"harpKey":7})" << d;
        QTest::newRow("version 1.0")
            << R"({"version":1.0,"harpKey":7})" << d.copyWith({.keys = KeySelection(7, 1)});
        QTest::newRow("version null")
            << R"({"version":null,"harpKey":7})" << d.copyWith({.keys = KeySelection(7, 1)});
        QTest::newRow("no version")
            << R"({"harpKey":7,"position":12})" << d.copyWith({.keys = KeySelection(7, 12)});

        QTest::newRow("harpKey 12") << R"({"harpKey":12})" << d;
        QTest::newRow("harpKey -1") << R"({"harpKey":-1})" << d;
        QTest::newRow("harpKey 3.0") << R"({"harpKey":3.0})" << d;
        QTest::newRow("harpKey 1e1") << R"({"harpKey":1e1})" << d;
        QTest::newRow("harpKey huge") << R"({"harpKey":18446744073709551616})" << d;
        QTest::newRow("harpKey 11")
            << R"({"harpKey":11})" << d.copyWith({.keys = KeySelection(11, 1)});
        QTest::newRow("position 0")
            << R"({"harpKey":5,"position":0})" << d.copyWith({.keys = KeySelection(5, 1)});
        QTest::newRow("position 13") << R"({"position":13})" << d;

        QTest::newRow("tempo 39") << R"({"tempo":39})" << d;
        QTest::newRow("tempo 201") << R"({"tempo":201})" << d;
        QTest::newRow("tempo 120.0") << R"({"tempo":120.0})" << d;
        QTest::newRow("tempo 40") << R"({"tempo":40})" << withVolumeAndTempo(0.4, 40);
        QTest::newRow("tempo 200") << R"({"tempo":200})" << withVolumeAndTempo(0.4, 200);

        QTest::newRow("volume 1") << R"({"volume":1})" << withVolumeAndTempo(1.0, 90);
        QTest::newRow("volume 0") << R"({"volume":0})" << withVolumeAndTempo(0.0, 90);
        QTest::newRow("volume 5e-1") << R"({"volume":5e-1})" << withVolumeAndTempo(0.5, 90);
        QTest::newRow("volume 1.5") << R"({"volume":1.5})" << d;
        QTest::newRow("volume -0.1") << R"({"volume":-0.1})" << d;
        QTest::newRow("volume overflowing") << R"({"volume":1e400})" << d;
        QTest::newRow("volume text") << R"({"volume":"0.5"})" << d;

        QTest::newRow("A4 44") << R"({"bendometerA4Frequency":44})" << d;
        QTest::newRow("A4 45") << R"({"bendometerA4Frequency":45})"
                               << d.copyWith({.bendometerA4Frequency = 45.0});
        QTest::newRow("A4 4000") << R"({"bendometerA4Frequency":4000})"
                                 << d.copyWith({.bendometerA4Frequency = 4000.0});
        QTest::newRow("A4 4000.0001") << R"({"bendometerA4Frequency":4000.0001})" << d;
        QTest::newRow("A4 432.5") << R"({"bendometerA4Frequency":4.325e2})"
                                  << d.copyWith({.bendometerA4Frequency = 432.5});

        QTest::newRow("bends as text") << R"({"bends":"false"})" << d;
        QTest::newRow("bends false") << R"({"bends":false})" << d.copyWith({.bends = false});
        QTest::newRow("overbends 1") << R"({"overbends":1})" << d;
        QTest::newRow("all switches on")
            << R"({"overbends":true,"slider":true,"numbers":true,"onlyScale":true})"
            << d.copyWith({.overbends = true, .slider = true, .numbers = true, .onlyScale = true});

        QTest::newRow("tab labels") << R"({"tabLabels":true})" << d.copyWith({.tabLabels = true});
        QTest::newRow("tab labels as text") << R"({"tabLabels":"true"})" << d;
        QTest::newRow("tab") << R"({"tab":"-4 5"})"
                             << d.copyWith({.lastTab = QStringLiteral("-4 5")});
        QTest::newRow("tab as number") << R"({"tab":4})" << d;
        QTest::newRow("tab labels of an older record")
            << R"({"numbers":true,"tabLabels":false})" << d.copyWith({.numbers = true});

        QTest::newRow("tuning solo")
            << R"({"tuning":"solo"})" << d.copyWith({.tuningIndex = tuningIndex("solo")});
        QTest::newRow("tuning other case") << R"({"tuning":"Solo"})" << d;
        QTest::newRow("tuning as number") << R"({"tuning":3})" << d;
        QTest::newRow("scale persian")
            << R"({"scale":"persian"})" << d.copyWith({.scaleIndex = scaleIndex("persian")});
        QTest::newRow("scale unknown") << R"({"scale":"bebop"})" << d;

        QTest::newRow("register high")
            << R"({"register":"high"})" << d.copyWith({.harpRegister = HarpRegister::high});
        QTest::newRow("register low")
            << R"({"register":"low"})" << d.copyWith({.harpRegister = HarpRegister::low});
        QTest::newRow("register capitals") << R"({"register":"HIGH"})" << d;

        QTest::newRow("language ru")
            << R"({"language":"ru"})" << d.copyWith({.language = AppLanguage::ru});
        QTest::newRow("language en")
            << R"({"language":"en"})" << d.copyWith({.language = AppLanguage::en});
        QTest::newRow("language system") << R"({"language":"system"})" << d;
        QTest::newRow("language de") << R"({"language":"de"})" << d;
        QTest::newRow("language RU") << R"({"language":"RU"})" << d;
        QTest::newRow("language as array") << R"({"language":["ru"]})" << d;

        QTest::newRow("bad members fall back alone")
            << R"({"harpKey":"9","position":2,"tuning":null,"scale":"dorian","bends":0,)"
               R"("tempo":1e2,"unknown":{"deep":[1,2,3]}})"
            << d.copyWith({.keys = KeySelection(0, 2), .scaleIndex = scaleIndex("dorian")});
        QTest::newRow("later duplicate wins")
            << R"({"harpKey":3,"harpKey":4})" << d.copyWith({.keys = KeySelection(4, 1)});

        // Values the parser cannot hold fall back in their own field, not the whole record.
        const AppSettings key7 = d.copyWith({.keys = KeySelection(7, 1)});
        QTest::newRow("volume beyond double") << R"({"harpKey":7,"volume":1e400})" << key7;
        QTest::newRow("A4 beyond double")
            << R"({"bendometerA4Frequency":-1.5E+999,"harpKey":7})" << key7;
        QTest::newRow("tempo of 400 digits")
            << QStringLiteral(R"({"harpKey":7,"tempo":%1})").arg(QString(400, u'9')) << key7;
        QTest::newRow("version beyond double") << R"({"version":1e400,"harpKey":7})" << d;
        QTest::newRow("unknown member beyond double")
            << R"({"extra":{"a":[2e308,-0]},"harpKey":7})" << key7;
        QTest::newRow("volume below double")
            << R"({"volume":1e-400})" << withVolumeAndTempo(0.0, 90);
        QTest::newRow("lone high surrogate") << R"({"language":"\ud800","harpKey":7})" << key7;
        QTest::newRow("lone low surrogate key") << R"({"\uDC00x":1,"harpKey":7})" << key7;
        QTest::newRow("high surrogate then letter")
            << R"({"tuning":"\ud83cz","harpKey":7})" << key7;
        QTest::newRow("surrogate pair") << R"({"x":"\ud83c\udfb5","harpKey":7})" << key7;
        QTest::newRow("high surrogate before a pair")
            << R"({"x":"\ud83c\ud83c\udfb5","harpKey":7})" << key7;
        QTest::newRow("number text inside a string")
            << "{\"tuning\":\"\\\"1e400\",\"scale\":\"dorian\"}"
            << d.copyWith({.scaleIndex = scaleIndex("dorian")});

        QTest::newRow("not JSON") << R"({"harpKey":7)" << d;
        QTest::newRow("array") << R"([{"harpKey":7}])" << d;
        QTest::newRow("string") << R"("harpKey")" << d;
        QTest::newRow("number") << "7" << d;
        QTest::newRow("null") << "null" << d;
        QTest::newRow("empty text") << "" << d;
        QTest::newRow("trailing garbage") << R"({"harpKey":7} x)" << d;
    }

    void storedTextsAreReadFieldByField() {
        QFETCH(QString, text);
        QFETCH(AppSettings, expected);
        const AppSettings actual = AppSettings::fromJsonText(text.toStdString());
        QCOMPARE(describe(actual), describe(expected));
        QCOMPARE(actual, expected);
    }

    void fromJsonReadsOnlyObjects() {
        QCOMPARE(AppSettings::fromJson(nlohmann::ordered_json::array({1, 2})), AppSettings());
        QCOMPARE(AppSettings::fromJson(nlohmann::ordered_json()), AppSettings());
    }

    void copyWithReplacesOnlyTheGivenFields() {
        const AppSettings base = withVolumeAndTempo(0.75, 120, 442.0);
        const AppSettings changed = base.copyWith(
            {.language = AppLanguage::ru, .keys = KeySelection(2, 3), .slider = true});
        QCOMPARE(changed.language(), AppLanguage::ru);
        QCOMPARE(changed.keys(), KeySelection(2, 3));
        QVERIFY(changed.slider());
        QCOMPARE(changed.volume(), 0.75);
        QCOMPARE(changed.tempo(), 120);
        QCOMPARE(changed.bendometerA4Frequency(), 442.0);
        QCOMPARE(changed.tuningIndex(), base.tuningIndex());
        QCOMPARE(changed.bends(), base.bends());
        QCOMPARE(base.copyWith({}), base);
    }

    void recordsOutOfRangeAreRefused_data() {
        QTest::addColumn<AppSettings::Changes>("changes");
        QTest::newRow("harp key 12") << AppSettings::Changes{.keys = KeySelection(12, 1)};
        QTest::newRow("position 0") << AppSettings::Changes{.keys = KeySelection(0, 0)};
        QTest::newRow("tuning 16") << AppSettings::Changes{.tuningIndex = 16};
        QTest::newRow("scale -1") << AppSettings::Changes{.scaleIndex = -1};
        QTest::newRow("A4 44.9") << AppSettings::Changes{.bendometerA4Frequency = 44.9};
        QTest::newRow("A4 NaN") << AppSettings::Changes{.bendometerA4Frequency = qQNaN()};
    }

    void recordsOutOfRangeAreRefused() {
        QFETCH(AppSettings::Changes, changes);
        QVERIFY_THROWS_EXCEPTION(ReedwiseError, AppSettings().copyWith(changes));
    }

    void volumeAndTempoOutOfRangeAreRefused() {
        QVERIFY_THROWS_EXCEPTION(ArgumentError, withVolumeAndTempo(1.01, 90));
        QVERIFY_THROWS_EXCEPTION(ArgumentError, withVolumeAndTempo(qInf(), 90));
        QVERIFY_THROWS_EXCEPTION(RangeError, withVolumeAndTempo(0.4, 39));
    }
};

QTEST_GUILESS_MAIN(TestAppSettings)
#include "test_app_settings.moc"
