#pragma once

#include "app/Helpers/BundleInfo.h"

#include <QObject>

#include <memory>

class AboutViewController;
class QDialog;

// The About window: made once, shown again on every later opening.
class AboutWindowController : public QObject {
    Q_OBJECT
public:
    explicit AboutWindowController(BundleInfo bundle = BundleInfo::main());
    ~AboutWindowController() override;

    QDialog *window() const { return m_window.get(); }
    AboutViewController *contentViewController() const { return m_content; }

    void windowDidLoad();
    // Shows the window, raised and active.
    void showWindow();

private:
    std::unique_ptr<QDialog> m_window;
    // Owned by the window.
    AboutViewController *m_content;
};
