/*
 * Answers the web engine's requests for preview pages, from memory or from a few folders on disk.
 * A request is tried in a fixed order: the view's page held in memory, then a file in a served
 * folder, then the source of a picture whose copy is not there yet. The host in the address names
 * the view, and it selects the page, the page folder and the pending pictures alike. Paths are
 * first mapped to a root and a cleaned path, then judged by where they really lead once links are
 * resolved.
 */
#include "app/View/PreviewSchemeHandler.h"

#include "core/Business/PreviewLinkPolicy.h"
#include "core/Business/PreviewPage.h"
#include "platform/PathContainment.h"
#include "platform/PrivateTempFolder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <atomic>
#include <optional>

namespace {

// The bundle's links lead into these Debian folders (highlighter, MathJax, fonts).
const QStringList linkedFolders = {QStringLiteral("/usr/share/javascript/"), QStringLiteral("/usr/share/fonts/")};

// The closing slash keeps "/a/bc" from counting as inside "/a/b". A folder does not count as
// inside itself.
bool isInside(const QString &path, const QString &folder) {
    return path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

// Where a request path leads: the served folder it names and the path in it, which need not
// exist. A view's page reads only its own page folder, the one named by its host.
struct RequestedFile {
    QString root;
    QString path;
};

// For host "p3", the path "/wkPreview/p3/i/a.png" gives the root "wkPreview/p3" in the temporary
// folder and the file "i/a.png" below it. Nothing is looked up on the disk for the file here,
// because a pending picture needs this path before its copy exists.
std::optional<RequestedFile> requestedFile(const QString &requestPath, const QString &host) {
    const QString path = QDir::cleanPath(requestPath);
    // cleanPath has already folded the inner ".." steps, so one that remains would climb above the
    // root.
    if (!path.startsWith(u'/') || path.contains(QStringLiteral("/../")) || path.endsWith(QStringLiteral("/..")))
        return std::nullopt;
    QStringList parts = path.mid(1).split(u'/');
    if (parts.size() < 2)
        return std::nullopt;
    std::optional<QString> root;
    if (parts[0] == QStringLiteral("MPreview.bundle")) {
        root = PreviewPage::resourceFolder();
    } else if (parts[0] == PreviewPage::previewFolderName) {
        // More than two parts means something is named below the host's folder. Another view's
        // host leaves the root unset, and the request is refused.
        if (const std::optional<QString> temp = PrivateTempFolder::path(); temp && parts.size() > 2 && parts[1] == host) {
            root = QDir(*temp).filePath(parts[0] + u'/' + parts[1]);
            // The root already holds the host, so it is dropped here; otherwise the join below
            // would repeat it.
            parts.removeFirst();
        }
    } else if (parts[0] == PreviewPage::printFolderName) {
        if (const std::optional<QString> temp = PrivateTempFolder::path())
            root = QDir(*temp).filePath(parts[0]);
    }
    if (!root)
        return std::nullopt;
    return RequestedFile{*root, QDir::cleanPath(QDir(*root).filePath(parts.mid(1).join(u'/')))};
}

// The file a request path stands for, when it lies in one of the served folders.
std::optional<QString> servedFile(const std::optional<RequestedFile> &requested) {
    if (!requested)
        return std::nullopt;
    // canonicalFilePath resolves links and is empty for a path that does not exist, so missing
    // files and missing roots both end at the next test.
    const QString rootReal = QFileInfo(requested->root).canonicalFilePath();
    const QString real = QFileInfo(requested->path).canonicalFilePath();
    if (rootReal.isEmpty() || real.isEmpty() || !QFileInfo(real).isFile())
        return std::nullopt;
    if (isInside(real, rootReal))
        return real;
    // A linked file's real path lies outside the root, so it fails the test above and is compared
    // with the link targets instead.
    for (const QString &linked : linkedFolders)
        if (isInside(real, linked))
            return real;
    return std::nullopt;
}

// The common page types are fixed here and do not depend on the system's MIME database. Other
// files are typed by their extension alone, without reading them.
QByteArray mimeType(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"js")
        return "text/javascript";
    if (suffix == u"css")
        return "text/css";
    if (suffix == u"html" || suffix == u"htm")
        return "text/html";
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

} // namespace

void PreviewSchemeHandler::registerScheme() {
    QWebEngineUrlScheme scheme(PreviewLinkPolicy::pageScheme.toUtf8());
    // Host syntax gives each address a host, which is what tells one view's page and folder from
    // another's.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so the page's policy counts our pages as its own place; no local file access.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

PreviewSchemeHandler::PreviewSchemeHandler(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

PreviewSchemeHandler &PreviewSchemeHandler::shared() {
    // The application object owns the handler, so it must exist before the first call.
    static PreviewSchemeHandler *handler = new PreviewSchemeHandler(QCoreApplication::instance());
    return *handler;
}

QWebEngineProfile &PreviewSchemeHandler::profile() {
    static QWebEngineProfile *profile = [] {
        auto *made = new QWebEngineProfile(QCoreApplication::instance());
        // Installed inside the static's initializer, so no caller can get the profile before it
        // serves the scheme.
        made->installUrlSchemeHandler(PreviewLinkPolicy::pageScheme.toUtf8(), &shared());
        return made;
    }();
    return *profile;
}

QString PreviewSchemeHandler::newHost() {
    static std::atomic<int> next{1};
    // Gives "p1", then "p2". The counter is atomic, so two callers at once still get different
    // names.
    return QStringLiteral("p%1").arg(next++);
}

void PreviewSchemeHandler::setPage(const QString &host, const QByteArray &html) {
    m_pages.insert(host, html);
}

void PreviewSchemeHandler::removePage(const QString &host) {
    m_pages.remove(host);
    m_pendingImages.remove(host);
}

void PreviewSchemeHandler::setPendingImages(const QString &host, const QList<PreviewPage::ImageCopy> &copies) {
    // The new list replaces the host's earlier one. Targets are cleaned because the lookup
    // compares whole strings with the cleaned path from requestedFile; when two copies share a
    // target, the later one wins.
    QHash<QString, PreviewPage::ImageCopy> &pending = m_pendingImages[host];
    pending.clear();
    for (const PreviewPage::ImageCopy &copy : copies)
        pending.insert(QDir::cleanPath(copy.target), copy);
    if (pending.isEmpty())
        m_pendingImages.remove(host);
}

// The picture itself where its copy is not in place yet, found as loadImages found it.
std::optional<QString> PreviewSchemeHandler::pendingImage(const QString &host, const QString &target) const {
    const auto images = m_pendingImages.constFind(host);
    if (images == m_pendingImages.constEnd())
        return std::nullopt;
    const auto copy = images->constFind(target);
    // The containment test runs at each request, not when the list is set, so it judges the source
    // as it is at that moment.
    if (copy == images->constEnd() || !PathContainment::isFileInside(copy->source, copy->imagesFolder))
        return std::nullopt;
    return copy->source;
}

void PreviewSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job) {
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    // Only this exact path means the page in memory; longer paths below it are files of the
    // bundle.
    if (path == PreviewLinkPolicy::bundlePath) {
        const auto page = m_pages.constFind(url.host());
        if (page == m_pages.constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The device is read on the engine's own thread while the job lives: a copy of its own.
        auto *buffer = new QBuffer(job);
        // QByteArray shares its data until one side changes, so this costs little, and a later
        // setPage or removePage leaves a running reply intact.
        buffer->setData(*page);
        buffer->open(QIODevice::ReadOnly);
        job->reply("text/html", buffer);
        return;
    }
    const std::optional<RequestedFile> requested = requestedFile(path, url.host());
    std::optional<QString> file = servedFile(requested);
    // Asked only when the disk has no servable file, so a finished copy takes over from its source
    // by itself.
    if (!file && requested)
        file = pendingImage(url.host(), requested->path);
    if (!file) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto *device = new QFile(*file, job);
    // The file can vanish or be unreadable even though its path was just resolved. The job owns
    // the device, so the failed one goes with it.
    if (!device->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(mimeType(*file), device);
}
