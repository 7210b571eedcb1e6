#pragma once

#include <QObject>

class QWidget;

namespace reedwise {

// The user's text factor, 1.0 to 3.0 in steps of 0.25, on top of the platform's text size:
// Ctrl++ (or Ctrl+=) and Ctrl+- change it, Ctrl+0 resets it. It is applied as the
// application font, whose size over the platform font's is the text scale every size rule
// reads, and remembered under "textZoom" beside the window size.
class TextZoom : public QObject {
    Q_OBJECT
public:
    static constexpr const char* settingsKey = "textZoom";
    static constexpr double minimum = 1.0;
    static constexpr double maximum = 3.0;
    static constexpr double step = 0.25;

    // Reads the remembered factor, applies it and installs the shortcuts on window.
    explicit TextZoom(QWidget* window);

    double factor() const { return m_factor; }
    // Clamped to the range and rounded to a step; applied and remembered when it changes.
    void setFactor(double factor);
    void zoomIn() { setFactor(m_factor + step); }
    void zoomOut() { setFactor(m_factor - step); }
    void reset() { setFactor(minimum); }

    // A stored value that is not a number in range counts as 1.0.
    static double parse(const QVariant& stored);

signals:
    void factorChanged(double factor);

private:
    void apply();

    double m_factor = minimum;
};

} // namespace reedwise
