#pragma once

#include <QLabel>
#include <QTimer>

#include <chrono>

namespace reedwise {

// The short message at the bottom of the window. A new message replaces the one shown; each
// disappears by itself after displayTime.
class TransientMessage : public QLabel {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds displayTime{4000};

    explicit TransientMessage(QWidget* parent);

    void showMessage(const QString& message);
    // Keeps the message at the bottom of its parent, centred, inside a margin.
    void reposition();

private:
    QTimer m_hideTimer;
};

} // namespace reedwise
