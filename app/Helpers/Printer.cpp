/*
 * Loads a page in a hidden web view, asks for a printer and prints the page there. printWeb()
 * starts the load, a successful load runs a check in the page, and the contentLoaded message over
 * the bridge opens the dialog. Accepting it wraps m_pop in a relay for the view to print into, and
 * printFinished then leads to end(); declining goes to end() directly.
 */
#include "app/Helpers/Printer.h"

#include "app/Helpers/PageRelayPrinter.h"
#include "app/View/MPreviewPage.h"
#include "app/View/PreviewBridge.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEngineView>

namespace {

void showPrintDialog(QPrinter &printer, QWidget *window, std::function<void(bool)> done) {
    auto *dialog = new QPrintDialog(&printer, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QDialog::finished, dialog, [done](int result) { done(result == QDialog::Accepted); });
    dialog->open();
}

Printer::Dialog &dialogInUse() {
    static Printer::Dialog dialog = showPrintDialog;
    return dialog;
}

// The page keeps away from the paper's edge; A4, as the page is laid out for it.
QPageLayout pageLayout() {
    return QPageLayout(QPageSize(QSizeF(595.28, 841.89), QPageSize::Point, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(20, 20, 20, 20), QPageLayout::Point);
}

} // namespace

void Printer::setDialog(Dialog dialog) {
    // An empty function brings the default dialog back.
    dialogInUse() = dialog ? std::move(dialog) : Dialog(showPrintDialog);
}

Printer::Printer(const QUrl &url, QWidget *window)
    : indexURL(url), m_window(window), m_webView(new QWebEngineView(window)),
      m_page(new MPreviewPage(QStringLiteral(":/preview/print.js"), m_webView)) {
    // The view owns this object, so deleting the view in end() deletes the printer as well.
    setParent(m_webView);
    m_webView->setAttribute(Qt::WA_DontShowOnScreen);
    m_webView->resize(595, 842);
    m_webView->hide();
    m_webView->setPage(m_page);
    // The printed page follows no link.
    m_page->setPolicy([](const QUrl &, QWebEnginePage::NavigationType type, bool) {
        return type != QWebEnginePage::NavigationTypeLinkClicked;
    });
    m_page->bridge().setHandler(QStringLiteral("contentLoaded"), [this](const QVariant &) { contentLoaded(); });
    connect(m_webView, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (ok)
            m_page->runJavaScript(QStringLiteral("quirnelCheckIfComplete()"), MPreviewPage::world);
    });
    connect(m_webView, &QWebEngineView::printFinished, this, [this](bool ok) {
        // The relay is finished before the result is reported, so its last page has been ended by
        // then. Success needs both the view's word and at least one relayed page.
        const bool relayed = m_relay && m_relay->finish();
        end(ok && relayed);
    });
}

Printer::~Printer() = default;

void Printer::printWeb() {
    m_page->load(indexURL);
}

void Printer::contentLoaded() {
    // The message may come more than once; a second dialog would replace the m_pop that the first
    // one still uses.
    if (m_started)
        return;
    m_started = true;
    m_pop = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_pop->setPageLayout(pageLayout());
    // The dialog opens from the event loop, after the bridge's handler has returned. With this
    // object as context, the call is dropped if the printer is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // The answer can come after this object is gone, so the callback holds a QPointer and
        // checks it before touching any member.
        dialogInUse()(*m_pop, m_window.data(), [self = QPointer<Printer>(this)](bool print) {
            if (!self)
                return;
            if (print) {
                self->m_relay = std::make_unique<PageRelayPrinter>(*self->m_pop);
                self->m_webView->print(self->m_relay.get());
            } else {
                self->end(false);
            }
        });
    });
}

void Printer::end(bool printed) {
    emit finished(printed);
    // Deletion is deferred because this can run inside the view's own printFinished signal.
    m_webView->deleteLater();
}
