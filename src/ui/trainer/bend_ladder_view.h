#pragma once

#include "trainer/bend_ladder.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace reedwise {

// The bend ladder of the target's hole: a vertical strip of its notes, lowest at the bottom,
// the target step outlined, the steps reached in this attempt lit, and a dot at the heard
// pitch, moving between the steps by its cents.
class BendLadderView : public QWidget {
    Q_OBJECT
public:
    struct Input {
        QStringList names;              // one per step, lowest first
        std::optional<int> target;      // the target's step
        QList<bool> reached;            // one per step
        std::optional<double> position; // the heard pitch, in steps; none without pitch

        bool operator==(const Input&) const = default;
    };

    static constexpr int stripWidth = 96;
    static constexpr int stepHeight = 30;

    explicit BendLadderView(QWidget* parent = nullptr);

    void setInput(Input input);
    const Input& input() const { return m_input; }
    // The centre of a position on the ladder, in the view's coordinates.
    QPointF pointAt(double position) const;

    // Paints the ladder into rect (the view and the saved picture share it).
    static void paint(QPainter& painter, const QRectF& rect, const Input& input);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Input m_input;
};

} // namespace reedwise
