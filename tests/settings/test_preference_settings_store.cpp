/*
 * Tests the settings store against an in-memory fake, so that delays, refusals and exceptions can
 * be planned and every write inspected. Each test fills a shared state object, builds a store over
 * it, waits for the load or save tasks, and then checks both the returned record and what the
 * state collected. The save tests rely on several tasks being started before the first is waited
 * for, because only then does a queue form. The last test feeds thousands of damaged texts, made
 * from a fixed seed, through a single store.
 */
#include "fake_preference_store.h"
#include "l10n/app_strings.h"
#include "music/errors.h"
#include "services/platform_services.h"
#include "settings/preference_settings_store.h"
#include "support/wait_task.h"

#include <QTest>

#include <random>

using namespace reedwise;
using reedwise::test::waitTask;
using namespace std::chrono_literals;
using Outcome = FakeStoreState::Outcome;

// QTest columns and QFETCH carry values through the meta-type system, so these types need
// declaring. The macro specializes a Qt template and therefore has to stay at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(reedwise::AppSettings)
Q_DECLARE_METATYPE(reedwise::FakeStoreState::Outcome)

namespace {

// The store owns the fake, while the test keeps its own pointer to the state. That lets a test
// change what will be read, and look at what was written even after the store is destroyed.
std::unique_ptr<PreferenceSettingsStore> storeOver(const std::shared_ptr<FakeStoreState>& state) {
    return std::make_unique<PreferenceSettingsStore>(std::make_unique<FakePreferenceStore>(state));
}

// Comparing JSON texts rather than records lets a failed QCOMPARE print both sides in full.
QString textOf(const AppSettings& settings) {
    return QString::fromStdString(settings.toJsonText());
}

// The error message a finished save ended with, or none.
std::optional<QString> failureOf(QCoro::Task<void>& task) {
    // Only a ReedwiseError becomes a return value. An exception of another type passes through and
    // fails the calling test.
    try {
        waitTask(task);
    } catch (const ReedwiseError& error) {
        return error.message();
    }
    return std::nullopt;
}

// States the limits a loaded record must keep whatever the text said. Keys count from 0 to 11 but
// positions from 1 to 12, and the two indexes must fit the current tables, so a shorter table
// tightens the check by itself.
bool inRange(const AppSettings& s) {
    return s.keys().harpKey() >= 0 && s.keys().harpKey() <= 11 && s.keys().position() >= 1 &&
           s.keys().position() <= 12 && s.tuningIndex() >= 0 &&
           s.tuningIndex() < harpTunings().size() && s.scaleIndex() >= 0 &&
           s.scaleIndex() < scaleDefinitions().size() && std::isfinite(s.volume()) &&
           s.volume() >= 0.0 && s.volume() <= 1.0 && std::isfinite(s.bendometerA4Frequency()) &&
           s.bendometerA4Frequency() >= 45.0 && s.bendometerA4Frequency() <= 4000.0 &&
           s.tempo() >= 40 && s.tempo() <= 200;
}

// Mutates stored texts the way damage and hand edits do: bytes changed, tokens inserted,
// pieces dropped or repeated, values swapped for awkward numbers and types.
class TextMutator {
public:
    // A given seed repeats the same texts on one standard library. Another library may map the
    // engine's numbers to ranges differently, so a failing input should be kept as text, not as
    // its index.
    explicit TextMutator(std::uint32_t seed)
        : m_random(seed) {}

    std::string mutate(std::string text) {
        // One call in four applies two edits, the second working on the result of the first.
        const int steps = pick(0, 3) == 0 ? 2 : 1;
        for (int i = 0; i < steps; ++i) {
            step(text);
        }
        return text;
    }

    std::string randomText() {
        // Holds JSON punctuation, digits, exponent signs, the letters of true, false and null, and
        // a backslash with u for escapes, so that random texts get past the parser's first
        // character more often.
        static const std::string alphabet = "{}[]\":,.-+0123456789eEtrufalsn \\u\t";
        std::string text;
        const int length = pick(0, 64);
        for (int i = 0; i < length; ++i) {
            text += alphabet[pick(0, int(alphabet.size()) - 1)];
        }
        return text;
    }

private:
    // Both ends are included and low must not exceed high. Callers therefore subtract 1 from a
    // size and must not ask for an index into something empty.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    const std::string& token() {
        // Besides ordinary values the list holds edge cases: 45 and 44.999 on either side of a
        // lower limit, 1e400 beyond a double, integers one step outside the 64-bit ranges,
        // 0.99999999999999999 which rounds to 1.0, half a surrogate pair, and single bytes that
        // are not valid UTF-8.
        static const std::vector<std::string> tokens = {"\"",
                                                        "{",
                                                        "}",
                                                        "[",
                                                        "]",
                                                        ",",
                                                        ":",
                                                        "null",
                                                        "true",
                                                        "false",
                                                        "-",
                                                        "0",
                                                        "1",
                                                        "1.0",
                                                        "3.0",
                                                        "1e1",
                                                        "-0",
                                                        "1e400",
                                                        "-1e400",
                                                        "4000",
                                                        "45",
                                                        "44.999",
                                                        "0.99999999999999999",
                                                        "18446744073709551616",
                                                        "-9223372036854775809",
                                                        "\"ru\"",
                                                        "\"solo\"",
                                                        "\"high\"",
                                                        "\"\\u0000\"",
                                                        "\"\\ud800\"",
                                                        "\\",
                                                        "\"version\":2",
                                                        "{\"a\":[[[]]]}",
                                                        "\xff",
                                                        "\xd0"};
        return tokens[pick(0, int(tokens.size()) - 1)];
    }

    void step(std::string& text) {
        const int size = int(text.size());
        // An empty text gets position 0, since pick(0, -1) would be invalid. The string calls
        // below accept a position equal to the size, so only the direct character write in case 0
        // needs its own guard.
        const int at = size == 0 ? 0 : pick(0, size - 1);
        // Value swaps are the most frequent: they keep the text readable and probe the rules.
        const int kind = pick(0, 8);
        // Kinds 4 to 7 fold into one case, giving value swaps four chances in nine. Each other
        // edit has one, with kind 8 reaching the default branch.
        switch (kind >= 4 && kind <= 7 ? 4 : kind) {
        case 0:
            if (size > 0) {
                text[at] = char(pick(0, 255));
            }
            break;
        case 1:
            text.insert(size_t(at), token());
            break;
        case 2:
            // The count may run past the end, as erase stops at the last character.
            text.erase(size_t(at), size_t(pick(1, 8)));
            break;
        case 3:
            // Repeats a piece directly in front of itself: "abc" at position 1 with length 2
            // becomes "abcbc".
            text.insert(size_t(at), text.substr(size_t(at), size_t(pick(1, 16))));
            break;
        case 4: {
            // Swaps the value after the next colon. In {"harpKey":9,"tempo":40} a position of 3
            // finds the colon at 10 and the comma at 12, so one character, the 9, gives way to the
            // token. With no colon ahead the text stays as it is, and with no comma or brace after
            // it the token is only inserted.
            const size_t colon = text.find(':', size_t(at));
            if (colon != std::string::npos) {
                const size_t end = text.find_first_of(",}", colon + 1);
                text.replace(colon + 1, end == std::string::npos ? 0 : end - colon - 1, token());
            }
            break;
        }
        default:
            // Cuts the text off as an interrupted write might. The position is below the size, so
            // a text that is not empty loses at least one character.
            text.resize(size_t(at));
            break;
        }
    }

    std::mt19937 m_random;
};

} // namespace

// Qt Test runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// its namesake.
class TestPreferenceSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void loadGivesTheStoredRecordOrTheDefaults_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<AppSettings>("expected");
        const AppSettings custom = AppSettings().copyWith(
            {.language = AppLanguage::en, .keys = KeySelection(9, 2), .slider = true});

        QTest::newRow("nothing stored") << std::optional<QString>() << AppSettings();
        QTest::newRow("a record") << std::optional<QString>(textOf(custom)) << custom;
        // Texts that are not a JSON object give the defaults, not an error; failing to read the
        // store at all is a different case, tested below.
        QTest::newRow("not JSON") << std::optional<QString>("{harpKey:9}") << AppSettings();
        QTest::newRow("JSON array") << std::optional<QString>("[1,2]") << AppSettings();
        QTest::newRow("JSON null") << std::optional<QString>("null") << AppSettings();
        // A foreign version discards the whole record, so the readable harpKey 9 must not come
        // through. The next row has no version and an unknown member, and there the 9 is expected
        // to be kept.
        QTest::newRow("other version")
            << std::optional<QString>(R"({"version":2,"harpKey":9})") << AppSettings();
        QTest::newRow("non-ASCII member")
            << std::optional<QString>(QStringLiteral(R"({"язык":"ru","harpKey":9})"))
            << AppSettings().copyWith({.keys = KeySelection(9, 1)});
    }

    void loadGivesTheStoredRecordOrTheDefaults() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(AppSettings, expected);
        auto state = std::make_shared<FakeStoreState>();
        state->stored = stored;
        auto store = storeOver(state);
        QCOMPARE(textOf(waitTask(store->load())), textOf(expected));
    }

    void loadFailsWhenTheStoreCannotBeRead() {
        auto unreachable = std::make_shared<FakeStoreState>();
        unreachable->obtainFails = true;
        // The temporary store lives until the end of the full expression, so it outlasts the load
        // that waitTask runs to completion.
        QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(storeOver(unreachable)->load()));

        auto nonText = std::make_shared<FakeStoreState>();
        nonText->nonTextValue = true;
        QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(storeOver(nonText)->load()));

        // A host that registered no preference store.
        PreferenceSettingsStore unregistered{PlatformServices{}};
        QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(unregistered.load()));
        QVERIFY_THROWS_EXCEPTION(OperationError, waitTask(unregistered.save(AppSettings())));
    }

    void theStoreIsCreatedOnFirstUse() {
        auto state = std::make_shared<FakeStoreState>();
        int created = 0;
        // The factory captures the counter and the state by reference; both are declared earlier
        // and so outlive the store. The count must be 0 after construction and still 1 after a
        // load and a save, which shows that both use one object.
        PreferenceSettingsStore store([&] {
            ++created;
            return std::make_unique<FakePreferenceStore>(state);
        });
        QCOMPARE(created, 0);
        waitTask(store.load());
        waitTask(store.save(AppSettings()));
        QCOMPARE(created, 1);
        QCOMPARE(state->stored, textOf(AppSettings()));
    }

    // The first write is slow, so without the queue the second would land first.
    void quickSavesLandInCallOrder_data() {
        // The first save ends differently in each row, while the second has to succeed in all of
        // them: a failed write may not block or fail the one queued behind it.
        QTest::addColumn<Outcome>("firstOutcome");
        QTest::addColumn<std::optional<QString>>("firstFailure");
        QTest::newRow("first stored") << Outcome::stored << std::optional<QString>();
        QTest::newRow("first refused")
            << Outcome::refused
            << std::optional<QString>(QStringLiteral("Не удалось сохранить настройки"));
        QTest::newRow("first throws")
            << Outcome::throws << std::optional<QString>(QStringLiteral("запись сорвалась"));
    }

    void quickSavesLandInCallOrder() {
        QFETCH(Outcome, firstOutcome);
        QFETCH(std::optional<QString>, firstFailure);
        auto state = std::make_shared<FakeStoreState>();
        state->plannedWrites = {{30ms, firstOutcome}, {0ms, Outcome::stored}};
        auto store = storeOver(state);

        AppSettings settings = AppSettings().copyWith({.keys = KeySelection(2, 1)});
        // A QCoro task starts running when it is called, so both saves are already requested
        // before either is waited for.
        auto first = store->save(settings);
        const AppSettings second = settings.copyWith({.keys = KeySelection(5, 3)});
        settings = second.copyWith({.bends = false}); // changes after save do not leak in
        auto secondSave = store->save(second);

        std::optional<QString> failure = failureOf(first);
        if (failure) {
            // The store's own message is a source text, shown translated.
            failure = uiText(QLocale(QLocale::Russian, QLocale::Russia), *failure);
        }
        QCOMPARE(failure, firstFailure);
        QCOMPARE(failureOf(secondSave), std::optional<QString>());
        QCOMPARE(state->stored, textOf(second));
        // A peak of one active write shows that the two never overlapped, and two started writes
        // show that a failed first one is neither retried nor allowed to cancel the second.
        QCOMPARE(state->maxActiveWrites, 1);
        QCOMPARE(state->writesStarted, 2);
    }

    void queuedWritesFinishAfterTheStoreIsGone() {
        auto state = std::make_shared<FakeStoreState>();
        state->plannedWrites = {{20ms, Outcome::stored}, {0ms, Outcome::stored}};
        auto store = storeOver(state);
        auto first = store->save(AppSettings().copyWith({.keys = KeySelection(1, 1)}));
        auto second = store->save(AppSettings().copyWith({.keys = KeySelection(2, 1)}));
        // The store goes away while the first write still has its 20 ms delay to run and the
        // second is waiting. Both must finish, so queued work may not depend on the store object
        // staying alive.
        store.reset();
        QCOMPARE(failureOf(first), std::optional<QString>());
        QCOMPARE(failureOf(second), std::optional<QString>());
        QCOMPARE(state->landed.size(), 2);
        QCOMPARE(state->stored, textOf(AppSettings().copyWith({.keys = KeySelection(2, 1)})));
    }

    void manyQueuedSavesKeepTheirOrder() {
        auto state = std::make_shared<FakeStoreState>();
        // Only the first write is planned, with a delay that holds up the queue while the loop
        // adds the other saves.
        state->plannedWrites = {{10ms, Outcome::stored}};
        auto store = storeOver(state);
        std::vector<QCoro::Task<void>> saves;
        QStringList expected;
        for (int i = 0; i < 200; ++i) {
            // The pair repeats only after 132 saves, as 12 and 11 share no factor, and neighbours
            // always differ. Two swapped writes would therefore show in the comparison.
            const AppSettings settings =
                AppSettings().copyWith({.keys = KeySelection(i % 12, 1 + i % 11)});
            expected.append(textOf(settings));
            saves.push_back(store->save(settings));
        }
        for (auto& save : saves) {
            QCOMPARE(failureOf(save), std::optional<QString>());
        }
        // Comparing the full list also proves that no save was skipped in favour of a later one.
        QCOMPARE(state->landed, expected);
        QCOMPARE(state->maxActiveWrites, 1);
    }

    // Damaged and random texts never fail a load and never give a record out of range.
    void mutatedTextsLoadAsValidRecords() {
        // The second seed puts key, position, volume, frequency and tempo at their upper limits
        // and the third puts several at their lower ones, so small edits easily step outside. The
        // last gives its values by name.
        const std::vector<std::string> seeds = {
            AppSettings().toJsonText(),
            AppSettings({.language = AppLanguage::ru,
                         .keys = KeySelection(11, 12),
                         .tuningIndex = 15,
                         .scaleIndex = 16,
                         .harpRegister = HarpRegister::low,
                         .bends = false,
                         .overbends = true,
                         .slider = true,
                         .numbers = true,
                         .onlyScale = true,
                         .volume = 1.0,
                         .bendometerA4Frequency = 4000.0,
                         .tempo = 200})
                .toJsonText(),
            R"({"version":1.0,"harpKey":7,"tempo":40,"volume":0,"bendometerA4Frequency":45})",
            R"({"tuning":"solo","register":"high","language":"en","scale":"persian"})",
        };
        auto state = std::make_shared<FakeStoreState>();
        auto store = storeOver(state);
        TextMutator mutator(0x5eedu);
        int nonDefault = 0;
        const int inputs = 3000;
        for (int i = 0; i < inputs; ++i) {
            // Every tenth input is random, which makes 300 of the 3000; the others mutate the
            // seeds in turn.
            const std::string text = i % 10 == 9 ? mutator.randomText()
                                                 : mutator.mutate(seeds[size_t(i) % seeds.size()]);
            // Passing the size keeps embedded zero bytes. Invalid UTF-8 turns into replacement
            // characters here, so the store is given a proper QString even for broken bytes.
            state->stored = QString::fromUtf8(text.data(), qsizetype(text.size()));
            AppSettings loaded;
            try {
                loaded = waitTask(store->load());
            } catch (const std::exception& error) {
                QFAIL(qPrintable(QStringLiteral("load threw %1 for %2")
                                     .arg(QString::fromUtf8(error.what()), *state->stored)));
            }
            QVERIFY2(inRange(loaded), qPrintable(*state->stored));
            // A loaded record must survive being written and read again unchanged, otherwise the
            // next save would alter settings nobody touched.
            QVERIFY2(AppSettings::fromJsonText(loaded.toJsonText()) == loaded,
                     qPrintable(*state->stored));
            // Without this count the test could pass with every text falling back to the defaults.
            // More than 600 of the 3000 have to give something else.
            nonDefault += loaded == AppSettings() ? 0 : 1;
        }
        // The mutations must keep enough texts readable to exercise the field rules.
        QVERIFY2(nonDefault > inputs / 5, qPrintable(QString::number(nonDefault)));
    }
};

QTEST_GUILESS_MAIN(TestPreferenceSettingsStore)
#include "test_preference_settings_store.moc"
