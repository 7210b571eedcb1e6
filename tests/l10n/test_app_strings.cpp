#include "l10n/app_strings.h"
#include "l10n/deployment_settings.h"

#include <QTest>

using namespace reedwise;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale english(QLocale::English, QLocale::UnitedStates);

} // namespace

class TestAppStrings : public QObject {
    Q_OBJECT
private slots:
    void tableHoldsEveryText() {
        const auto& table = translations();
        // The 74 texts of the screen, then those of the features built on it.
        QVERIFY(table.size() >= 74);
        QCOMPARE(table.value(QStringLiteral("ступень")), QStringLiteral("degree"));
        QCOMPARE(table.value(QStringLiteral("Гарм.")), QStringLiteral("Harp"));
        QCOMPARE(table.value(QStringLiteral("Просим ")), QStringLiteral("Please "));
        QCOMPARE(table.value(QStringLiteral("Цыганский · минор ♯4")),
                 QStringLiteral("Gypsy · minor ♯4"));
        QCOMPARE(table.value(QStringLiteral("Не удалось освободить микрофон. Попробуйте ещё раз.")),
                 QStringLiteral("Could not release the microphone. Try again."));
        QCOMPARE(table.value(QStringLiteral("Не удалось воспроизвести звук. Проверьте устройство "
                                            "вывода звука и попробуйте ещё раз.")),
                 QStringLiteral("Could not play audio. Check your audio output device and try "
                                "again."));
        QCOMPARE(table.value(QStringLiteral("+50 ц")), QStringLiteral("+50 ct"));
    }

    void partnerEntriesCarryTheDeploymentName() {
        const QString name = partnerSiteName();
        QVERIFY(!name.isEmpty());
        QCOMPARE(translations().value(QStringLiteral(" разработчика и сайт ") + name + u'.'),
                 QStringLiteral(" the developer and ") + name + u'.');
        QCOMPARE(translations().value(QStringLiteral("Не удалось открыть ") + name + u'.'),
                 QStringLiteral("Could not open ") + name + u'.');
    }

    void deploymentAddressesAreWebAddresses() {
        QVERIFY(supportPageAddress().startsWith(QLatin1String("https://")));
        QVERIFY(partnerSiteAddress().startsWith(QLatin1String("https://")));
    }

    void trPicksTheText_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<std::optional<QString>>("english");
        QTest::addColumn<QString>("expected");
        const std::optional<QString> none;

        QTest::newRow("English, table") << english << "Лад" << none << "Scale";
        QTest::newRow("English, trailing blank") << english << "Лад " << none << "Лад ";
        QTest::newRow("English, other case") << english << "лад" << none << "лад";
        QTest::newRow("English, no entry") << english << "Неизвестно" << none << "Неизвестно";
        QTest::newRow("English, argument without entry")
            << english << "Язык" << std::optional<QString>("Language") << "Language";
        QTest::newRow("English, argument wins over the table")
            << english << "Лад" << std::optional<QString>("Mode") << "Mode";
        QTest::newRow("Russian, table") << russian << "Лад" << none << "Лад";
        QTest::newRow("Russian, argument ignored")
            << russian << "Гц" << std::optional<QString>("Hz") << "Гц";
        QTest::newRow("Russian of Ukraine")
            << QLocale(QLocale::Russian, QLocale::Ukraine) << "Лад" << none << "Лад";
        QTest::newRow("German locale") << QLocale(QLocale::German) << "Лад" << none << "Scale";
    }

    void trPicksTheText() {
        QFETCH(QLocale, locale);
        QFETCH(QString, russian);
        QFETCH(std::optional<QString>, english);
        QFETCH(QString, expected);
        QCOMPARE(uiText(locale, russian, english), expected);
    }

    void localeFollowsTheChoice_data() {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<bool>("russian");

        QTest::newRow("system ru-RU, en-US")
            << AppLanguage::system << QStringList{"ru-RU", "en-US"} << true;
        QTest::newRow("system en-US, ru-RU")
            << AppLanguage::system << QStringList{"en-US", "ru-RU"} << false;
        QTest::newRow("system uk-UA") << AppLanguage::system << QStringList{"uk-UA"} << false;
        QTest::newRow("system empty") << AppLanguage::system << QStringList{} << false;
        QTest::newRow("system ru of Kazakhstan")
            << AppLanguage::system << QStringList{"ru-KZ"} << true;
        QTest::newRow("system bare ru") << AppLanguage::system << QStringList{"ru"} << true;
        QTest::newRow("system ru_RU.UTF-8")
            << AppLanguage::system << QStringList{"ru_RU.UTF-8"} << true;
        QTest::newRow("system rue (Rusyn)") << AppLanguage::system << QStringList{"rue"} << false;
        QTest::newRow("system empty entry") << AppLanguage::system << QStringList{""} << false;
        QTest::newRow("en on a Russian system") << AppLanguage::en << QStringList{"ru-RU"} << false;
        QTest::newRow("ru on an English system") << AppLanguage::ru << QStringList{"en-US"} << true;
        QTest::newRow("ru with no system list") << AppLanguage::ru << QStringList{} << true;
    }

    void localeFollowsTheChoice() {
        QFETCH(AppLanguage, language);
        QFETCH(QStringList, preferred);
        QFETCH(bool, russian);
        const QLocale locale = resolveLocale(language, preferred);
        QCOMPARE(isRussian(locale), russian);
        QCOMPARE(locale.language(), russian ? QLocale::Russian : QLocale::English);
    }
};

QTEST_GUILESS_MAIN(TestAppStrings)
#include "test_app_strings.moc"
