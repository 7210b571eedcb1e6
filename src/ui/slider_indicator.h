#pragma once

#include "music/theory.h"

#include <QWidget>

namespace reedwise {

// The slider marker of one diagram line: pressed on the slider lines, released on the plain
// blow and draw lines.
class SliderIndicator : public QWidget {
    Q_OBJECT
public:
    SliderIndicator(const HarpRow& row, const QString& accessibleLabel, QWidget* parent = nullptr);

    bool pressed() const { return m_pressed; }
    static bool isPressedRow(const HarpRow& row);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_pressed;
};

} // namespace reedwise
