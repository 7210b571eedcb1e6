#include "ui/bendometer/bendometer_panel.h"

#include "l10n/app_strings.h"
#include "presentation/palette.h"
#include "ui/bendometer/accuracy_scale.h"
#include "ui/bendometer/bendometer_format.h"
#include "ui/bendometer/fitted_label.h"
#include "ui/bendometer/panel_button.h"

#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace reedwise {

namespace {

constexpr double indicatorHeight = 92;
constexpr double deviationHeight = 29;
constexpr double scaleLabelHeight = 17;
constexpr double detailHeight = 16;
constexpr int editIconSize = 16;

// Qt announces every set accessible text, equal or not: a reading sets them on each refresh.
void setDescription(QWidget* widget, const QString& description) {
    if (widget->accessibleDescription() != description) {
        widget->setAccessibleDescription(description);
    }
}

void setName(QWidget* widget, const QString& name) {
    if (widget->accessibleName() != name) {
        widget->setAccessibleName(name);
    }
}

QFont panelFont(double pixelSize, QFont::Weight weight, const QString& family = QString()) {
    QFont font;
    if (!family.isEmpty()) {
        font.setFamily(family);
    }
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

// An outlined pencil, drawn at twice the size for sharp edges on dense screens.
QIcon editIcon() {
    QPixmap pixmap(editIconSize * 2, editIconSize * 2);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(2);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(QColor::fromRgba(palette::ink), 1.4);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    QPainterPath pencil;
    pencil.moveTo(2.5, 13.5);
    pencil.lineTo(3.2, 10.4);
    pencil.lineTo(10.8, 2.8);
    pencil.lineTo(13.2, 5.2);
    pencil.lineTo(5.6, 12.8);
    pencil.closeSubpath();
    painter.drawPath(pencil);
    painter.drawLine(QPointF(9.4, 4.2), QPointF(11.8, 6.6));
    painter.end();
    return QIcon(pixmap);
}

int snap(double value) {
    return int(std::lround(value));
}

// The indicator row: the note at the left, the deviation column at the right in 2 : 5 with a
// 12-pixel gap, that column centred in the row's height.
struct IndicatorRow {
    double height = 0;
    double leftWidth = 0;
    double rightLeft = 0;
    double rightWidth = 0;
    double columnTop = 0;
};

IndicatorRow indicatorRow(double w, double s) {
    IndicatorRow row;
    row.height = indicatorHeight * s;
    row.leftWidth = std::max(0.0, (w - BendometerPanel::rowGap) * 2.0 / 7.0);
    row.rightLeft = row.leftWidth + BendometerPanel::rowGap;
    row.rightWidth = std::max(0.0, w - row.rightLeft);
    const double columnHeight =
        deviationHeight * s + AccuracyScale::scaleHeight + scaleLabelHeight * s + detailHeight * s;
    row.columnTop = std::max(0.0, (row.height - columnHeight) / 2);
    return row;
}

// The deviation line's two parts share one shrink factor.
void placeDeviationLine(FittedLabel* percent, FittedLabel* status, const IndicatorRow& row,
                        double s, double w) {
    const double rightLeft = row.rightLeft;
    const double rightWidth = row.rightWidth;
    const double y = row.columnTop;
    const double lineHeight = deviationHeight * s;
    const double percentWidth = percent->naturalWidth();
    const double statusWidth = status->text().isEmpty() ? 0 : status->naturalWidth();
    const double lineWidth =
        percentWidth + (statusWidth > 0 ? BendometerPanel::deviationGap + statusWidth : 0);
    const double shrink = lineWidth > rightWidth && lineWidth > 0 ? rightWidth / lineWidth : 1.0;
    percent->setGeometry(snap(rightLeft), snap(y), int(std::ceil(percentWidth * shrink)),
                         snap(lineHeight));
    const int statusLeft =
        snap(rightLeft + (percentWidth + BendometerPanel::deviationGap) * shrink);
    status->setGeometry(
        statusLeft, snap(y),
        std::clamp(int(std::ceil(statusWidth * shrink)), 0, std::max(0, int(w) - statusLeft)),
        snap(lineHeight));
}

} // namespace

BendometerPanel::BendometerPanel(BendometerPanelInput input, BendometerPanelActions actions,
                                 QWidget* parent)
    : QWidget(parent)
    , m_input(std::move(input))
    , m_actions(std::move(actions))
    , m_note(new FittedLabel(QStringLiteral("detected-note"), this))
    , m_percent(new FittedLabel(QStringLiteral("pitch-deviation"), this))
    , m_status(new FittedLabel(QStringLiteral("pitch-status"), this))
    , m_scale(new AccuracyScale(this))
    , m_scaleMinus(new FittedLabel(QStringLiteral("accuracy-scale-minus"), this))
    , m_scaleZero(new FittedLabel(QStringLiteral("accuracy-scale-zero"), this))
    , m_scalePlus(new FittedLabel(QStringLiteral("accuracy-scale-plus"), this))
    , m_detail(new FittedLabel(QStringLiteral("pitch-detail"), this))
    , m_a4Button(new PanelButton(QStringLiteral("edit-bendometer-a4"), QString(), this))
    , m_calibrateButton(new PanelButton(QStringLiteral("calibrate-bendometer"), QString(), this))
    , m_error(new QLabel(this)) {
    setObjectName(QStringLiteral("bendometer-panel"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_note->setTextAlignment(Qt::AlignCenter);
    m_scaleZero->setTextAlignment(Qt::AlignCenter);
    m_scalePlus->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_scaleMinus->setText(QStringLiteral("\u221250"));
    m_scaleZero->setText(QStringLiteral("0"));
    const QColor text = QColor::fromRgba(palette::text);
    for (FittedLabel* label : {m_scaleMinus, m_scaleZero, m_scalePlus, m_detail}) {
        label->setTextColor(text);
    }

    m_a4Button->setIcon(editIcon());
    m_a4Button->setIconSize(QSize(editIconSize, editIconSize));
    // A text button: the theme's outline is hidden, the ink text stays.
    m_a4Button->setStyleSheet(
        QStringLiteral("QPushButton { border-color: transparent; background: transparent; }"));
    connect(m_a4Button, &QPushButton::clicked, this, [this] {
        if (m_actions.editA4) {
            m_actions.editA4();
        }
    });
    connect(m_calibrateButton, &QPushButton::clicked, this, [this] {
        if (m_actions.calibrate) {
            m_actions.calibrate();
        }
    });

    m_error->setObjectName(QStringLiteral("microphone-error"));
    m_error->setWordWrap(true);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, QColor::fromRgba(palette::brickRed));
    m_error->setPalette(errorPalette);

    refresh();
}

BendometerPanel::~BendometerPanel() = default;

void BendometerPanel::setInput(BendometerPanelInput input) {
    if (input == m_input) {
        return;
    }
    // The error line and the button row (which wraps by its texts) set the height.
    const bool heightMayChange =
        input.error != m_input.error || input.textScale != m_input.textScale ||
        input.locale != m_input.locale || input.a4Frequency != m_input.a4Frequency;
    m_input = std::move(input);
    if (!heightMayChange) {
        // A reading: only the indicator row's texts, colours and needle change.
        showReading();
        const double s = m_input.clampedTextScale();
        placeDeviationLine(m_percent, m_status, indicatorRow(std::max(width(), 0), s), s,
                           std::max(width(), 0));
        return;
    }
    refresh();
    updateGeometry();
}

void BendometerPanel::applyFonts() {
    const double s = m_input.clampedTextScale();
    if (s == m_fontScale) {
        return;
    }
    m_fontScale = s;
    m_note->setTextFont(panelFont(40 * s, QFont::DemiBold, QStringLiteral("Oswald")));
    m_percent->setTextFont(panelFont(22 * s, QFont::Bold));
    m_status->setTextFont(panelFont(16 * s, QFont::DemiBold));
    for (FittedLabel* label : {m_scaleMinus, m_scaleZero, m_scalePlus}) {
        label->setTextFont(panelFont(12 * s, QFont::Normal));
    }
    m_detail->setTextFont(panelFont(12 * s, QFont::Normal));
    const QFont buttonFont = panelFont(14 * s, QFont::Medium);
    m_a4Button->setFont(buttonFont);
    m_calibrateButton->setFont(buttonFont);
    m_error->setFont(panelFont(13 * s, QFont::Normal));
}

void BendometerPanel::showReading() {
    const QLocale& locale = m_input.locale;
    const std::optional<double> cents = m_input.cents();
    const QColor color = pitchAccuracyColor(cents);
    m_note->setText(m_input.reading && !m_input.noteName.isEmpty() ? m_input.noteName
                                                                   : QStringLiteral("—"));
    m_note->setTextColor(color);
    m_percent->setText(formatPercent(m_input.percent()));
    m_percent->setTextColor(color);
    m_status->setText(
        pitchStatusWord(locale, cents, m_input.referencePlaying, m_input.noteOnDiagram));
    m_status->setTextColor(color);
    m_scale->setReading(cents, color);
    m_detail->setText(formatDetail(
        locale,
        m_input.reading ? std::optional<double>(m_input.reading->frequency()) : std::nullopt,
        cents));
}

void BendometerPanel::refresh() {
    applyFonts();
    const QLocale& locale = m_input.locale;
    showReading();
    setDescription(m_note, reedwise::uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Note")));
    setDescription(m_percent, reedwise::uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Deviation")));
    setDescription(m_status, reedwise::uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Accuracy")));
    setName(m_scale, reedwise::uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Accuracy scale")));
    m_scalePlus->setText(reedwise::uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "+50 ct")));

    m_a4Button->setText(a4ButtonLabel(locale, m_input.a4Frequency));
    m_calibrateButton->setText(
        reedwise::uiText(locale, QT_TRANSLATE_NOOP("Reedwise", "Calibration")));
    const QString error =
        m_input.error.isEmpty() ? QString() : reedwise::uiText(locale, m_input.error);
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    arrange(width(), true);
}

int BendometerPanel::arrange(int width, bool apply) const {
    const double s = m_input.clampedTextScale();
    const double w = std::max(width, 0);

    const IndicatorRow row = indicatorRow(w, s);
    const double rowHeight = row.height;
    const double rightLeft = row.rightLeft;
    const double rightWidth = row.rightWidth;
    double y = row.columnTop;

    // Buttons: spread to both ends, stacked when they do not fit side by side.
    const QSize a4Size = m_a4Button->sizeHint();
    const QSize calibrateSize = m_calibrateButton->sizeHint();
    const bool wrap = a4Size.width() + calibrateSize.width() + rowGap > w;
    const double buttonsTop = rowHeight;
    const double buttonsHeight = wrap ? a4Size.height() + 4 + calibrateSize.height()
                                      : std::max(a4Size.height(), calibrateSize.height());
    double height = buttonsTop + buttonsHeight;
    const bool error = !m_error->text().isEmpty();
    const int errorHeight = error ? m_error->heightForWidth(int(w)) : 0;
    if (error) {
        height += errorGap + errorHeight;
    }
    if (!apply) {
        return snap(height);
    }

    m_note->setGeometry(0, 0, snap(row.leftWidth), snap(rowHeight));

    const double lineHeight = deviationHeight * s;
    placeDeviationLine(m_percent, m_status, row, s, w);
    y += lineHeight;
    m_scale->setGeometry(snap(rightLeft), snap(y), snap(rightWidth), AccuracyScale::scaleHeight);
    y += AccuracyScale::scaleHeight;
    const double third = rightWidth / 3;
    const double labelHeight = scaleLabelHeight * s;
    m_scaleMinus->setGeometry(snap(rightLeft), snap(y), snap(third), snap(labelHeight));
    m_scaleZero->setGeometry(snap(rightLeft + third), snap(y), snap(third), snap(labelHeight));
    m_scalePlus->setGeometry(snap(rightLeft + 2 * third), snap(y), snap(third), snap(labelHeight));
    y += labelHeight;
    m_detail->setGeometry(snap(rightLeft), snap(y), snap(rightWidth), snap(detailHeight * s));

    if (wrap) {
        m_a4Button->setGeometry(0, snap(buttonsTop), std::min(a4Size.width(), int(w)),
                                a4Size.height());
        m_calibrateButton->setGeometry(0, snap(buttonsTop) + a4Size.height() + 4,
                                       std::min(calibrateSize.width(), int(w)),
                                       calibrateSize.height());
    } else {
        m_a4Button->setGeometry(0, snap(buttonsTop + (buttonsHeight - a4Size.height()) / 2),
                                a4Size.width(), a4Size.height());
        m_calibrateButton->setGeometry(
            snap(w - calibrateSize.width()),
            snap(buttonsTop + (buttonsHeight - calibrateSize.height()) / 2), calibrateSize.width(),
            calibrateSize.height());
    }
    if (error) {
        m_error->setGeometry(0, snap(buttonsTop + buttonsHeight + errorGap), int(w), errorHeight);
    }
    return snap(height);
}

int BendometerPanel::heightForWidth(int width) const {
    return arrange(width, false);
}

QSize BendometerPanel::sizeHint() const {
    const int w = std::max(width(), 320);
    return {w, heightForWidth(w)};
}

QSize BendometerPanel::minimumSizeHint() const {
    return {0, heightForWidth(std::max(width(), 1))};
}

void BendometerPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width(), true);
}

void BendometerPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        updateGeometry();
        arrange(width(), true);
    }
}

} // namespace reedwise
