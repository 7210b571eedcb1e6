#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QToolButton;

namespace reedwise {

class ReedwiseScreenState;

// The bar at the top of the screen: the title, the back arrow while the Bendometer is open,
// and the Bendometer, sound and settings buttons. Passive: update() reads the controller.
class AppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int ruleWidth = 4;

    explicit AppBar(ReedwiseScreenState& state, QWidget* parent = nullptr);

    // Reads the controller's fields into the title and buttons.
    void refresh();

    QToolButton* backButton() const { return m_back; }
    QToolButton* bendometerButton() const { return m_bendometer; }
    QToolButton* soundButton() const { return m_sound; }
    QToolButton* settingsButton() const { return m_settings; }
    QLabel* title() const { return m_title; }

signals:
    void settingsRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* iconButton(const char* key);
    // The one path of every way of working the sound toggle (mouse, keys, accessibility).
    void soundToggled(bool soundOn);

    // What the bar shows was drawn from.
    struct Shown {
        double textScale;
        bool bendometerOpen;
        bool loading;
        bool muted;
        QString locale;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> m_shown;

    ReedwiseScreenState& m_state;
    QToolButton* m_back;
    QLabel* m_title;
    QToolButton* m_bendometer;
    QToolButton* m_sound;
    QToolButton* m_settings;
};

} // namespace reedwise
