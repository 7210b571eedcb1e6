#pragma once

#include "settings/setup_file.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace reedwise {

class ReedwiseScreenState;

// Share the selection as a setup file (Ctrl+Shift+S) and open one (Ctrl+O): the actions go on
// the window and on the diagram's context menu; their texts follow the interface language.
// Opening asks whether to apply the setup, then keeps the tuning it carries in the tunings
// folder and makes the setup the selection.
class SetupActions : public QObject {
    Q_OBJECT
public:
    // Asks for a file; answers its path, empty when cancelled.
    using FileChooser = std::function<QString(QWidget* parent, const QString& title,
                                              const QString& suggested, const QString& filter)>;
    // Asks whether to apply; true for yes.
    using Confirm =
        std::function<bool(QWidget* parent, const QString& title, const QString& question)>;

    SetupActions(QWidget* host, ReedwiseScreenState& state);

    QAction* shareAction() const { return m_share; }
    QAction* openAction() const { return m_open; }
    QList<QAction*> actions() const { return {m_share, m_open}; }

    void refreshTexts();

    // The standard dialogs; tests put their own in.
    void setSaveChooser(FileChooser chooser) { m_chooseSave = std::move(chooser); }
    void setOpenChooser(FileChooser chooser) { m_chooseOpen = std::move(chooser); }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // Writes the selection to path (".reedwise.json" added when it has no such ending).
    bool shareTo(QString path);
    // Reads path, asks, and applies. Answers whether the setup was applied.
    bool openFrom(const QString& path);

private:
    void share();
    void open();
    QString text(const char* source) const;
    // The question naming what the setup holds.
    QString question(const QString& file, const AppSettings& setup) const;
    // Keeps tuning as a file of the tunings folder; false when it cannot be written.
    bool keepTuning(const HarpTuning& tuning);

    QPointer<QWidget> m_host;
    ReedwiseScreenState& m_state;
    FileChooser m_chooseSave;
    FileChooser m_chooseOpen;
    Confirm m_confirm;
    QAction* m_share;
    QAction* m_open;
};

} // namespace reedwise
