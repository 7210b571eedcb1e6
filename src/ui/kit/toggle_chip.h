#pragma once

#include "ui/kit/focus_ring_button.h"

#include <functional>

namespace reedwise {

// An on/off chip: the basic rounded shape with a hairline border, filled when selected,
// holding a text or a painted symbol, with or without a check mark before it. Every way of
// using it (pointer, Space, Enter, the accessible press or toggle) goes through activate():
// the chip flips and emits toggledByUser once. setSelected() changes the look only.
class ToggleChip : public FocusRingButton {
    Q_OBJECT
public:
    // Paints the chip's symbol centred in the given rectangle.
    using SymbolPainter = std::function<void(QPainter&, const QRectF&)>;

    static constexpr qreal cornerRadius = 3.0;

    explicit ToggleChip(const QString& key, QWidget* parent = nullptr);

    bool selected() const { return isChecked(); }
    // Sets the state without telling anyone: the owner's rebuild.
    void setSelected(bool selected);

    // A text label (QAbstractButton::setText) or a symbol; the symbol wins when set.
    void setSymbol(SymbolPainter painter, QSizeF size);
    void setShowsCheckmark(bool shows);
    bool showsCheckmark() const { return m_showsCheckmark; }
    // Without padding the label fills the chip (centred), with no space added around it.
    void setPadded(bool padded);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // The one path of a user's toggle.
    void activate();

signals:
    void toggledByUser(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    QSizeF contentSize() const;

    SymbolPainter m_symbol;
    QSizeF m_symbolSize;
    bool m_showsCheckmark = true;
    bool m_padded = true;
};

} // namespace reedwise
