#pragma once

#include "ui/kit/focus_ring_button.h"

#include <QElapsedTimer>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace reedwise {

// One entry of a dropdown's menu.
struct DropdownItem {
    int value = 0;
    QString text;
    // Cut with an ellipsis to the menu's width; otherwise the menu grows to show it whole.
    bool singleLine = true;
    // A 1-high divider along the item's bottom edge, separating it from the next group.
    bool dividerBelow = false;

    bool operator==(const DropdownItem&) const = default;
};

// An entry after the items, below a divider, that runs a command ("Edit…") instead of
// choosing a value: it is never the selected item, and the keys that choose on the closed
// field and typing in the open menu pass it by.
struct DropdownCommand {
    QString key; // the menu action's object name
    QString text;
    std::function<void()> run;
};

// What a dropdown shows; rebuilt by its owner on every change.
struct DropdownModel {
    QList<DropdownItem> items;
    QString label;
    int value = 0;
    // Width of the opened menu; absent: as wide as the field.
    std::optional<int> menuWidth;
    // One text per item, in item order: the closed field shows the selected item's entry.
    std::optional<QStringList> selectedLabels;
};

// The item to move to when search has been typed: the next one from current on whose text
// starts with it (case aside), wrapping around; -1 for none. A fresh search, or one key typed
// repeatedly, starts after current.
int typeAheadIndex(const QStringList& texts, int current, const QString& search, bool fresh);

// A labelled field (outlined, the label floating on its top edge) holding a dense dropdown
// button. Pressing it (pointer, Space, Enter, F4, Alt+Down, or the accessible press) opens a
// menu of the items, inside the window; a choice calls onChanged, even for the item already
// selected; dismissing the menu calls nothing. As on a combo box, the arrows, Home, End and
// typing choose on the closed field, and typing moves through the open menu. It is announced
// by its label, with the selected text as its value. Commands follow the items in the menu;
// choosing one closes the menu first and runs it from the event loop, so that a dialog it
// opens does not run inside the menu's (or a screen reader's) call.
class LabelledDropdown : public FocusRingButton {
    Q_OBJECT
public:
    using Callback = std::function<void(int)>;

    // Space between the field's border and its content on every side.
    static constexpr int contentPadding = 10;

    LabelledDropdown(const QString& key, DropdownModel model, Callback onChanged,
                     QWidget* parent = nullptr);
    ~LabelledDropdown() override;

    // One item per text, in order: item i has value i and shows its text on one line.
    static QList<DropdownItem> items(const QStringList& labels);

    void setModel(DropdownModel model);
    const DropdownModel& model() const { return m_model; }
    // The commands after the items; they stay until replaced.
    void setCommands(QList<DropdownCommand> commands) { m_commands = std::move(commands); }
    const QList<DropdownCommand>& commands() const { return m_commands; }
    void setOnChanged(Callback onChanged) { m_onChanged = std::move(onChanged); }

    // The text the closed field shows: the selected item's selectedLabels entry, else its text.
    QString shownText() const;
    // Index of the selected item, or -1 when no item has the value.
    int selectedIndex() const;

    // Opens the menu below the field (it does not block).
    void openMenu();
    // The open menu, or null.
    QMenu* menu() const { return m_menu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRectF fieldRect() const;
    int labelHeight() const;
    void choose(int value);
    void runCommand(int index);
    QPoint menuPosition(QSize menuSize) const;
    // Adds a typed key to the search; false when the key types nothing. found: the item.
    bool typeAhead(const QKeyEvent& event, int current, int& found);

    DropdownModel m_model;
    QList<DropdownCommand> m_commands;
    Callback m_onChanged;
    QPointer<QMenu> m_menu;
    QList<QAction*> m_menuItems;
    QString m_search;
    QElapsedTimer m_typed;
};

} // namespace reedwise
