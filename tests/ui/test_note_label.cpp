#include "music/theory.h"
#include "ui/kit/note_label.h"
#include "ui/theme/poster_theme.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextLayout>

using namespace reedwise;

namespace {

// Top and bottom rows that hold ink, or (-1, -1) for a blank image.
std::pair<int, int> inkRows(const QImage& image) {
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 128) {
                if (top < 0) {
                    top = y;
                }
                bottom = y;
                break;
            }
        }
    }
    return {top, bottom};
}

QImage drawn(QSize imageSize, const QRectF& space, const QString& text, QSizeF box) {
    QImage image(imageSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    fittedNoteLabel(painter, space, text, box, Qt::black);
    painter.end();
    return image;
}

} // namespace

class TestNoteLabel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(loadPosterFonts());
        QCOMPARE(QFontInfo(noteLabelStyle()).family(), noteFaceFamily());
    }

    void styleIsBold20() {
        const QFont font = noteLabelStyle();
        QCOMPARE(font.pixelSize(), 20);
        QCOMPARE(font.weight(), QFont::Bold);
    }

    // The shipped note face is Roboto Bold cut down: a label in it shows pixel for pixel what
    // the whole Roboto Bold (the system's, or the copy shipped where it has none) shows.
    void noteFaceDrawsWhatRobotoBoldDraws_data() {
        QTest::addColumn<QString>("label");
        QTest::newRow("letters") << QStringLiteral("ABCDEFG");
        QTest::newRow("digits") << QStringLiteral("0123456789");
        QTest::newRow("kerned pairs") << QStringLiteral("AV To Ly");
        QTest::newRow("name and octave") << QStringLiteral("B♭-1");
        QTest::newRow("degree") << QStringLiteral("♯4");
    }
    void noteFaceDrawsWhatRobotoBoldDraws() {
        QFETCH(QString, label);
        QFont roboto = noteLabelStyle();
        roboto.setFamilies({QStringLiteral("Roboto"), QStringLiteral("DejaVu Sans")});
        QCOMPARE(QFontInfo(roboto).family(), QStringLiteral("Roboto"));
        const auto draw = [&](const QFont& font) {
            QImage image(220, 40, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(3.25, 27.5), label);
            painter.end();
            return image;
        };
        const QImage face = draw(noteLabelStyle());
        QVERIFY(face != draw(QFont(QStringLiteral("DejaVu Sans"), 20, QFont::Bold)));
        QCOMPARE(face, draw(roboto));
    }

    // Every name, degree and hole number the diagram, the scale cards and the piano can show
    // is drawn in the note face, its signs in DejaVu Sans Bold: no character falls through to
    // some other face.
    void everyLabelIsInTheNoteFaceAndItsSigns() {
        QSet<QString> labels;
        for (int midi = 0; midi < 128; ++midi) {
            for (const bool sharps : {false, true}) {
                const QString name = Pitch(midi).name(sharps);
                labels << name << Pitch(midi).nameWithOctave(name);
            }
        }
        for (const ScaleDefinition& scale : scaleDefinitions()) {
            for (int root = 0; root < 12; ++root) {
                const QList<ScaleTone> tones = scale.tones(root);
                for (const ScaleTone& tone : tones) {
                    labels << tone.name() << tone.degree.label();
                }
                for (int midi = 0; midi < 128; ++midi) {
                    labels << scalePitchName(Pitch(midi), tones)
                           << scaleDegreeLabel(Pitch(midi), tones, root);
                }
            }
        }
        for (int alteration = -2; alteration <= 2; ++alteration) {
            for (int number = 1; number <= 8; ++number) {
                labels << ScaleDegree{number, alteration}.label();
            }
        }
        for (int hole = 1; hole <= 16; ++hole) {
            labels << QString::number(hole);
        }
        QSet<QString> faces;
        for (const QString& label : std::as_const(labels)) {
            QTextLayout layout(label, noteLabelStyle());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns()) {
                const QRawFont font = run.rawFont();
                const QString face = font.familyName() + u' ' + font.styleName();
                QVERIFY2(face == noteFaceFamily() + QStringLiteral(" Bold") ||
                             (face == QStringLiteral("DejaVu Sans Bold") &&
                              label.contains(QRegularExpression(QStringLiteral("[♭♯]")))),
                         qPrintable(label + QStringLiteral(": ") + face));
                for (const quint32 glyph : run.glyphIndexes()) {
                    QVERIFY2(glyph != 0,
                             qPrintable(label + QStringLiteral(" has a missing glyph")));
                }
                faces << face;
            }
        }
        QCOMPARE(faces.size(), 2);
    }

    // The signs come from a bold face that has them, not from a thin fallback; the digit
    // stays in the note face.
    void accidentalsAreBold_data() {
        QTest::addColumn<QString>("label");
        QTest::newRow("flat") << QStringLiteral("♭3");
        QTest::newRow("sharp") << QStringLiteral("♯4");
    }
    void accidentalsAreBold() {
        QFETCH(QString, label);
        QTextLayout layout(label, noteLabelStyle());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QHash<QString, int> weightOf;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            weightOf.insert(run.rawFont().familyName(), run.rawFont().weight());
        }
        QVERIFY2(weightOf.contains(QStringLiteral("DejaVu Sans")),
                 qPrintable(QStringList(weightOf.keys()).join(u',')));
        QVERIFY(weightOf.value(QStringLiteral("DejaVu Sans")) >= QFont::Bold);
        QVERIFY(weightOf.contains(noteFaceFamily()));
        QCOMPARE(weightOf.size(), 2);
    }

    void commonBoxIsWidestLabelAtLineHeight() {
        QCOMPARE(noteLabelSize({}), QSizeF(0, 0));
        const QSizeF one = noteLabelSize({QStringLiteral("C")});
        const QSizeF several = noteLabelSize(
            {QStringLiteral("C"), QStringLiteral("F#"), QStringLiteral("Bb"), QStringLiteral("C")});
        QCOMPARE(one.height(), 20.0);
        QCOMPARE(several.height(), 20.0);
        QVERIFY(one.width() > 5);
        QCOMPARE(several.width(), std::max(noteLabelWidth(QStringLiteral("F#")),
                                           noteLabelWidth(QStringLiteral("Bb"))));
    }

    void baselineCentresCapitals() {
        // At scale 1 the baseline of a box 20 high sits at (14.21875 + 20) / 2 = 17.1: a
        // capital without descender spans the rows from 17.1 - 14.2 = 2.9 up to 17.1.
        const QSizeF box = noteLabelSize({QStringLiteral("E")});
        const QImage image =
            drawn(QSize(40, 20), QRectF(QPointF(0, 0), box), QStringLiteral("E"), box);
        const auto [top, bottom] = inkRows(image);
        QVERIFY2(top >= 2 && top <= 3, qPrintable(QString::number(top)));
        QVERIFY2(bottom >= 16 && bottom <= 17, qPrintable(QString::number(bottom)));
    }

    void keptGlyphsDrawWhatTheTextDraws_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRectF>("space");
        QTest::newRow("plain, scale 1") << QStringLiteral("E") << QRectF(0, 0, 40, 20);
        QTest::newRow("accidental, shrunk") << QStringLiteral("F#4") << QRectF(0.5, 1.25, 23, 13);
        QTest::newRow("flat, grown") << QStringLiteral("B\u266d") << QRectF(2, 0, 90, 47.5);
        QTest::newRow("bend label") << QStringLiteral("-1\u00bd") << QRectF(0, 0, 61, 29);
        // Boxes at fractional places: the glyphs land between pixels.
        for (int i = 1; i <= 6; ++i) {
            QTest::addRow("offset %d", i)
                << QStringLiteral("C#5")
                << QRectF(i * 0.37, i * 0.61, 30 + i * 0.53, 18 + i * 0.29);
        }
    }

    // A label shaped once and kept draws the same pixels as the text drawn afresh.
    void keptGlyphsDrawWhatTheTextDraws() {
        QFETCH(QString, text);
        QFETCH(QRectF, space);
        const QSizeF box = noteLabelSize({text});
        const QSize imageSize(100, 50);
        drawn(imageSize, space, text, box); // shapes it once
        const QImage kept = drawn(imageSize, space, text, box);
        QImage fresh(imageSize, QImage::Format_ARGB32);
        fresh.fill(Qt::transparent);
        QPainter painter(&fresh);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal scale = std::min(space.width() / box.width(), space.height() / box.height());
        painter.translate(space.center().x() - box.width() * scale / 2,
                          space.center().y() - box.height() * scale / 2);
        painter.scale(scale, scale);
        painter.setFont(noteLabelStyle());
        painter.setPen(Qt::black);
        painter.drawText(QPointF((box.width() - noteLabelWidth(text)) / 2,
                                 (noteLabelCapHeight + box.height()) / 2),
                         text);
        painter.end();
        QCOMPARE(kept, fresh);
    }

    void boxScalesUniformlyToFitAndCentres() {
        const QSizeF box = noteLabelSize({QStringLiteral("E")});
        // Twice as tall and far wider: the height limits the scale to 2, centred horizontally.
        const QRectF space(0, 0, 200, 40);
        const QImage image = drawn(QSize(200, 40), space, QStringLiteral("E"), box);
        const auto [top, bottom] = inkRows(image);
        QVERIFY2(top >= 5 && top <= 6, qPrintable(QString::number(top)));
        QVERIFY2(bottom >= 33 && bottom <= 34, qPrintable(QString::number(bottom)));
        int left = -1, right = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, 20)) > 128) {
                left = left < 0 ? x : left;
                right = x;
            }
        }
        QVERIFY(left > 0);
        QVERIFY(std::abs((left + right) / 2.0 - 100) <= 2);
    }

    void emptyBoxOrSpaceDrawsNothing_data() {
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QRectF>("space");
        QTest::newRow("no labels") << QSizeF(0, 0) << QRectF(0, 0, 40, 20);
        QTest::newRow("no space") << QSizeF(12, 20) << QRectF(0, 0, 0, 0);
        QTest::newRow("negative space") << QSizeF(12, 20) << QRectF(0, 0, -5, 10);
    }
    void emptyBoxOrSpaceDrawsNothing() {
        QFETCH(QSizeF, box);
        QFETCH(QRectF, space);
        const QImage image = drawn(QSize(40, 20), space, QStringLiteral("E"), box);
        QCOMPARE(inkRows(image).first, -1);
    }
};

QTEST_MAIN(TestNoteLabel)
#include "test_note_label.moc"
