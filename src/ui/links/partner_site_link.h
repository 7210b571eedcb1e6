#pragma once

#include <QWidget>

namespace reedwise {

class LinkButton;
class ReedwiseScreenState;

// The footer's row with the partner site's name as a link, centred, shrunk to fit a narrow
// window; pressing it opens the partner site through the controller.
class PartnerSiteLink : public QWidget {
    Q_OBJECT
public:
    explicit PartnerSiteLink(ReedwiseScreenState& state, QWidget* parent = nullptr);

    LinkButton* link() const { return m_link; }

private:
    void refresh();

    ReedwiseScreenState& m_state;
    LinkButton* m_link;
    double m_textScale = 0;
};

} // namespace reedwise
