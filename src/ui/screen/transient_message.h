#pragma once

#include <QLabel>
#include <QTimer>

#include <chrono>

namespace reedwise {

// The short message at the bottom of the window. A new message replaces the one shown; each
// disappears by itself after the display time (the usual 4 s).
class TransientMessage : public QLabel {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDisplayTime{4000};

    explicit TransientMessage(QWidget* parent);

    void showMessage(const QString& message);
    std::chrono::milliseconds displayTime() const { return m_hideTimer.intervalAsDuration(); }
    // For tests: a shorter display time.
    void setDisplayTime(std::chrono::milliseconds time) { m_hideTimer.setInterval(time); }
    // Keeps the message at the bottom of its parent, centred, inside a margin.
    void reposition();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_hideTimer;
};

} // namespace reedwise
