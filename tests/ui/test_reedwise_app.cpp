// The application root: theme, language from the stored settings, rebuild in a new language.
#include "screen_harness.h"

#include "presentation/palette.h"
#include "ui/app/app.h"
#include "ui/screen/app_bar.h"
#include "ui/screen/reedwise_screen.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace reedwise;
using namespace reedwise::test;

class TestReedwiseApp : public QObject {
    Q_OBJECT
private slots:
    void storedLanguageRebuildsTheInterface();
    void appliesThePosterTheme();
    void laterWidgetsGetTheSheetsLook_data();
    void laterWidgetsGetTheSheetsLook();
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
    QCOMPARE(app.palette().color(QPalette::Window), QColor(0xF2, 0xF2, 0xF2));
    QTRY_VERIFY_WITH_TIMEOUT(!app.screen()->state().loading(), 5000);
}

// The first screen goes without the poster style sheet (its widgets paint themselves); what the
// sheet styles, shown later, still gets its look, and the screen does not change when it comes.
void TestReedwiseApp::laterWidgetsGetTheSheetsLook_data() {
    QTest::addColumn<bool>("inDialog");
    QTest::addColumn<bool>("field");
    QTest::addColumn<QRgb>("edge");
    QTest::newRow("push button in a dialog") << true << false << palette::ink;
    QTest::newRow("push button on the screen") << false << false << palette::ink;
    QTest::newRow("field in a dialog") << true << true << palette::fieldBorder;
}

void TestReedwiseApp::laterWidgetsGetTheSheetsLook() {
    QFETCH(bool, inDialog);
    QFETCH(bool, field);
    QFETCH(QRgb, edge);
    ScreenHarness harness;
    ReedwiseApp app(
        harness.services(), [] { return QStringList{QStringLiteral("en")}; }, harness.parts());
    app.resize(540, 720);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));
    QTRY_VERIFY_WITH_TIMEOUT(!app.screen()->state().loading(), 5000);
    const QImage before = app.grab().toImage();

    QDialog dialog(&app);
    QWidget* host = inDialog ? static_cast<QWidget*>(&dialog) : app.screen();
    QWidget* widget = field ? static_cast<QWidget*>(new QLineEdit(QStringLiteral("A4"), host))
                            : new QPushButton(QStringLiteral("OK"), host);
    widget->resize(120, 40);
    widget->setFocusPolicy(Qt::NoFocus); // a focused field's border is another colour
    if (inDialog) {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(widget);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    } else {
        widget->move(-500, -500); // out of sight: only its own look is checked
        widget->show();
    }
    const QImage look = widget->grab().toImage();
    const int middle = look.height() / 2;
    // Left edge: the sheet's border ; inside it: the white ground.
    QCOMPARE(QColor(look.pixel(0, middle)), QColor(edge));
    QCOMPARE(QColor(look.pixel(3, middle)), QColor(palette::white));

    delete widget;
    QCoreApplication::processEvents();
    QCOMPARE(app.grab().toImage(), before);
}

QTEST_MAIN(TestReedwiseApp)
#include "test_reedwise_app.moc"
