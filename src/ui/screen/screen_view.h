#pragma once

#include <QPointer>
#include <QWidget>

namespace reedwise {

// The screen's whole view: the app bar over the body. While a modal sheet covers it, screen
// readers see only the sheet, as mouse and keyboard reach only the sheet.
class ScreenView : public QWidget {
    Q_OBJECT
public:
    explicit ScreenView(QWidget* parent = nullptr);

    // The child that covers the rest; null for none. Cleared by itself when the child goes.
    void setShield(QWidget* shield);
    QWidget* shield() const;

private:
    QPointer<QWidget> m_shield;
};

} // namespace reedwise
