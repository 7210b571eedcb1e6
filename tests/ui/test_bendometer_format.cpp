// The Bendometer's texts, without widgets: frequency, percent, detail, button label, status
// word and the A4 editor's reading of a typed value.
#include "ui/bendometer/bendometer_format.h"

#include <QTest>

#include <optional>

using namespace reedwise;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale english(QLocale::English, QLocale::UnitedStates);

} // namespace

class TestBendometerFormat : public QObject {
    Q_OBJECT
private slots:
    void frequencyAndButtonLabel_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("label");
        QTest::newRow("ru 442") << russian << 442.0 << "442,00"
                                << "A4 (ля) · 442,00 Гц";
        QTest::newRow("en 442") << english << 442.0 << "442.00"
                                << "A4 · 442.00 Hz";
        QTest::newRow("ru 439.1234 rounds") << russian << 439.1234 << "439,12"
                                            << "A4 (ля) · 439,12 Гц";
        QTest::newRow("ru 442.5") << russian << 442.5 << "442,50"
                                  << "A4 (ля) · 442,50 Гц";
        QTest::newRow("en 4000") << english << 4000.0 << "4000.00"
                                 << "A4 · 4000.00 Hz";
    }
    void frequencyAndButtonLabel() {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QFETCH(QString, frequency);
        QFETCH(QString, label);
        QCOMPARE(formatFrequency(locale, value), frequency);
        QCOMPARE(a4ButtonLabel(locale, value), label);
    }

    void percent_data() {
        QTest::addColumn<std::optional<double>>("percent");
        QTest::addColumn<QString>("text");
        QTest::newRow("sharp") << std::optional<double>(0.45) << "+0.45 %";
        QTest::newRow("flat keeps its own hyphen-minus")
            << std::optional<double>(-0.45) << "-0.45 %";
        QTest::newRow("zero counts as sharp") << std::optional<double>(0.0) << "+0.00 %";
        QTest::newRow("30 cents flat") << std::optional<double>(-1.7179) << "-1.72 %";
        QTest::newRow("no reading") << std::optional<double>() << "— %";
    }
    void percent() {
        QFETCH(std::optional<double>, percent);
        QFETCH(QString, text);
        QCOMPARE(formatPercent(percent), text);
    }

    void detail() {
        QCOMPARE(formatDetail(russian, 440.3, 1.2), QStringLiteral("440.3 Гц · +1.2 ц"));
        QCOMPARE(formatDetail(english, 440.3, 1.2), QStringLiteral("440.3 Hz · +1.2 ct"));
        QCOMPARE(formatDetail(russian, 380.25, -30.04), QStringLiteral("380.3 Гц · -30.0 ц"));
        QCOMPARE(formatDetail(russian, std::nullopt, std::nullopt), QString());
    }

    void statusWord_data() {
        QTest::addColumn<std::optional<double>>("cents");
        QTest::addColumn<bool>("referencePlaying");
        QTest::addColumn<bool>("onDiagram");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        using C = std::optional<double>;
        QTest::newRow("+5.0 in tune") << C(5.0) << false << true << "Точно"
                                      << "In tune";
        QTest::newRow("-5.0 in tune") << C(-5.0) << false << true << "Точно"
                                      << "In tune";
        QTest::newRow("+5.01 sharp") << C(5.01) << false << true << "Выше"
                                     << "Sharp";
        QTest::newRow("-5.01 flat") << C(-5.01) << false << true << "Ниже"
                                    << "Flat";
        QTest::newRow("none") << C() << false << true << ""
                              << "";
        QTest::newRow("reference playing") << C() << true << true << "Эталон звучит"
                                           << "Reference playing";
        QTest::newRow("off the diagram, whatever the cents")
            << C(0.0) << false << false << "Ноты нет на схеме"
            << "Note outside diagram";
    }
    void statusWord() {
        QFETCH(std::optional<double>, cents);
        QFETCH(bool, referencePlaying);
        QFETCH(bool, onDiagram);
        QFETCH(QString, russian);
        QFETCH(QString, english);
        QCOMPARE(pitchStatusWord(::russian, cents, referencePlaying, onDiagram), russian);
        QCOMPARE(pitchStatusWord(::english, cents, referencePlaying, onDiagram), english);
    }

    // With a practice target: the words say where the note lies from it, on or off the diagram.
    void targetStatusWord_data() {
        QTest::addColumn<std::optional<double>>("cents");
        QTest::addColumn<bool>("referencePlaying");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        using C = std::optional<double>;
        QTest::newRow("+5.0 on target") << C(5.0) << false << "Точно в цель"
                                        << "On target";
        QTest::newRow("-5.01 below") << C(-5.01) << false << "Ниже цели"
                                     << "Below target";
        QTest::newRow("+5.01 above") << C(5.01) << false << "Выше цели"
                                     << "Above target";
        QTest::newRow("a semitone below") << C(-100.0) << false << "Ниже цели"
                                          << "Below target";
        QTest::newRow("none") << C() << false << ""
                              << "";
        QTest::newRow("reference playing") << C() << true << "Эталон звучит"
                                           << "Reference playing";
    }
    void targetStatusWord() {
        QFETCH(std::optional<double>, cents);
        QFETCH(bool, referencePlaying);
        QFETCH(QString, russian);
        QFETCH(QString, english);
        QCOMPARE(reedwise::targetStatusWord(::russian, cents, referencePlaying), russian);
        QCOMPARE(reedwise::targetStatusWord(::english, cents, referencePlaying), english);
    }

    // Every text either reads as a number in range or is refused; none is saved out of range.
    void a4Candidate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("saved");
        using V = std::optional<double>;
        QTest::newRow("comma") << "441,5" << V(441.5);
        QTest::newRow("point with blanks") << " 441.5 " << V(441.5);
        QTest::newRow("lowest") << "45" << V(45.0);
        QTest::newRow("highest") << "4000,0" << V(4000.0);
        QTest::newRow("44") << "44" << V();
        QTest::newRow("4001") << "4001" << V();
        QTest::newRow("just above") << "4000,0001" << V();
        QTest::newRow("abc") << "abc" << V();
        QTest::newRow("empty") << "" << V();
        QTest::newRow("blanks") << "   " << V();
        QTest::newRow("bare minus") << "-" << V();
        QTest::newRow("negative") << "-440" << V();
        QTest::newRow("1e400") << "1e400" << V();
        QTest::newRow("nan") << "nan" << V();
        QTest::newRow("inf") << "inf" << V();
        QTest::newRow("two separators") << "44,1.5" << V();
        QTest::newRow("very long") << QString(5000, QLatin1Char('4')) << V();
        QTest::newRow("full-width digits") << QStringLiteral("４４１") << V();
        QTest::newRow("arabic-indic digits") << QStringLiteral("٤٤١") << V();
        QTest::newRow("unit typed along") << "440 Гц" << V();
    }
    void a4Candidate() {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, saved);
        const std::optional<double> candidate = parseA4Candidate(text);
        QCOMPARE(isValidA4Candidate(candidate), saved.has_value());
        if (saved) {
            QCOMPARE(*candidate, *saved);
        }
    }
};

QTEST_GUILESS_MAIN(TestBendometerFormat)
#include "test_bendometer_format.moc"
