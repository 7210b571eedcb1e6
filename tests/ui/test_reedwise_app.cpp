// The application root: theme, language from the stored settings, rebuild in a new language.
#include "screen_harness.h"

#include "ui/app/app.h"
#include "ui/screen/app_bar.h"
#include "ui/screen/reedwise_screen.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace reedwise;
using namespace reedwise::test;

class TestReedwiseApp : public QObject {
    Q_OBJECT
private slots:
    void storedLanguageRebuildsTheInterface();
    void appliesThePosterTheme();
};

void TestReedwiseApp::storedLanguageRebuildsTheInterface() {
    ScreenHarness harness;
    harness.store->stored = QString::fromStdString(
        AppSettings({.language = AppLanguage::ru, .keys = KeySelection()}).toJsonText());
    harness.storeGate->closed = true;
    ReedwiseApp app(
        harness.services(), [] { return QStringList{QStringLiteral("en-US")}; }, harness.parts());
    QSignalSpy rebuilt(&app.language(), &InterfaceLanguage::languageChanged);
    QCOMPARE(app.language().currentLanguage(), AppLanguage::system);
    QToolButton* bendometer = app.screen()->appBar()->bendometerButton();
    QCOMPARE(bendometer->accessibleName(), QStringLiteral("Bendometer"));

    harness.storeGate->open();
    QTRY_VERIFY_WITH_TIMEOUT(!app.screen()->state().loading(), 5000);
    QCOMPARE(app.language().currentLanguage(), AppLanguage::ru);
    QCOMPARE(rebuilt.count(), 1);
    QVERIFY(app.language().qtTranslationsInstalled()); // Qt's own texts in Russian too
    QCOMPARE(bendometer->accessibleName(), QStringLiteral("Бендометр"));

    // The same language again changes nothing; another one rebuilds once more.
    app.setLanguage(AppLanguage::ru);
    QCOMPARE(rebuilt.count(), 1);
    app.screen()->state().changeLanguage(AppLanguage::en);
    QCOMPARE(rebuilt.count(), 2);
    QCOMPARE(bendometer->accessibleName(), QStringLiteral("Bendometer"));
    QVERIFY(!app.language().qtTranslationsInstalled());
    QTRY_COMPARE_WITH_TIMEOUT(harness.store->landed.size(), 1, 5000);
    QVERIFY(harness.store->landed.first().contains(QStringLiteral("\"language\":\"en\"")));
}

void TestReedwiseApp::appliesThePosterTheme() {
    ScreenHarness harness;
    ReedwiseApp app(
        harness.services(), [] { return QStringList{QStringLiteral("ru")}; }, harness.parts());
    QCOMPARE(app.palette().color(QPalette::Highlight), QColor(0x19, 0x3F, 0x4B));
    QVERIFY(app.styleSheet().contains(QStringLiteral("border-radius: 3px")));
    QCOMPARE(app.palette().color(QPalette::Window), QColor(0xF2, 0xF2, 0xF2));
    QTRY_VERIFY_WITH_TIMEOUT(!app.screen()->state().loading(), 5000);
}

QTEST_MAIN(TestReedwiseApp)
#include "test_reedwise_app.moc"
