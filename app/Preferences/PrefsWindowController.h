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
    // Shows the window, raised and active; when it appears, centred over the main window and
    // wholly on screen.
    void showWindow();

    // For changes that take effect at launch: the app quits cleanly and starts again.
    void restart();

signals:
    void restartRequested();

protected:
    // Each pane's size keeps the window's top and middle where they were, and the window on screen.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeOverMainWindow();

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<PrefsViewController> m_content;
};
