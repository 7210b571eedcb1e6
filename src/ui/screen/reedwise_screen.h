#pragma once

#include "presentation/palette.h"
#include "ui/controller/reedwise_screen_state.h"
#include "ui/kit/bottom_sheet.h"
#include "ui/screen/screen_view.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

class QStackedLayout;
class QVBoxLayout;

namespace reedwise {

class AppBar;
class ChartActions;
class SetupActions;
class TuningActions;
class ProgressSpinner;
class Surface;
class TransientMessage;

// The main screen: the app bar over a vertically scrolling body of three blocks (the
// selection or Bendometer band, the harp band, the footer with the piano band). It owns the
// controller and rebuilds itself from it on every changed().
class TabSheet;

class ReedwiseScreen : public QWidget {
    Q_OBJECT
public:
    ReedwiseScreen(PlatformServices services, const InterfaceLanguage& language,
                   ReedwiseScreenState::LanguageCallback onLanguageChanged,
                   ReedwiseScreenState::Parts parts = {}, QWidget* parent = nullptr);
    ~ReedwiseScreen() override;

    ReedwiseScreenState& state() { return *m_state; }
    // The root has put a new interface language in force: every panel redraws in it.
    void applyLanguage() { m_state->languageApplied(); }
    AppBar* appBar() const { return m_appBar; }
    // The scroll view of the body; replaced when the section switches. Null while loading.
    QScrollArea* scrollView() const { return m_scroll; }
    ProgressSpinner* spinner() const { return m_spinner; }
    TransientMessage* transientMessage() const { return m_message; }
    ChartActions* chartActions() const { return m_chartActions; }
    SetupActions* setupActions() const { return m_setupActions; }
    TuningActions* tuningActions() const { return m_tuningActions; }

    // Opens the settings sheet over the screen (once: a second request while it is open does
    // nothing); focus returns to the settings button when it closes.
    void showSettings();
    // The open settings sheet, or null.
    BottomSheet* settingsSheet() const { return m_sheet; }
    // Opens the tab sheet's window, or raises it when it is open (app bar, Ctrl+T).
    void showTabSheet();
    // The tab sheet, or null before its first opening.
    TabSheet* tabSheet() const;

    // A full-width band with the control key, background and content (see Surface).
    static Surface* surface(const QString& key, QWidget* content, const QMargins& margins,
                            QColor backgroundColor = QColor::fromRgba(palette::white));

    // The keyboard's focus stops: the app bar, then the body's controls in reading order
    // (top to bottom, left to right within a line), whatever order they were made in.
    QList<QWidget*> focusStops() const;
    // Gives the focus to the first stop (once loading has ended, if it has not yet), without
    // the keyboard ring: the first key shows it.
    void focusFirstControl();

signals:
    // The settings button was pressed; the settings sheet answers it.
    void settingsRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void screenBody();
    Surface* harpSurface();
    Surface* pianoSurface();
    QWidget* footer();
    void updateViewMetrics();
    void watchWindow();

    // The controller outlives every panel that reads it: the panels live under m_view,
    // which is destroyed first (members go in reverse order), whatever the order of children.
    std::unique_ptr<ReedwiseScreenState> m_state;
    std::unique_ptr<ScreenView> m_view;
    AppBar* m_appBar = nullptr;
    QStackedLayout* m_bodyStack = nullptr;
    QWidget* m_spinnerPage = nullptr;
    ProgressSpinner* m_spinner = nullptr;
    QPointer<QScrollArea> m_scroll;
    // The bands that stay when the section switches; moved into each new scroll view.
    QPointer<Surface> m_harp;
    QPointer<QWidget> m_footer;
    std::optional<bool> m_builtSection;
    bool m_firstFocusPending = false;
    QPointer<QWidget> m_watchedWindow;
    TransientMessage* m_message = nullptr;
    ChartActions* m_chartActions = nullptr;
    SetupActions* m_setupActions = nullptr;
    TuningActions* m_tuningActions = nullptr;
    QPointer<BottomSheet> m_sheet;
    QPointer<TabSheet> m_tabSheet;
};

} // namespace reedwise
