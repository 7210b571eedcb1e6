#pragma once

#include "presentation/palette.h"
#include "ui/theme/poster_theme.h"

#include <QColor>
#include <QMargins>
#include <QWidget>

namespace reedwise {

// A full-width band of one colour. Inside its margins the content is centred and as wide as
// the band allows, but never wider than maxContentWidth.
class Surface : public QWidget {
    Q_OBJECT
public:
    Surface(const QString& key, QWidget* content, const QMargins& margins,
            QColor backgroundColor = QColor::fromRgba(palette::white), QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    QColor backgroundColor() const { return m_backgroundColor; }
    // Replaces the content; the previous one is deleted.
    void setContent(QWidget* content);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class BandLayout;

    BandLayout* m_layout;
    QWidget* m_content = nullptr;
    QColor m_backgroundColor;
};

} // namespace reedwise
