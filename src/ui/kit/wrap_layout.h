#pragma once

#include <QLayout>
#include <QList>

namespace reedwise {

// Lays its items out in a row at their preferred sizes and starts a new line where the row
// is full; spacing between items and between lines is given.
class WrapLayout : public QLayout {
public:
    WrapLayout(int itemSpacing, int lineSpacing, QWidget* parent = nullptr);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_itemSpacing;
    int m_lineSpacing;
};

} // namespace reedwise
