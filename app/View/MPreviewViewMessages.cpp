/*
 * Carries out what the page asks for and decides where a link may lead. registerHandlers ties
 * message names to lambdas, most of which check the body's type first and drop a message that does
 * not fit. Clicked links come in two ways, through decideNavigation or as a "link" message, and
 * both end in followLink, which asks PreviewLinkPolicy and acts on its answer. Handlers that need
 * the note lock the weak pointer when the message arrives, so they act on the note shown at that
 * moment and do nothing once it is gone.
 */
#include "app/View/MPreviewView.h"

#include "app/View/MPreviewPage.h"
#include "app/View/PreviewBridge.h"
#include "app/View/PreviewEditHereHandler.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewLinkPolicy.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/PreviewTasks.h"
#include "platform/FileManagerReveal.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

namespace {

// Checks the type instead of converting: QVariant would turn the number 5 into the text "5", while
// here it gives nothing.
std::optional<QString> stringBody(const QVariant &body) {
    if (body.typeId() != QMetaType::QString)
        return std::nullopt;
    return body.toString();
}

std::optional<double> numberIn(const QVariantMap &map, const QString &key) {
    const auto value = map.constFind(key);
    if (value == map.constEnd())
        return std::nullopt;
    switch (value->typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value->toDouble();
    default:
        return std::nullopt;
    }
}

void reveal(const QUrl &url) {
    showItemsInFileManager({url});
}

} // namespace

void MPreviewView::registerHandlers() {
    PreviewBridge &bridge = m_page->bridge();
    bridge.setHandler(QStringLiteral("newSelectionDetected"), [this](const QVariant &body) {
        // A body that is no text leaves the last selection in place for Ctrl+C.
        if (const std::optional<QString> text = stringBody(body))
            m_selection = text->trimmed();
    });
    bridge.setHandler(QStringLiteral("checkbox"), [this](const QVariant &body) {
        const std::optional<QString> index = stringBody(body);
        const std::shared_ptr<Note> shown = note.lock();
        if (index && shown)
            PreviewTasks::flip(*shown, *index);
    });
    bridge.setHandler(QStringLiteral("mouse"), [this](const QVariant &body) {
        if (const std::optional<QString> text = stringBody(body)) {
            // The engine's widget lies over the view and shows the cursor; the view stands in
            // while there is no such widget. Any text other than "enter" brings the arrow back.
            QWidget *surface = focusProxy() ? focusProxy() : this;
            surface->setCursor(*text == u"enter" ? Qt::PointingHandCursor : Qt::ArrowCursor);
        }
    });
    bridge.setHandler(QStringLiteral("clipboard"), [](const QVariant &body) {
        if (const std::optional<QString> text = stringBody(body))
            QGuiApplication::clipboard()->setText(text->trimmed());
    });
    bridge.setHandler(QStringLiteral("open"), [this](const QVariant &body) {
        const std::optional<QString> address = stringBody(body);
        const std::shared_ptr<Note> shown = note.lock();
        if (!address || !shown)
            return;
        if (const std::optional<QUrl> file = PreviewLinkPolicy::fileTarget(*address, PreviewPage::imagesFolder(*shown)))
            reveal(*file);
    });
    bridge.setHandler(QStringLiteral("quicklook"), [](const QVariant &body) {
        if (const std::optional<QString> path = stringBody(body))
            if (const std::optional<QUrl> file = PreviewLinkPolicy::quickLookTarget(*path))
                reveal(*file);
    });
    bridge.setHandler(QStringLiteral("scrollPosition"), [this](const QVariant &body) {
        const std::shared_ptr<Note> shown = note.lock();
        if (!shown || body.typeId() != QMetaType::QVariantMap)
            return;
        const QVariantMap point = body.toMap();
        const std::optional<double> x = numberIn(point, QStringLiteral("x"));
        const std::optional<double> y = numberIn(point, QStringLiteral("y"));
        // Both coordinates are needed: a point with only one of them leaves the stored offset
        // untouched.
        if (x && y)
            shown->setContentOffsetWeb(QPointF(*x, *y));
    });
    bridge.setHandler(QStringLiteral("firstPaint"), [this](const QVariant &) { emit firstPainted(); });
    bridge.setHandler(QStringLiteral("editHere"), [this](const QVariant &body) {
        PreviewEditHereHandler().userContentController(this, body);
    });
    // A click on an address inside this page, which the engine never puts to the policy.
    bridge.setHandler(QStringLiteral("link"), [this](const QVariant &body) {
        if (const std::optional<QString> address = stringBody(body))
            followLink(QUrl(*address));
    });
}

bool MPreviewView::decideNavigation(const QUrl &url, int type, bool isMainFrame) {
    const bool clicked = type == QWebEnginePage::NavigationTypeLinkClicked;
    // Without a click only the answer `allow` lets the load go on; every other kind refuses it,
    // and nothing is opened elsewhere.
    if (!clicked)
        return PreviewLinkPolicy::decide(url, false, isMainFrame, m_ownLoad, {}).kind ==
               PreviewLinkPolicy::Action::Kind::allow;
    // Acted on after the engine has its answer.
    QTimer::singleShot(0, this, [this, url] { followLink(url); });
    // A click is refused whatever its target, so the page stays. The timer is bound to the view
    // and does not fire if the view is destroyed first.
    return false;
}

void MPreviewView::followLink(const QUrl &url) {
    using Kind = PreviewLinkPolicy::Action::Kind;
    const std::shared_ptr<Note> shown = note.lock();
    // Without a note the folder is an empty URL, and the link is still put to the policy.
    const QUrl folder = shown ? PreviewPage::imagesFolder(*shown) : QUrl();
    const PreviewLinkPolicy::Action action = PreviewLinkPolicy::decide(url, true, true, false, folder);
    switch (action.kind) {
    case Kind::scrollToAnchor:
        openAnchor(action.anchor);
        break;
    case Kind::openInBrowser:
        QDesktopServices::openUrl(action.url);
        break;
    case Kind::route:
        if (EditorHost *controller = editorVC)
            controller->openInApp({action.url}, QString());
        break;
    case Kind::reveal:
        reveal(action.url);
        break;
    // Nothing is left to do for either: the click's own navigation was already refused, and
    // `allow` does not start one here.
    case Kind::allow:
    case Kind::cancel:
        break;
    }
}

// Works in two asynchronous steps per lookup: a script returns a vertical position, then its
// callback scrolls there.
void MPreviewView::openAnchor(const QString &anchor) {
    // Each lookup on its own: the last one that finds a place decides where the page stands.
    const QPointer<MPreviewView> self(this);
    for (const QString &lookup : PreviewLinkPolicy::anchorLookups(anchor)) {
        // A lookup that throws yields null, which the callback treats as not found, so the other
        // lookups still count.
        m_page->runJavaScript(QStringLiteral("(function () { try { return %1; } catch (e) { return null; } })()").arg(lookup),
                              MPreviewPage::world, [self](const QVariant &result) {
                                  // The answer can arrive after the view is gone.
                                  if (!self)
                                      return;
                                  bool number = false;
                                  const double y = result.toDouble(&number);
                                  if (!number || !result.isValid() || result.isNull())
                                      return;
                                  // Fixed notation keeps large offsets exact to a tenth:
                                  // 1234567.89 becomes 1234567.9, where the default format would
                                  // give 1.23457e+06.
                                  self->m_page->runJavaScript(
                                      QStringLiteral("window.scrollTo(0,%1)").arg(QString::number(y, 'f', 1)),
                                      MPreviewPage::world);
                              });
    }
}
