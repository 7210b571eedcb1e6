#include "ui/tuning_editor/tuning_editor_dialog.h"

#include "l10n/app_strings.h"
#include "l10n/music_texts.h"
#include "music/tuning_file.h"
#include "presentation/diagram_input.h"
#include "ui/diagram/diagram_panel.h"
#include "ui/tuning_editor/note_spin_box.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace reedwise {

namespace {

constexpr int previewWidth = 480;

QPushButton* button(const QString& key, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(key);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TuningEditorDialog::TuningEditorDialog(const HarpTuning& start, const QString& file,
                                       const QString& folder, const AppSettings& settings,
                                       const QLocale& locale, QWidget* parent)
    : QDialog(parent)
    , m_locale(locale)
    , m_folder(folder)
    , m_file(file)
    , m_id(file.isEmpty() ? QString() : start.id())
    , m_names(start.names())
    , m_sliderKept(start.sliderReeds().has_value())
    , m_settings(settings) {
    setObjectName(QStringLiteral("tuning-editor"));
    setWindowTitle(text(file.isEmpty() ? QT_TRANSLATE_NOOP("Reedwise", "New tuning")
                                       : QT_TRANSLATE_NOOP("Reedwise", "Edit tuning")));
    auto* columns = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    columns->addLayout(left, 1);

    auto* nameLabel = new QLabel(text(QT_TRANSLATE_NOOP("Reedwise", "Name")), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("tuning-name"));
    m_name->setAccessibleName(nameLabel->text());
    nameLabel->setBuddy(m_name);
    m_name->setText(
        file.isEmpty() && start.names().isEmpty()
            ? text(QT_TRANSLATE_NOOP("Reedwise", "%1 (my copy)")).arg(tuningName(start, locale))
            : tuningName(start, locale));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_name, 1);
    left->addLayout(nameRow);

    m_sliderBox = new QCheckBox(text(QT_TRANSLATE_NOOP("Reedwise", "Slider reeds")), this);
    m_sliderBox->setObjectName(QStringLiteral("tuning-slider-reeds"));
    m_sliderBox->setAccessibleName(m_sliderBox->text());
    m_sliderBox->setChecked(start.sliderReeds().has_value());
    left->addWidget(m_sliderBox);

    auto* gridHost = new QWidget;
    m_grid = new QGridLayout(gridHost);
    const char* headers[] = {
        QT_TRANSLATE_NOOP("Reedwise", "Hole"),       QT_TRANSLATE_NOOP("Reedwise", "Blow"),
        QT_TRANSLATE_NOOP("Reedwise", "Draw"),       QT_TRANSLATE_NOOP("Reedwise", "Blow valve"),
        QT_TRANSLATE_NOOP("Reedwise", "Draw valve"), QT_TRANSLATE_NOOP("Reedwise", "Slider blow"),
        QT_TRANSLATE_NOOP("Reedwise", "Slider draw")};
    for (int c = 0; c < 7; ++c) {
        auto* header = new QLabel(text(headers[c]), gridHost);
        m_grid->addWidget(header, 0, c);
        if (c >= 5) {
            m_sliderHeaders.append(header);
        }
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("tuning-holes"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(gridHost);
    left->addWidget(scroll, 1);
    const auto& valves = start.valves();
    const auto& slider = start.sliderReeds();
    for (int i = 0; i < start.holes(); ++i) {
        const Pitch blow = start.blowReeds()[i];
        const Pitch draw = start.drawReeds()[i];
        appendRow(blow, draw, valves && valves->blows[i], valves && valves->draws[i],
                  slider ? slider->blows[i] : Pitch(blow.midi() + 1),
                  slider ? slider->draws[i] : Pitch(draw.midi() + 1));
    }
    showSliderReeds(m_sliderBox->isChecked());

    auto* valveRow = new QHBoxLayout;
    auto* half = button(QStringLiteral("half-valve-all"), this);
    half->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Half-valve all")));
    auto* all = button(QStringLiteral("valve-all"), this);
    all->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Valve all")));
    auto* none = button(QStringLiteral("no-valves"), this);
    none->setText(text(QT_TRANSLATE_NOOP("Reedwise", "No valves")));
    m_addHole = button(QStringLiteral("add-hole"), this);
    m_addHole->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Add hole")));
    m_removeHole = button(QStringLiteral("remove-hole"), this);
    m_removeHole->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Remove hole")));
    for (QPushButton* b : {half, all, none, m_addHole, m_removeHole}) {
        valveRow->addWidget(b);
    }
    left->addLayout(valveRow);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("tuning-editor-status"));
    m_status->setWordWrap(true);
    left->addWidget(m_status);

    auto* actions = new QHBoxLayout;
    auto* save = button(QStringLiteral("save-tuning"), this);
    save->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Save")));
    auto* saveAs = button(QStringLiteral("save-tuning-as"), this);
    saveAs->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Save as new")));
    m_delete = button(QStringLiteral("delete-tuning"), this);
    m_delete->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Delete")));
    m_delete->setEnabled(!m_file.isEmpty());
    auto* close = button(QStringLiteral("close-tuning-editor"), this);
    close->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Close")));
    for (QPushButton* b : {save, saveAs, m_delete, close}) {
        actions->addWidget(b);
    }
    left->addLayout(actions);

    m_preview = new DiagramPanel(DiagramInput{}, {}, this);
    m_preview->setObjectName(QStringLiteral("tuning-preview"));
    m_preview->setMinimumWidth(previewWidth);
    columns->addWidget(m_preview, 1, Qt::AlignTop);

    connect(m_sliderBox, &QCheckBox::toggled, this, [this](bool on) {
        showSliderReeds(on);
        refreshPreview();
    });
    connect(half, &QPushButton::clicked, this, &TuningEditorDialog::halfValveAll);
    connect(all, &QPushButton::clicked, this, [this] { valveAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { valveAll(false); });
    connect(m_addHole, &QPushButton::clicked, this, &TuningEditorDialog::addHole);
    connect(m_removeHole, &QPushButton::clicked, this, &TuningEditorDialog::removeHole);
    connect(save, &QPushButton::clicked, this, &TuningEditorDialog::save);
    connect(saveAs, &QPushButton::clicked, this, &TuningEditorDialog::saveAs);
    connect(m_delete, &QPushButton::clicked, this, &TuningEditorDialog::remove);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    refreshPreview();
}

TuningEditorDialog::~TuningEditorDialog() = default;

QString TuningEditorDialog::text(const char* source) const {
    return uiText(m_locale, source);
}

void TuningEditorDialog::appendRow(Pitch blow, Pitch draw, bool blowValve, bool drawValve,
                                   Pitch sliderBlow, Pitch sliderDraw) {
    QWidget* host = m_grid->parentWidget();
    const int hole = int(m_rows.size()) + 1;
    Row row{new QLabel(QString::number(hole), host),
            new NoteSpinBox(host),
            new NoteSpinBox(host),
            new QCheckBox(host),
            new QCheckBox(host),
            new NoteSpinBox(host),
            new NoteSpinBox(host)};
    row.blow->setValue(blow.midi());
    row.draw->setValue(draw.midi());
    row.sliderBlow->setValue(sliderBlow.midi());
    row.sliderDraw->setValue(sliderDraw.midi());
    row.blowValve->setChecked(blowValve);
    row.drawValve->setChecked(drawValve);
    const QString h = QString::number(hole);
    row.blow->setAccessibleName(text(QT_TRANSLATE_NOOP("Reedwise", "Hole %1, blow reed")).arg(h));
    row.draw->setAccessibleName(text(QT_TRANSLATE_NOOP("Reedwise", "Hole %1, draw reed")).arg(h));
    row.blowValve->setAccessibleName(
        text(QT_TRANSLATE_NOOP("Reedwise", "Hole %1, blow reed valve")).arg(h));
    row.drawValve->setAccessibleName(
        text(QT_TRANSLATE_NOOP("Reedwise", "Hole %1, draw reed valve")).arg(h));
    row.sliderBlow->setAccessibleName(
        text(QT_TRANSLATE_NOOP("Reedwise", "Hole %1, slider blow reed")).arg(h));
    row.sliderDraw->setAccessibleName(
        text(QT_TRANSLATE_NOOP("Reedwise", "Hole %1, slider draw reed")).arg(h));
    const int line = hole;
    m_grid->addWidget(row.label, line, 0);
    m_grid->addWidget(row.blow, line, 1);
    m_grid->addWidget(row.draw, line, 2);
    m_grid->addWidget(row.blowValve, line, 3, Qt::AlignCenter);
    m_grid->addWidget(row.drawValve, line, 4, Qt::AlignCenter);
    m_grid->addWidget(row.sliderBlow, line, 5);
    m_grid->addWidget(row.sliderDraw, line, 6);
    // Children made after the grid's host was shown stay hidden until shown themselves.
    const bool slider = m_sliderBox->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{row.label, row.blow, row.draw, row.blowValve,
                                         row.drawValve, row.sliderBlow, row.sliderDraw}) {
        w->setVisible(slider || (w != row.sliderBlow && w != row.sliderDraw));
    }
    for (NoteSpinBox* spin : {row.blow, row.draw, row.sliderBlow, row.sliderDraw}) {
        connect(spin, &QSpinBox::valueChanged, this, &TuningEditorDialog::refreshPreview);
    }
    for (QCheckBox* box : {row.blowValve, row.drawValve}) {
        connect(box, &QCheckBox::toggled, this, &TuningEditorDialog::refreshPreview);
    }
    // Tab goes through the holes in order; a hole added later follows the last one.
    if (m_addHole) {
        QWidget::setTabOrder(m_rows.last().sliderDraw, row.blow);
        QWidget::setTabOrder(row.blow, row.draw);
        QWidget::setTabOrder(row.draw, row.blowValve);
        QWidget::setTabOrder(row.blowValve, row.drawValve);
        QWidget::setTabOrder(row.drawValve, row.sliderBlow);
        QWidget::setTabOrder(row.sliderBlow, row.sliderDraw);
    }
    m_rows.append(row);
}

NoteSpinBox* TuningEditorDialog::reed(int hole, bool draw) const {
    return draw ? m_rows[hole].draw : m_rows[hole].blow;
}

QCheckBox* TuningEditorDialog::valve(int hole, bool draw) const {
    return draw ? m_rows[hole].drawValve : m_rows[hole].blowValve;
}

NoteSpinBox* TuningEditorDialog::sliderReed(int hole, bool draw) const {
    return draw ? m_rows[hole].sliderDraw : m_rows[hole].sliderBlow;
}

void TuningEditorDialog::showSliderReeds(bool on) {
    if (on && !m_sliderKept) {
        // Fresh slider reeds start where the slider puts a tuning without them.
        for (const Row& row : std::as_const(m_rows)) {
            const QSignalBlocker blockBlow(row.sliderBlow);
            const QSignalBlocker blockDraw(row.sliderDraw);
            row.sliderBlow->setValue(row.blow->value() + 1);
            row.sliderDraw->setValue(row.draw->value() + 1);
        }
    }
    m_sliderKept = m_sliderKept || on;
    for (QLabel* header : std::as_const(m_sliderHeaders)) {
        header->setVisible(on);
    }
    for (const Row& row : std::as_const(m_rows)) {
        row.sliderBlow->setVisible(on);
        row.sliderDraw->setVisible(on);
    }
}

HarpTuning TuningEditorDialog::tuning() const {
    QList<Pitch> blows;
    QList<Pitch> draws;
    ReedValves valves;
    SliderReeds slider;
    for (const Row& row : m_rows) {
        blows.append(Pitch(row.blow->value()));
        draws.append(Pitch(row.draw->value()));
        valves.blows.append(row.blowValve->isChecked());
        valves.draws.append(row.drawValve->isChecked());
        slider.blows.append(Pitch(row.sliderBlow->value()));
        slider.draws.append(Pitch(row.sliderDraw->value()));
    }
    QMap<QString, QString> names = m_names;
    const QString name = m_name->text().trimmed().isEmpty() ? m_names.value(QStringLiteral("en"))
                                                            : m_name->text().trimmed();
    names.insert(appLanguageName(languageOf(m_locale)), name.left(100));
    return HarpTuning(m_id.isEmpty() ? QStringLiteral("new") : m_id,
                      names.value(QStringLiteral("en"), names.first()), blows, draws,
                      m_sliderBox->isChecked() ? std::optional(slider) : std::nullopt, valves,
                      names);
}

void TuningEditorDialog::refreshPreview() {
    DiagramInput in;
    in.takeSettings(m_settings);
    in.overbends = true;
    in.bends = true;
    const KeySelection keys = m_settings.keys();
    in.tones = scaleDefinitions().at(m_settings.scaleIndex()).tones(keys.melodyKey());
    // The slider rows show while the screen's slider switch is on, and while slider reeds are
    // being edited, so that each change is seen.
    in.slider = m_settings.slider() || m_sliderBox->isChecked();
    in.diagram.emplace(keys.harpKey(), m_settings.harpRegister(), in.slider, in.tones, tuning());
    in.usableHeight = 600;
    in.locale = m_locale;
    m_preview->setInput(std::move(in));
    m_removeHole->setEnabled(m_rows.size() > minTuningHoles);
    m_addHole->setEnabled(m_rows.size() < maxTuningHoles);
}

void TuningEditorDialog::halfValveAll() {
    // The valve over the higher reed's slot; a hole with equal reeds has none.
    for (const Row& row : std::as_const(m_rows)) {
        row.blowValve->setChecked(row.blow->value() > row.draw->value());
        row.drawValve->setChecked(row.draw->value() > row.blow->value());
    }
}

void TuningEditorDialog::valveAll(bool on) {
    for (const Row& row : std::as_const(m_rows)) {
        row.blowValve->setChecked(on);
        row.drawValve->setChecked(on);
    }
}

void TuningEditorDialog::addHole() {
    if (m_rows.size() >= maxTuningHoles) {
        return;
    }
    const Row& last = m_rows.last();
    appendRow(Pitch(last.blow->value()), Pitch(last.draw->value()), last.blowValve->isChecked(),
              last.drawValve->isChecked(), Pitch(last.sliderBlow->value()),
              Pitch(last.sliderDraw->value()));
    refreshPreview();
    m_rows.last().blow->setFocus(Qt::TabFocusReason);
}

void TuningEditorDialog::removeHole() {
    if (m_rows.size() <= minTuningHoles) {
        return;
    }
    const Row row = m_rows.takeLast();
    for (QWidget* w :
         std::initializer_list<QWidget*>{row.label, row.blow, row.draw, row.blowValve,
                                         row.drawValve, row.sliderBlow, row.sliderDraw}) {
        delete w;
    }
    refreshPreview();
}

QString TuningEditorDialog::freshId() const {
    QString base;
    for (const QChar c : m_name->text().toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            base += c;
        } else if (!base.isEmpty() && !base.endsWith(u'-')) {
            base += u'-';
        }
    }
    while (base.endsWith(u'-')) {
        base.chop(1);
    }
    base = base.left(48);
    if (base.isEmpty()) {
        base = QStringLiteral("my-tuning");
    }
    const QDir folder(m_folder);
    const auto taken = [&folder](const QString& id) {
        return std::any_of(harpTunings().begin(), harpTunings().end(),
                           [&id](const HarpTuning& t) { return t.id() == id; }) ||
               QFileInfo::exists(folder.filePath(id + QStringLiteral(".json")));
    };
    QString id = base;
    for (int n = 2; taken(id); ++n) {
        id = base + u'-' + QString::number(n);
    }
    return id;
}

bool TuningEditorDialog::writeTo(const QString& id, const QString& file) {
    const HarpTuning current = tuning();
    const HarpTuning toWrite(id, current.displayName(), current.blowReeds(), current.drawReeds(),
                             current.sliderReeds(), current.valves(), current.names());
    QSaveFile out(QDir(m_folder).filePath(file));
    QString error;
    if (!QDir().mkpath(m_folder) || !out.open(QIODevice::WriteOnly) ||
        out.write(tuningFileText(toWrite)) < 0 || !out.commit()) {
        m_status->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Could not save the tuning: %1."))
                              .arg(out.errorString()));
        m_status->setAccessibleName(m_status->text());
        return false;
    }
    m_id = id;
    m_file = file;
    m_savedId = id;
    m_delete->setEnabled(true);
    m_status->setText(text(QT_TRANSLATE_NOOP("Reedwise", "Saved as %1.")).arg(file));
    m_status->setAccessibleName(m_status->text());
    return true;
}

bool TuningEditorDialog::save() {
    if (m_file.isEmpty()) {
        return saveAs();
    }
    return writeTo(m_id, m_file);
}

bool TuningEditorDialog::saveAs() {
    const QString id = freshId();
    m_names.clear(); // a new tuning has only the name it was given
    return writeTo(id, id + QStringLiteral(".json"));
}

bool TuningEditorDialog::remove() {
    if (m_file.isEmpty() || !QFile::remove(QDir(m_folder).filePath(m_file))) {
        return false;
    }
    m_deleted = true;
    m_savedId.clear();
    accept();
    return true;
}

} // namespace reedwise
