#include "app/View/MPreviewView.h"

#include "app/View/MPreviewPage.h"
#include "app/View/PreviewSchemeHandler.h"
#include "core/Business/MarkdownRendering.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewLinkPolicy.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/PreviewTasks.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QtConcurrent>

#include <unistd.h>

namespace {

// What a page is made of, taken from the note when the page is asked for. The note may change
// while the page renders; the request made after that change renders the newer text.
struct PageSource {
    AttributedString content;
    bool protectBlocks = false;
    bool inlineTags = false;
};

// The note's page body with its checkboxes numbered: made on a worker, as a huge table can take
// seconds and a long note's Markdown alone a tenth of one.
std::optional<QString> renderPage(const PageSource &source) {
    const AttributedString unloaded = PreviewTasks::plainMarkdown(source.content);
    const QString plain = unloaded.string();
    const std::optional<QString> html =
        renderMarkdownHTML(Note::prettifiedContent(unloaded, source.protectBlocks, source.inlineTags), true, true);
    if (!html)
        return std::nullopt;
    return PreviewTasks::numberCheckboxes(*html, plain, PreviewTasks::previewLineOffset(plain));
}

} // namespace

MPreviewView::MPreviewView(QWidget *parent, const std::shared_ptr<Note> &shown, std::function<void()> done, bool force)
    : QWebEngineView(parent), closure(std::move(done)),
      m_page(new MPreviewPage(QStringLiteral(":/preview/preview.js"), this)), m_host(PreviewSchemeHandler::newHost()),
      m_rendering(new QLabel(tr("Rendering…"), this)), m_renderingDelay(new QTimer(this)) {
    setPage(m_page);
    m_page->setPolicy([this](const QUrl &url, QWebEnginePage::NavigationType type, bool isMainFrame) {
        return decideNavigation(url, type, isMainFrame);
    });
    registerHandlers();
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_ownLoad = false;
        if (ok)
            repaintFirstPage();
        // A cancelled link click ends a load too, unsuccessfully; only real pages count.
        if (ok && closure)
            closure();
    });

    m_rendering->setObjectName(QStringLiteral("rendering"));
    m_rendering->setStyleSheet(QStringLiteral("QLabel { color: gray; padding: 2px 6px; }"));
    m_rendering->hide();
    m_renderingDelay->setSingleShot(true);
    m_renderingDelay->setInterval(150);
    connect(m_renderingDelay, &QTimer::timeout, this, [this] {
        m_rendering->adjustSize();
        m_rendering->move(4, 4);
        m_rendering->show();
        m_rendering->raise();
    });

    load(shown, force);
}

MPreviewView::~MPreviewView() {
    PreviewSchemeHandler::shared().removePage(m_host);
    PreviewPage::removePreviewPageFolder(m_host);
}

void MPreviewView::load(const std::shared_ptr<Note> &shown, bool force) {
    if (!shown || (note.lock() == shown && !force))
        return;
    note = shown;
    const quint64 generation = ++m_generation;
    PageSource source{shown->content(), shown->codeBlockRangesCache().has_value(), UserDefaultsManagement::inlineTags()};

    auto *watcher = new QFutureWatcher<std::optional<QString>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, shown, generation] {
        watcher->deleteLater();
        showRendered(shown, generation, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(renderPage, std::move(source)));
    m_renderingDelay->start();
}

void MPreviewView::showRendered(const std::shared_ptr<Note> &shown, quint64 generation,
                                const std::optional<QString> &rendered) {
    // A newer request, or another note, took over meanwhile.
    if (generation != m_generation || note.lock() != shown)
        return;
    m_renderingDelay->stop();
    m_rendering->hide();
    if (!rendered)
        return;
    // A render begun before the note locked shows what it no longer may: a locked note gets
    // its empty page, from memory.
    const bool locked = shown->isEncryptedAndLocked();
    const QString html = locked ? QString() : PreviewPage::loadAttachments(*rendered, *shown, true);
    QUrl url;
    const std::optional<QList<QUrl>> images = shown->imageUrl();
    const bool inFolder = !locked && images && !images->isEmpty();
    // The page folder holds the page of the note shown and nothing of another note: that one
    // may lock while this view shows something else.
    if (!inFolder || m_folderNote.lock() != shown)
        PreviewPage::removePreviewPageFolder(m_host);
    m_folderNote = inFolder ? shown : std::weak_ptr<Note>();
    if (inFolder) {
        cleanCache();
        const std::optional<QString> folder = PreviewPage::previewPageFolder(m_host);
        if (!folder)
            return;
        const QUrl at = QUrl::fromLocalFile(*folder);
        const QString withImages = PreviewPage::loadImages(PreviewPage::imagesFolder(*shown), html, at, false, true);
        const std::optional<QString> page = PreviewPage::htmlFromTemplate(withImages, std::nullopt, false, std::nullopt, shown.get());
        if (!page)
            return;
        const std::optional<QUrl> index = PreviewPage::createTemporaryBundle(*page, at);
        if (!index)
            return;
        if (::getppid() != 1)
            Log::line(QStringLiteral("Web view loaded from: ") + index->toString());
        url = QUrl(PreviewLinkPolicy::pageScheme + QStringLiteral("://") + m_host + u'/' +
                   PreviewPage::previewFolderName + u'/' + m_host + QStringLiteral("/index.html"));
    } else {
        const std::optional<QString> page = PreviewPage::htmlFromTemplate(html, std::nullopt, false, std::nullopt, nullptr);
        if (!page || !PreviewPage::resourceFolder())
            return;
        PreviewSchemeHandler::shared().setPage(m_host, page->toUtf8());
        url = QUrl(PreviewLinkPolicy::pageScheme + QStringLiteral("://") + m_host + PreviewLinkPolicy::bundlePath);
    }
    m_pageUrl = url;
    m_ownLoad = true;
    m_page->load(url);
    emit pageRequested(url);
}

// Made while its window first shows, a view can keep its first page unpainted until its size
// changes, and the page's first frame comes some time after the load ends: its size changes by a
// row and back a few times then.
void MPreviewView::repaintFirstPage() {
    if (m_firstPageShown)
        return;
    m_firstPageShown = true;
    for (const int delay : {0, 300, 1000}) {
        QTimer::singleShot(delay, this, [this] {
            const QSize size = this->size();
            resize(size.width(), size.height() + 1);
            QTimer::singleShot(0, this, [this, size] {
                if (this->size() == QSize(size.width(), size.height() + 1))
                    resize(size);
            });
        });
    }
}

void MPreviewView::cleanCache() {
    QWebEngineProfile &profile = PreviewSchemeHandler::profile();
    profile.clearHttpCache();
    profile.cookieStore()->deleteAllCookies();
}

void MPreviewView::clearPage() {
    ++m_generation;
    m_renderingDelay->stop();
    m_rendering->hide();
    note.reset();
    m_folderNote.reset();
    PreviewSchemeHandler::shared().removePage(m_host);
    PreviewPage::removePreviewPageFolder(m_host);
    m_pageUrl.clear();
    clean();
}

void MPreviewView::clean() {
    m_ownLoad = true;
    m_page->load(QUrl(QStringLiteral("about:blank")));
}
