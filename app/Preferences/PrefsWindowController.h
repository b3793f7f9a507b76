#pragma once

#include <QObject>

#include <memory>

class PrefsViewController;
class QWidget;

// The settings window: made once per run, shown again on every later opening with the pane that
// was last selected.
class PrefsWindowController : public QObject {
    Q_OBJECT
public:
    PrefsWindowController();
    ~PrefsWindowController() override;

    QWidget *window() const { return m_window.get(); }
    PrefsViewController *contentViewController() const { return m_content.get(); }

    void windowDidLoad();
    // Shows the window, raised and active.
    void showWindow();

    // For changes that take effect at launch: the app quits cleanly and starts again.
    void restart();

signals:
    void restartRequested();

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<PrefsViewController> m_content;
};
