/*
 * Holds the translated texts against a table of old ones and checks how a language and its locale
 * are chosen. Whole entries are looked up by their English text and must give the old text in both
 * languages. Entries that were only pieces are glued together again and compared with today's
 * placeholder sentences after these are filled in. The remaining tests cover the fallback of
 * uiText to its source, the round trips between language, name and locale, and the way
 * resolveLocale reads the system list.
 */
#include "l10n/app_strings.h"
#include "l10n/deployment_settings.h"
#include "old_texts.h"

#include <QSet>
#include <QTest>

using namespace reedwise;
using namespace reedwise::test;

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale english(QLocale::English, QLocale::UnitedStates);

// A null second part means that the entry does not mention the partner site. Otherwise the
// deployment's name goes between the two parts, so the table itself need not contain it.
QString joined(const char16_t* before, const char16_t* after) {
    QString text = QString::fromUtf16(before);
    if (after) {
        text += partnerSiteName() + QString::fromUtf16(after);
    }
    return text;
}

// An old entry by its Russian text: the pieces the old program glued its sentences from.
const OldText& old(const char16_t* russianText) {
    // The first match wins. The comparison is exact, so leading and trailing blanks belong to the
    // key.
    for (const OldText& entry : oldTexts) {
        if (QString::fromUtf16(entry.russian) == QString::fromUtf16(russianText)) {
            return entry;
        }
    }
    // Ends the process, which is why no return follows. A mistyped key therefore stops the run
    // while the rows are being built instead of comparing against an empty text.
    qFatal("no old entry %s", qPrintable(QString::fromUtf16(russianText)));
}
// Returns the very text it was given. The point of the lookup is that the entry must exist, so an
// expected sentence cannot be built from a piece the table lacks.
QString ru(const char16_t* russianText) {
    return QString::fromUtf16(old(russianText).russian);
}
// The key is the Russian text here too, so one key serves both halves of a row.
QString en(const char16_t* russianText) {
    return QString::fromUtf16(old(russianText).english);
}

// Old entries that were pieces of a sentence; the sentences are checked whole below.
const QSet<QString> pieces = {
    QStringLiteral("Просим "),
    QStringLiteral(" разработчика и сайт "),
    QStringLiteral("Не удалось открыть "),
    QStringLiteral("Гц"),
    QStringLiteral("ц"),
    QStringLiteral("A4 (ля) · "),
    QStringLiteral("Ступень "),
    QStringLiteral("Версия "),
    QStringLiteral("ступень"),
    // No longer said: a second start that gets no answer now opens its own window instead.
    QStringLiteral("Reedwise уже запущен, но не отвечает.\n"),
};

// Tuning names, translated in a context of their own.
const QSet<QString> tuningNames = {QStringLiteral("Richter · blues"),
                                   QStringLiteral("Solo · 12 holes, no slider"),
                                   QStringLiteral("Solo · 10 holes")};

// The context is part of the key of a translation: a tuning name has to be looked up under
// "Tunings", all other texts in the default context.
QString given(const QLocale& locale, const QString& source) {
    return tuningNames.contains(source) ? uiText(locale, "Tunings", source)
                                        : uiText(locale, source);
}

} // namespace

class TestAppStrings : public QObject {
    Q_OBJECT
private slots:
    void everyOldTextIsGivenInBothLanguages() {
        // Mismatches are gathered and reported together, so one run shows each text that is wrong
        // and not just the first.
        QStringList wrong;
        for (const OldText& entry : oldTexts) {
            const QString russianText = joined(entry.russian, entry.russianAfterName);
            const QString englishText = joined(entry.english, entry.englishAfterName);
            // Looked up by the part before the site name, blanks included, exactly as it stands in
            // the table.
            if (pieces.contains(QString::fromUtf16(entry.russian))) {
                continue;
            }
            // The English text is the lookup key in both languages: Russian needs an entry for it,
            // and English must hand the source back unchanged.
            if (given(russian, englishText) != russianText) {
                wrong << given(russian, englishText) + QStringLiteral(" ≠ ") + russianText;
            }
            if (given(english, englishText) != englishText) {
                wrong << given(english, englishText) + QStringLiteral(" ≠ ") + englishText;
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    // Sentences the old program glued from pieces, now one text with placeholders each.
    void sentencesMatchTheOldPieces_data() {
        // The source is shared, but each language has its own arguments, since some of them are
        // words or numbers that differ between the two.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("russianArgs");
        QTest::addColumn<QStringList>("englishArgs");
        QTest::addColumn<QString>("russianText");
        QTest::addColumn<QString>("englishText");
        const QString name = partnerSiteName();

        // The Russian side reads "Просим " + "поддержать" + " разработчика и сайт " + the site
        // name + ".", so the verb fills %1 and the name fills %2.
        QTest::newRow("support message")
            << "Please %1 the developer and %2." << QStringList{ru(u"поддержать"), name}
            << QStringList{en(u"поддержать"), name}
            << ru(u"Просим ") + ru(u"поддержать") + joined(u" разработчика и сайт ", u".")
            << en(u"Просим ") + en(u"поддержать") +
                   joined(old(u" разработчика и сайт ").english, u".");
        QTest::newRow("partner site failure")
            << "Could not open %1." << QStringList{name} << QStringList{name}
            << joined(u"Не удалось открыть ", u".") << joined(u"Could not open ", u".");
        // The units come from the old pieces and the numbers are ready-made text, so the
        // placeholders are filled without any number formatting.
        QTest::newRow("meter detail")
            << "%1 Hz · %2 ct" << QStringList{"440.3", "+1.2"} << QStringList{"440.3", "+1.2"}
            << "440.3 " + ru(u"Гц") + " · +1.2 " + ru(u"ц")
            << "440.3 " + en(u"Гц") + " · +1.2 " + en(u"ц");
        // The decimal comma and point sit in the arguments: the caller formats the number for its
        // language, and the sentence only takes it in.
        QTest::newRow("A4 button") << "A4 · %1 Hz" << QStringList{"442,00"} << QStringList{"442.00"}
                                   << ru(u"A4 (ля) · ") + "442,00 " + ru(u"Гц")
                                   << en(u"A4 (ля) · ") + "442.00 " + en(u"Гц");
        QTest::newRow("piano key")
            << "Degree %1, %2" << QStringList{"5", "G4"} << QStringList{"5", "G4"}
            << ru(u"Ступень ") + "5, G4" << en(u"Ступень ") + "5, G4";
        QTest::newRow("version") << "Version %1" << QStringList{"1.2.0+7"} << QStringList{"1.2.0+7"}
                                 << ru(u"Версия ") + "1.2.0+7" << en(u"Версия ") + "1.2.0+7";
        // Five placeholders in the same order in both languages: "4, Вдох, D5, ступень 2, Нота
        // лада". The word for degree belongs to the sentence and is not an argument.
        QTest::newRow("cell of the scale")
            << "%1, %2, %3, degree %4, %5"
            << QStringList{"4", ru(u"Вдох"), "D5", "2", ru(u"Нота лада")}
            << QStringList{"4", en(u"Вдох"), "D5", "2", en(u"Нота лада")}
            << "4, " + ru(u"Вдох") + ", D5, " + ru(u"ступень") + " 2, " + ru(u"Нота лада")
            << "4, " + en(u"Вдох") + ", D5, " + en(u"ступень") + " 2, " + en(u"Нота лада");
        QTest::newRow("scale card")
            << "%1, degree %2, %3" << QStringList{"C4", "1", ru(u"Тоника · T")}
            << QStringList{"C4", "1", en(u"Тоника · T")}
            << "C4, " + ru(u"ступень") + " 1, " + ru(u"Тоника · T")
            << "C4, " + en(u"ступень") + " 1, " + en(u"Тоника · T");
        // Composed at run time with the English passed alongside, never in the table.
        QTest::newRow("cell outside the scale")
            << "%1, %2, %3, outside scale" << QStringList{"3", ru(u"Выдох"), "G4"}
            << QStringList{"3", en(u"Выдох"), "G4"} << "3, " + ru(u"Выдох") + ", G4, вне лада"
            << "3, " + en(u"Выдох") + ", G4, outside scale";
        // The expected texts are written out in full here. The sign before %1 is the true minus,
        // not a hyphen, and it is part of the key: a hyphen in the source would find no entry.
        QTest::newRow("blow bend row")
            << "Blow −%1 tones" << QStringList{"1.5"} << QStringList{"1.5"}
            << QString::fromUtf8("Выдох −1.5 т.") << QString::fromUtf8("Blow −1.5 tones");
        QTest::newRow("draw bend row")
            << "Draw −%1 tones" << QStringList{"0.5"} << QStringList{"0.5"}
            << QString::fromUtf8("Вдох −0.5 т.") << QString::fromUtf8("Draw −0.5 tones");
    }

    void sentencesMatchTheOldPieces() {
        QFETCH(QString, source);
        QFETCH(QStringList, russianArgs);
        QFETCH(QStringList, englishArgs);
        QFETCH(QString, russianText);
        QFETCH(QString, englishText);
        // Each arg() call replaces the lowest placeholder still left, so the arguments must be
        // listed in that order: "%1 Hz · %2 ct" takes 440.3 first and +1.2 second. An argument
        // that itself contained %1 would be filled by the next call.
        const auto filled = [](QString text, const QStringList& args) {
            for (const QString& arg : args) {
                text = text.arg(arg);
            }
            return text;
        };
        QCOMPARE(filled(uiText(russian, source), russianArgs), russianText);
        QCOMPARE(filled(uiText(english, source), englishArgs), englishText);
    }

    void partnerEntriesCarryTheDeploymentName() {
        const QString name = partnerSiteName();
        // Needed beside the comparison below, which uses the same name on both sides and would
        // pass with an empty one.
        QVERIFY(!name.isEmpty());
        QCOMPARE(uiText(russian, "Could not open %1.").arg(name),
                 QStringLiteral("Не удалось открыть ") + name + u'.');
    }

    void deploymentAddressesAreWebAddresses() {
        // Only the scheme is checked, because the addresses themselves are deployment settings.
        QVERIFY(supportPageAddress().startsWith(QLatin1String("https://")));
        QVERIFY(partnerSiteAddress().startsWith(QLatin1String("https://")));
    }

    void uiTextPicksTheText_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");

        // The source text is also the fallback. It comes back unchanged for English, for languages
        // without a translation and for texts without an entry.
        QTest::newRow("English") << english << "Scale"
                                 << "Scale";
        QTest::newRow("Russian") << russian << "Scale" << QString::fromUtf8("Лад");
        // Keys match exactly. One blank too many or another case finds no entry, so the text stays
        // English instead of being trimmed or folded to "Лад".
        QTest::newRow("Russian, trailing blank") << russian << "Scale "
                                                 << "Scale ";
        QTest::newRow("Russian, other case") << russian << "scale"
                                             << "scale";
        QTest::newRow("Russian, no entry") << russian << "Unknown"
                                           << "Unknown";
        // Only the language decides; the country part of the locale plays no role.
        QTest::newRow("Russian of Ukraine")
            << QLocale(QLocale::Russian, QLocale::Ukraine) << "Scale" << QString::fromUtf8("Лад");
        QTest::newRow("German locale") << QLocale(QLocale::German) << "Scale"
                                       << "Scale";
        QTest::newRow("C locale") << QLocale::c() << "Scale"
                                  << "Scale";
    }

    void uiTextPicksTheText() {
        QFETCH(QLocale, locale);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QCOMPARE(uiText(locale, source), expected);
    }

    void languagesGoByTheirOwnNames() {
        QCOMPARE(languageNativeName(AppLanguage::ru), QString::fromUtf8("Русский"));
        QCOMPARE(languageNativeName(AppLanguage::en), QStringLiteral("English"));
        // Round trips for each shipped language: through its locale and back, and through its
        // stored name and back. A new language that is missing from one of these functions fails
        // here.
        for (AppLanguage language : shippedLanguages()) {
            QCOMPARE(languageOf(languageLocale(language)), language);
            QCOMPARE(appLanguageFromName(appLanguageName(language)), language);
        }
    }

    void localeFollowsTheChoice_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<bool>("russian");

        // Under the system choice the first entry alone decides. Russian in second place, as in
        // the next row, still gives English, and so does an empty list.
        QTest::newRow("system ru-RU, en-US")
            << AppLanguage::system << QStringList{"ru-RU", "en-US"} << true;
        QTest::newRow("system en-US, ru-RU")
            << AppLanguage::system << QStringList{"en-US", "ru-RU"} << false;
        QTest::newRow("system uk-UA") << AppLanguage::system << QStringList{"uk-UA"} << false;
        QTest::newRow("system empty") << AppLanguage::system << QStringList{} << false;
        // Country and encoding suffixes are ignored: ru-KZ, ru and ru_RU.UTF-8 all count as
        // Russian.
        QTest::newRow("system ru of Kazakhstan")
            << AppLanguage::system << QStringList{"ru-KZ"} << true;
        QTest::newRow("system bare ru") << AppLanguage::system << QStringList{"ru"} << true;
        QTest::newRow("system ru_RU.UTF-8")
            << AppLanguage::system << QStringList{"ru_RU.UTF-8"} << true;
        // The language part is compared whole; a test for the prefix "ru" would wrongly accept
        // this one.
        QTest::newRow("system rue (Rusyn)") << AppLanguage::system << QStringList{"rue"} << false;
        QTest::newRow("system empty entry") << AppLanguage::system << QStringList{""} << false;
        // The name of a choice is not a locale, so it falls back to English like any other unknown
        // entry.
        QTest::newRow("system named system")
            << AppLanguage::system << QStringList{"system"} << false;
        // From here on the choice is explicit, and the system list has no say even when it names
        // the other language.
        QTest::newRow("en on a Russian system") << AppLanguage::en << QStringList{"ru-RU"} << false;
        QTest::newRow("ru on an English system") << AppLanguage::ru << QStringList{"en-US"} << true;
        QTest::newRow("ru with no system list") << AppLanguage::ru << QStringList{} << true;
    }

    void localeFollowsTheChoice() {
        QFETCH(AppLanguage, language);
        QFETCH(QStringList, preferred);
        // Hides the file's locale of the same name; in this function it is the flag from the data
        // row.
        QFETCH(bool, russian);
        const QLocale locale = resolveLocale(language, preferred);
        // Compares the language only, so the country that resolveLocale picks is left open.
        QCOMPARE(locale.language(), russian ? QLocale::Russian : QLocale::English);
    }
};

QTEST_GUILESS_MAIN(TestAppStrings)
#include "test_app_strings.moc"
