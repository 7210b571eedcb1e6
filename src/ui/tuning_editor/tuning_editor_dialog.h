#pragma once

#include "music/theory.h"
#include "settings/app_settings.h"

#include <QDialog>
#include <QList>
#include <QLocale>
#include <QString>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace reedwise {

class DiagramPanel;
class NoteSpinBox;

// Edits a tuning of the user's own: its name, a line per hole with the blow and draw reeds
// (typed as "F#5" or stepped with the arrows) and a valve box per reed, holes added or
// removed, a live diagram beside it. "Slider reeds" shows a slider blow and draw reed per hole;
// without it the tuning has none (the slider then raises each reed a semitone). Save writes the
// file in the tunings folder, Save as a new one, Delete removes it. A built-in tuning is never
// changed: it is the start of a copy.
class TuningEditorDialog : public QDialog {
    Q_OBJECT
public:
    // file: the tuning's file in folder; empty for a new tuning (a copy or a fresh one).
    TuningEditorDialog(const HarpTuning& start, const QString& file, const QString& folder,
                       const AppSettings& settings, const QLocale& locale,
                       QWidget* parent = nullptr);
    ~TuningEditorDialog() override;

    // The tuning as the dialog shows it now.
    HarpTuning tuning() const;
    int holes() const { return int(m_rows.size()); }
    // After a save, the id saved; empty otherwise.
    const QString& savedId() const { return m_savedId; }
    bool deleted() const { return m_deleted; }

    QLineEdit* nameField() const { return m_name; }
    NoteSpinBox* reed(int hole, bool draw) const;
    QCheckBox* valve(int hole, bool draw) const;
    QCheckBox* sliderBox() const { return m_sliderBox; }
    // The reed sounding with the slider pressed; shown while sliderBox is on.
    NoteSpinBox* sliderReed(int hole, bool draw) const;
    DiagramPanel* preview() const { return m_preview; }
    QLabel* status() const { return m_status; }

    // The buttons' work, also for tests. Each answers whether it did it.
    bool save();
    bool saveAs();
    bool remove();
    void halfValveAll();
    void valveAll(bool on);
    void addHole();
    void removeHole();

private:
    struct Row {
        QLabel* label;
        NoteSpinBox* blow;
        NoteSpinBox* draw;
        QCheckBox* blowValve;
        QCheckBox* drawValve;
        NoteSpinBox* sliderBlow;
        NoteSpinBox* sliderDraw;
    };
    QString text(const char* source) const;
    void appendRow(Pitch blow, Pitch draw, bool blowValve, bool drawValve, Pitch sliderBlow,
                   Pitch sliderDraw);
    void showSliderReeds(bool on);
    void refreshPreview();
    // A free id from the name: lower-case letters and digits joined by hyphens.
    QString freshId() const;
    bool writeTo(const QString& id, const QString& file);

    QLocale m_locale;
    QString m_folder;
    QString m_file;
    QString m_id;
    QMap<QString, QString> m_names;
    // Whether the slider reeds hold values of their own (from the file or the user), which
    // switching them on again keeps; otherwise they start a semitone above the reeds.
    bool m_sliderKept = false;
    AppSettings m_settings;
    QString m_savedId;
    bool m_deleted = false;

    QLineEdit* m_name = nullptr;
    QGridLayout* m_grid = nullptr;
    QCheckBox* m_sliderBox = nullptr;
    QList<QLabel*> m_sliderHeaders;
    QList<Row> m_rows;
    DiagramPanel* m_preview = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_removeHole = nullptr;
    QPushButton* m_addHole = nullptr;
};

} // namespace reedwise
