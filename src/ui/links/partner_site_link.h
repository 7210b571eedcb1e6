#pragma once

#include <QWidget>

#include <functional>

namespace reedwise {

class LinkButton;
class ReedwiseScreenState;

// The footer's row with the partner site's name as a link, centred, shrunk to fit a narrow
// window. Passive: it shows the text scale it is given and runs onOpen when pressed.
class PartnerSiteLink : public QWidget {
    Q_OBJECT
public:
    // Follows the controller's text scale; pressing opens the partner site through it.
    explicit PartnerSiteLink(ReedwiseScreenState& state, QWidget* parent = nullptr);
    PartnerSiteLink(double textScale, std::function<void()> onOpen, QWidget* parent = nullptr);

    void setTextScale(double textScale);
    LinkButton* link() const { return m_link; }

private:
    LinkButton* m_link;
    std::function<void()> m_onOpen;
    double m_textScale = 0;
};

} // namespace reedwise
