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
#include <QThreadPool>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QtConcurrent>

#include <unistd.h>

#include <mutex>

namespace {

// What a page is made of, taken from the note when the page is asked for. The note may change
// while the page renders; the request made after that change renders the newer text.
struct PageSource {
    AttributedString content;
    bool protectBlocks = false;
    bool inlineTags = false;
    // An encrypted note's text is never kept beyond its page.
    bool keptAfter = false;

    bool operator==(const PageSource &other) const = default;
};

// The body last rendered and what it was rendered from: a long note switched to its page and
// back, or shown again after a resize, renders the same text to the same body again.
struct RenderedBody {
    PageSource source;
    QString html;
};
std::mutex g_renderedLock;
std::optional<RenderedBody> g_rendered;

// The note's page body with its checkboxes numbered: made on a worker, as a huge table can take
// seconds and a long note's Markdown alone a tenth of one.
std::optional<QString> renderPage(const PageSource &source) {
    {
        const std::lock_guard lock(g_renderedLock);
        if (g_rendered && g_rendered->source == source)
            return g_rendered->html;
    }
    const AttributedString unloaded = PreviewTasks::plainMarkdown(source.content);
    const QString plain = unloaded.string();
    const std::optional<QString> html =
        renderMarkdownHTML(Note::prettifiedContent(unloaded, source.protectBlocks, source.inlineTags), true, true);
    if (!html)
        return std::nullopt;
    QString body = PreviewTasks::numberCheckboxes(*html, plain, PreviewTasks::previewLineOffset(plain));
    const std::lock_guard lock(g_renderedLock);
    if (source.keptAfter)
        g_rendered = RenderedBody{source, body};
    else
        g_rendered.reset();
    return body;
}

// The page around a rendered body, and what it needs of the main thread, read there.
struct PageParts {
    std::shared_ptr<Note> note;
    QString body;
    bool locked = false;
    // The page goes into the view's page folder, beside copies of its pictures.
    bool inFolder = false;
    bool withMainEditor = false;
    PreviewPage::PageLook look;
};

// The page made: written into the page folder (its "index.html"), or held for the memory. The
// pictures of a page in the folder are copied there after the page is loading.
struct MadePage {
    std::optional<QUrl> index;
    QByteArray page;
    QString folder;
    QList<PreviewPage::ImageCopy> copies;
};

// Made on the view's own worker: copying a long note's pictures, filling the template and
// writing the page took the main thread tens of milliseconds, and the first page seconds.
std::optional<MadePage> makePage(const PageParts &parts, const QString &host) {
    const QString html =
        parts.locked ? QString() : PreviewPage::loadAttachments(parts.body, *parts.note, true, parts.withMainEditor);
    if (!parts.inFolder) {
        const std::optional<QString> page = PreviewPage::fillTemplate(html, parts.look);
        if (!page || !PreviewPage::resourceFolder())
            return std::nullopt;
        return MadePage{std::nullopt, page->toUtf8(), {}, {}};
    }
    const std::optional<QString> folder = PreviewPage::previewPageFolder(host);
    if (!folder)
        return std::nullopt;
    const QUrl at = QUrl::fromLocalFile(*folder);
    // A long note's pictures took longer to copy than the rest of the page to make.
    QList<PreviewPage::ImageCopy> copies;
    const QString withImages =
        PreviewPage::loadImages(PreviewPage::imagesFolder(*parts.note), html, at, false, true, &copies);
    const std::optional<QString> page = PreviewPage::fillTemplate(withImages, parts.look);
    if (!page)
        return std::nullopt;
    const std::optional<QUrl> index = PreviewPage::createTemporaryBundle(*page, at);
    if (!index)
        return std::nullopt;
    return MadePage{index, {}, *folder, copies};
}

// The page's pictures copied on its worker, after the page, so the folder's next page finds
// them there; a newer request stops them.
void copyPictures(QThreadPool &worker, const MadePage &made, const std::shared_ptr<std::atomic<quint64>> &newest,
                  quint64 generation) {
    if (made.copies.isEmpty())
        return;
    // Not awaited: the worker is, before the folder goes.
    (void)QtConcurrent::run(&worker, [copies = made.copies, folder = made.folder, newest, generation] {
        for (const PreviewPage::ImageCopy &copy : copies) {
            if (*newest != generation)
                return;
            PreviewPage::copyImage(copy, folder);
        }
    });
}

} // namespace

MPreviewView::MPreviewView(QWidget *parent, const std::shared_ptr<Note> &shown, std::function<void()> done, bool force)
    : QWebEngineView(parent), closure(std::move(done)), m_page(nullptr), m_host(PreviewSchemeHandler::newHost()),
      m_rendering(new QLabel(tr("Rendering…"), this)), m_renderingDelay(new QTimer(this)),
      m_pageMaking(std::make_unique<QThreadPool>()), m_generation(std::make_shared<std::atomic<quint64>>(0)) {
    m_pageMaking->setMaxThreadCount(1);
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
    // The note is rendered on a worker while the page is made here: the first page also makes
    // the web engine, which took as long as rendering a long note.
    load(shown, force);

    m_page = new MPreviewPage(QStringLiteral(":/preview/preview.js"), this, QStringLiteral(":/preview/previewChannel.js"));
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
}

MPreviewView::~MPreviewView() {
    ++*m_generation;
    PreviewSchemeHandler::shared().removePage(m_host);
    removePageFolder();
}

void MPreviewView::load(const std::shared_ptr<Note> &shown, bool force) {
    if (!shown || (note.lock() == shown && !force))
        return;
    note = shown;
    const quint64 generation = ++*m_generation;
    PageSource source{shown->content(), shown->codeBlockRangesCache().has_value(), UserDefaultsManagement::inlineTags(),
                      !shown->isEncrypted()};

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
    if (generation != *m_generation || note.lock() != shown)
        return;
    if (!rendered) {
        m_renderingDelay->stop();
        m_rendering->hide();
        return;
    }
    // A render begun before the note locked shows what it no longer may: a locked note gets
    // its empty page, from memory.
    PageParts parts;
    parts.note = shown;
    parts.body = *rendered;
    parts.locked = shown->isEncryptedAndLocked();
    const std::optional<QList<QUrl>> images = shown->imageUrl();
    parts.inFolder = !parts.locked && images && !images->isEmpty();
    parts.withMainEditor = PreviewPage::mainEditorInset().has_value();
    parts.look = PreviewPage::pageLook(std::nullopt, false, std::nullopt, parts.inFolder ? shown.get() : nullptr);
    // The page folder holds the page of the note shown and nothing of another note: that one
    // may lock while this view shows something else.
    if (!parts.inFolder || m_folderNote.lock() != shown)
        removePageFolder();
    m_folderNote = parts.inFolder ? shown : std::weak_ptr<Note>();
    if (parts.inFolder)
        cleanCache();

    auto *watcher = new QFutureWatcher<std::optional<MadePage>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, shown, generation] {
        watcher->deleteLater();
        if (generation != *m_generation || note.lock() != shown)
            return;
        m_renderingDelay->stop();
        m_rendering->hide();
        const std::optional<MadePage> made = watcher->result();
        if (!made)
            return;
        QUrl url;
        if (made->index) {
            if (::getppid() != 1)
                Log::line(QStringLiteral("Web view loaded from: ") + made->index->toString());
            url = QUrl(PreviewLinkPolicy::pageScheme + QStringLiteral("://") + m_host + u'/' +
                       PreviewPage::previewFolderName + u'/' + m_host + QStringLiteral("/index.html"));
        } else {
            PreviewSchemeHandler::shared().setPage(m_host, made->page);
            url = QUrl(PreviewLinkPolicy::pageScheme + QStringLiteral("://") + m_host + PreviewLinkPolicy::bundlePath);
        }
        m_pageUrl = url;
        m_ownLoad = true;
        PreviewSchemeHandler::shared().setPendingImages(m_host, made->copies);
        m_page->load(url);
        copyPictures(*m_pageMaking, *made, m_generation, generation);
        emit pageRequested(url);
    });
    // One page at a time, in order: a later one finds the folder as the earlier one left it.
    // One whose request is no longer the newest is not made.
    const std::shared_ptr<std::atomic<quint64>> newest = m_generation;
    watcher->setFuture(QtConcurrent::run(m_pageMaking.get(), [parts = std::move(parts), host = m_host, newest, generation]() {
        if (*newest != generation)
            return std::optional<MadePage>();
        return makePage(parts, host);
    }));
}

// Waits for the page being made, which writes into the folder; a stale one stops at its start.
void MPreviewView::removePageFolder() {
    m_pageMaking->waitForDone();
    PreviewPage::removePreviewPageFolder(m_host);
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

void MPreviewView::forgetRenderedBody() {
    const std::lock_guard lock(g_renderedLock);
    g_rendered.reset();
}

bool MPreviewView::keepsRenderedBody() {
    const std::lock_guard lock(g_renderedLock);
    return g_rendered.has_value();
}

void MPreviewView::clearPage() {
    ++*m_generation;
    forgetRenderedBody();
    m_renderingDelay->stop();
    m_rendering->hide();
    note.reset();
    m_folderNote.reset();
    PreviewSchemeHandler::shared().removePage(m_host);
    removePageFolder();
    m_pageUrl.clear();
    clean();
}

void MPreviewView::clean() {
    m_ownLoad = true;
    m_page->load(QUrl(QStringLiteral("about:blank")));
}
