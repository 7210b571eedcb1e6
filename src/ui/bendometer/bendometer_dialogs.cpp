#include "ui/bendometer/bendometer_dialogs.h"

#include "bendometer/bendometer.h"
#include "l10n/app_strings.h"
#include "presentation/palette.h"
#include "ui/bendometer/bendometer_format.h"
#include "ui/bendometer/dialog_end.h"
#include "ui/bendometer/panel_button.h"
#include "ui/theme/poster_theme.h"
#include "ui/theme/text_scale.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace reedwise {

namespace {

QLabel* dialogTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("dialog-title"));
    title->setFont(posterTheme().titleLarge(systemTextScale()));
    title->setWordWrap(true);
    return title;
}

// The widest a dialog's text may make it: its screen's width, less a margin.
int widestLine(const QWidget* dialog) {
    const QWidget* anchor = dialog->parentWidget() ? dialog->parentWidget() : dialog;
    const QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    return screen ? std::max(200, screen->availableGeometry().width() - 64) : 600;
}

// A wrapped label asks for only part of its line; this one asks for all of it up to the
// widest line, so that a short title or message keeps to one line.
void fitToOneLine(QLabel* label, int widest) {
    const int line = label->fontMetrics().horizontalAdvance(label->text()) + 2;
    label->setMinimumWidth(std::min(line, widest));
}

QLabel* errorLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(palette::brickRed));
    label->setPalette(pal);
    return label;
}

// After a change of the text size: the title in its scaled font, each line fitted again.
void refitTexts(std::initializer_list<QLabel*> labels, QWidget* dialog) {
    auto it = labels.begin();
    (*it)->setFont(posterTheme().titleLarge(systemTextScale()));
    for (QLabel* label : labels) {
        fitToOneLine(label, widestLine(dialog));
    }
}

QHBoxLayout* actionRow() {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->setSpacing(8);
    return row;
}

} // namespace

A4EditorDialog::A4EditorDialog(QWidget* parent, const QLocale& context, double current)
    : QDialog(parent)
    , m_locale(context)
    , m_field(new QLineEdit)
    , m_message(errorLabel(nullptr))
    , m_cancel(new PanelButton(QStringLiteral("bendometer-a4-cancel"),
                               reedwise::uiText(context, QT_TRANSLATE_NOOP("Reedwise", "Cancel"))))
    , m_save(new PanelButton(QStringLiteral("bendometer-a4-save"),
                             reedwise::uiText(context, QT_TRANSLATE_NOOP("Reedwise", "Save"))))
    , m_candidate(current) {
    setObjectName(QStringLiteral("bendometer-a4-editor"));
    const QString title =
        reedwise::uiText(context, QT_TRANSLATE_NOOP("Reedwise", "A4 reference frequency"));
    setWindowTitle(title);
    setModal(true);

    // Sized to its content at every text size, the refusal's message included: it never
    // scrolls.
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    m_title = dialogTitle(title, this);
    column->addWidget(m_title);
    const QString fieldLabel =
        reedwise::uiText(context, QT_TRANSLATE_NOOP("Reedwise", "Frequency, Hz"));
    auto* label = new QLabel(fieldLabel, this);
    QFont labelFont = label->font();
    labelFont.setWeight(QFont::DemiBold);
    label->setFont(labelFont);
    label->setBuddy(m_field);
    column->addWidget(label);
    m_field->setObjectName(QStringLiteral("bendometer-a4-input"));
    m_field->setAccessibleName(fieldLabel);
    m_field->setText(formatFrequency(context, current));
    column->addWidget(m_field);
    m_message->setObjectName(QStringLiteral("bendometer-a4-message"));
    m_message->hide();
    column->addWidget(m_message);

    m_save->setProperty("filled", true);
    auto* actions = actionRow();
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    column->addLayout(actions);
    fitToOneLine(m_title, widestLine(this));

    // The candidate starts as the current value itself, not its rounded text; from the first
    // edit on it follows the text (also text set through the accessibility bus).
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_candidate = parseA4Candidate(text); });
    connect(m_field, &QLineEdit::returnPressed, this, &A4EditorDialog::save);
    connect(m_save, &QPushButton::clicked, this, &A4EditorDialog::save);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_field->setFocus();
    m_field->selectAll();
}

void A4EditorDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_title) {
        refitTexts({m_title, m_message}, this);
    }
}

void A4EditorDialog::save() {
    if (!isValidA4Candidate(m_candidate)) {
        const QString message = reedwise::uiText(m_locale, rangeMessage);
        m_message->setText(message);
        fitToOneLine(m_message, widestLine(this));
        m_message->show();
        m_field->setAccessibleDescription(message);
        return;
    }
    m_value = m_candidate;
    accept();
}

CalibrationDialog::CalibrationDialog(QWidget* parent, const QLocale& context, Bendometer& meter)
    : QDialog(parent)
    , m_locale(context)
    , m_meter(&meter)
    , m_text(new QLabel)
    , m_cancel(
          new PanelButton(QStringLiteral("calibration-cancel"),
                          reedwise::uiText(context, QT_TRANSLATE_NOOP("Reedwise", "Cancel")))) {
    setObjectName(QStringLiteral("bendometer-calibration"));
    const QString title = reedwise::uiText(context, QT_TRANSLATE_NOOP("Reedwise", "Calibration"));
    setWindowTitle(title);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    m_title = dialogTitle(title, this);
    column->addWidget(m_title);
    fitToOneLine(m_title, widestLine(this));
    m_text->setObjectName(QStringLiteral("calibration-text"));
    m_text->setWordWrap(true);
    column->addWidget(m_text);
    auto* actions = actionRow();
    actions->addWidget(m_cancel);
    column->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(&meter, &Bendometer::changed, this, &CalibrationDialog::refreshText);
    // A meter that goes away takes the calibration with it.
    connect(&meter, &QObject::destroyed, this, [this] { reject(); });
    connect(&m_watcher, &QFutureWatcher<std::optional<double>>::finished, this,
            &CalibrationDialog::measured);
    refreshText();
}

CalibrationDialog::~CalibrationDialog() {
    endCalibration();
}

void CalibrationDialog::startMeasuring() {
    if (m_meter && !m_meter->disposed() && !m_watcher.future().isValid()) {
        m_watcher.setFuture(m_meter->measureA4FromC());
    }
}

void CalibrationDialog::refreshText() {
    const QString error = m_meter ? m_meter->error() : QString();
    m_text->setText(error.isEmpty() ? reedwise::uiText(m_locale, instruction)
                                    : reedwise::uiText(m_locale, error));
    fitToOneLine(m_text, widestLine(this));
}

void CalibrationDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_title) {
        refitTexts({m_title, m_text}, this);
    }
}

void CalibrationDialog::measured() {
    const QFuture<std::optional<double>> future = m_watcher.future();
    const std::optional<double> value =
        future.resultCount() > 0 ? future.result() : std::optional<double>();
    if (!value) {
        // A cancelled calibration closes nothing, unless its meter was disposed.
        if (!m_meter || m_meter->disposed()) {
            reject();
        }
        return;
    }
    if (isVisible() && QApplication::activeModalWidget() == this) {
        m_value = value;
        accept();
    }
}

void CalibrationDialog::done(int result) {
    endCalibration();
    QDialog::done(result);
}

void CalibrationDialog::endCalibration() {
    if (m_ended) {
        return;
    }
    m_ended = true;
    if (m_meter && !m_meter->disposed()) {
        m_meter->cancelCalibration();
    }
}

namespace {

// Shows the dialog window-modal, lets `shown` act on it, and completes with its value once it
// has closed.
template <typename Dialog, typename Shown>
QCoro::Task<std::optional<double>> runModal(Dialog* made, Shown shown) {
    QPointer<Dialog> dialog = made;
    DialogEnd end(dialog);
    dialog->open();
    shown(*dialog);
    // No result code: the dialog is being destroyed and must not be touched.
    if (!co_await end) {
        co_return std::nullopt;
    }
    const std::optional<double> value = dialog->value();
    dialog->deleteLater();
    co_return value;
}

} // namespace

QCoro::Task<std::optional<double>> showBendometerA4Editor(QWidget* parent, QLocale context,
                                                          double current) {
    return runModal(new A4EditorDialog(parent, context, current), [](A4EditorDialog&) {});
}

QCoro::Task<std::optional<double>> showBendometerCalibration(QWidget* parent, QLocale context,
                                                             Bendometer& meter) {
    return runModal(new CalibrationDialog(parent, context, meter),
                    [](CalibrationDialog& dialog) { dialog.startMeasuring(); });
}

} // namespace reedwise
