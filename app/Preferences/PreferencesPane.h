#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

class PrefsWindowController;

// One pane of the settings window: a controller that lays out its controls in its own view,
// fills them from the settings when shown and writes each change at once. The window hosts
// seven of them, one per tab (PrefsViewController::setPane).
class PreferencesPane : public QObject {
    Q_OBJECT
public:
    PreferencesPane();
    ~PreferencesPane() override;

    // Owned by the window once hosted.
    QWidget *view() const { return m_view; }
    // The settings window's controller; null until the window hosts the pane.
    PrefsWindowController *windowController() const { return m_windowController; }

    // Once, after the window took the pane.
    virtual void viewDidLoad() {}
    // Each time the pane is about to show, and once it shows.
    virtual void viewWillAppear() {}
    virtual void viewDidAppear() {}
    // The content size of the window while the pane shows; an invalid size keeps the layout's own.
    virtual QSize preferredContentSize() const { return {}; }

private:
    friend class PrefsViewController;
    QPointer<QWidget> m_view;
    PrefsWindowController *m_windowController = nullptr;
};
