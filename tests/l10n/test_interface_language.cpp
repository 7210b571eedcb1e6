/*
 * Follows a language choice through the places it reaches: the object's own locale, the default
 * QLocale, uiText and the translations of Qt's own texts. The last of these and the default locale
 * belong to the whole process. Each test therefore builds its own InterfaceLanguage with a made-up
 * system list and lets it go out of scope, which takes Qt's translations away again before the
 * next test.
 */
#include "l10n/app_strings.h"
#include "l10n/interface_language.h"

#include <QSignalSpy>
#include <QTest>

using namespace reedwise;

namespace {

// Qt's own text of a standard dialog button, as the toolkit looks it up.
QString qtCancelText() {
    // Without an installed translator that knows the text, translate() returns the source, so
    // "Cancel" means that Qt's Russian texts are not in force.
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

InterfaceLanguage::PreferredLanguages systemList(QStringList list) {
    // Captures the list by value, because the function is called after this one has returned.
    return [list] { return list; };
}

} // namespace

class TestInterfaceLanguage : public QObject {
    Q_OBJECT
private slots:
    void startsWithTheSystemChoice() {
        InterfaceLanguage russianSystem(systemList({"ru-RU", "en-US"}));
        QCOMPARE(russianSystem.currentLanguage(), AppLanguage::system);
        QCOMPARE(russianSystem.locale().language(), QLocale::Russian);
        QCOMPARE(uiText(russianSystem, "Scale"), QStringLiteral("Лад"));
    }

    void englishOnARussianSystemIsEnglishThroughout() {
        InterfaceLanguage language(systemList({"ru-RU"}));
        // Construction alone installs them; no setLanguage call is needed first.
        QVERIFY(language.qtTranslationsInstalled());
        QCOMPARE(qtCancelText(), QStringLiteral("Отмена"));

        QVERIFY(language.setLanguage(AppLanguage::en));
        QCOMPARE(language.locale().language(), QLocale::English);
        QCOMPARE(QLocale().language(), QLocale::English);
        QCOMPARE(uiText(language, "Scale"), QStringLiteral("Scale"));
        // Qt's source texts are English already, so the Russian translator has to go, or standard
        // buttons would stay Russian.
        QVERIFY(!language.qtTranslationsInstalled());
        QCOMPARE(qtCancelText(), QStringLiteral("Cancel"));

        QVERIFY(language.setLanguage(AppLanguage::ru));
        QCOMPARE(QLocale().language(), QLocale::Russian);
        QCOMPARE(qtCancelText(), QStringLiteral("Отмена"));
    }

    void choosingTheLanguageInForceChangesNothing() {
        InterfaceLanguage language(systemList({"en-US"}));
        QSignalSpy changed(&language, &InterfaceLanguage::languageChanged);
        // The result tells whether the choice changed. Choosing the same one again returns false
        // and sends no signal.
        QVERIFY(!language.setLanguage(AppLanguage::system));
        QCOMPARE(changed.count(), 0);

        QVERIFY(language.setLanguage(AppLanguage::ru));
        QVERIFY(!language.setLanguage(AppLanguage::ru));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<AppLanguage>(), AppLanguage::ru);

        // Back to system: the English system list decides again.
        QVERIFY(language.setLanguage(AppLanguage::system));
        QCOMPARE(language.locale().language(), QLocale::English);
        // Two real changes; the repeated choice in between added nothing.
        QCOMPARE(changed.count(), 2);
    }

    void qtTranslationsLeaveWithTheirOwner() {
        {
            InterfaceLanguage language(systemList({"ru"}));
            QCOMPARE(qtCancelText(), QStringLiteral("Отмена"));
        }
        // The destructor removes the translators, which would otherwise go on acting on the
        // application.
        QCOMPARE(qtCancelText(), QStringLiteral("Cancel"));
    }
};

QTEST_GUILESS_MAIN(TestInterfaceLanguage)
#include "test_interface_language.moc"
