#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class MPreviewPage;
class PageRelayPrinter;
class QPrinter;
class QWebEngineView;
class QWidget;

// Prints one page file: an off-screen view loads it, and once the page says everything has
// loaded, the print dialog opens on the window and the page is printed on the chosen printer.
// The printer lives with its view, a child of the window: it goes once printing has ended, or
// with the window when the page never loads.
class Printer : public QObject {
    Q_OBJECT
public:
    // Shows the print dialog for `printer` on `window` and answers whether to print. The
    // default is the window-modal print dialog; tests give one that answers at once.
    using Dialog = std::function<void(QPrinter &printer, QWidget *window, std::function<void(bool print)> done)>;
    static void setDialog(Dialog dialog);

    Printer(const QUrl &indexURL, QWidget *window);
    ~Printer() override;

    const QUrl indexURL;

    void printWeb();

signals:
    // Printing has ended (false: cancelled or failed).
    void finished(bool printed);

private:
    void contentLoaded();
    void end(bool printed);

    QPointer<QWidget> m_window;
    QWebEngineView *m_webView;
    MPreviewPage *m_page;
    std::unique_ptr<QPrinter> m_pop;
    // Between the web view and m_pop while printing.
    std::unique_ptr<PageRelayPrinter> m_relay;
    bool m_started = false;
};
