/*
 * Turns opened files and addresses into actions on the main window. application() takes a batch,
 * and route() chooses by the first entry's scheme: files go to importNotes(), other schemes to a
 * router that searches, creates or opens a note. Requests that arrive before the first list is
 * shown wait in m_parked, except the "open" route, which is dropped; runParkedRequests() later
 * sends the waiting ones through route() again. The actions ask readyController() for the window
 * themselves, also inside delayed callbacks, because it may be gone by then.
 */
#include "app/AppDelegate.h"

#include "app/EditorViewController.h"
#include "app/Helpers/LaunchArguments.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHosts.h"
#include "app/MainWindowRequests.h"
#include "core/AttributedString.h"
#include "core/Business/FolderName.h"
#include "core/Business/Note.h"
#include "core/Business/SearchQuery.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/MainQueue.h"
#include "core/UserDataService.h"
#include "platform/Log.h"

#include <QFileInfo>
#include <QModelIndex>
#include <QPointer>
#include <QTimer>

namespace {

// The text before the first ":", as written; empty without one.
QString schemeAsWritten(const QString &text) {
    // A colon at position 0 leaves no scheme, so it counts the same as a missing one.
    const qsizetype colon = text.indexOf(u':');
    return colon > 0 ? text.left(colon) : QString();
}

// The host between "://" and the first "/", "?" or "#", as written.
QString hostAsWritten(const QString &text) {
    const qsizetype start = text.indexOf(QStringLiteral("://"));
    if (start < 0)
        return {};
    const qsizetype from = start + 3;
    qsizetype end = from;
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
        ++end;
    return text.mid(from, end - from);
}

// Compares ASCII ranges because QChar's own digit test also accepts digits of other scripts, which
// form no escape.
bool isHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Absent when a "%" starts no escape or the bytes are no UTF-8: links that were encoded twice
// decode again, a title such as "100%" does not.
std::optional<QString> decodedOnceMore(const QString &value) {
    // Each "%" needs two hex digits after it. In "100%" the sign is at 3 and 3 + 2 is past the
    // end, so the result is absent; "a%20b" passes and becomes "a b".
    for (qsizetype at = value.indexOf(u'%'); at >= 0; at = value.indexOf(u'%', at + 1)) {
        if (at + 2 >= value.size() || !isHex(value[at + 1]) || !isHex(value[at + 2]))
            return std::nullopt;
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(value.toUtf8());
    const QString decoded = QString::fromUtf8(bytes);
    // Invalid UTF-8 decodes to replacement characters, which encode to other bytes. "%FF" comes
    // back as three bytes instead of one and is refused.
    if (decoded.toUtf8() != bytes)
        return std::nullopt;
    return decoded;
}

// Absent only when the item itself is missing; a value that cannot be decoded again is returned as
// it was read.
std::optional<QString> twiceDecodedItem(const QUrl &url, const QString &name) {
    const auto value = queryItemValue(url, name);
    if (!value)
        return std::nullopt;
    return decodedOnceMore(*value).value_or(*value);
}

} // namespace

HostPointer<MainWindowRequests> AppDelegate::readyController() {
    if (!mainWindowController || !mainWindowController->window())
        return {};
    const HostPointer<MainWindowRequests> controller = mainWindowHost<MainWindowRequests>();
    // The result is empty until the first list is shown, so callers must test it before use.
    return controller && controller->firstListShown() ? controller : HostPointer<MainWindowRequests>();
}

void AppDelegate::openArguments(const QStringList &arguments, const QString &workingDirectory) {
    const LaunchArguments::Opened opened = LaunchArguments::opened(arguments, workingDirectory);
    application(opened.urls, opened.firstAsWritten);
}

void AppDelegate::application(const QList<QUrl> &open, const QString &firstAsWritten) {
    // Only the first entry is checked: without a scheme there, the whole batch is dropped.
    if (open.isEmpty() || open.first().scheme().isEmpty())
        return;
    route({open, firstAsWritten.isEmpty() ? open.first().toString(QUrl::FullyEncoded) : firstAsWritten});
}

// Parked requests keep their original form, so the rewriting below is done afresh when they come
// through a second time.
void AppDelegate::route(const OpenRequest &request) {
    const QString &written = request.firstAsWritten;
    // The comparisons below are case-sensitive and work on the text as written; a scheme that
    // matches none of them is ignored without a message.
    const QString scheme = schemeAsWritten(written);
    if (scheme == QLatin1String("file")) {
        if (readyController())
            importNotes(request.urls);
        else
            m_parked.append(request);
        return;
    }
    // A "+" in a route's text reads as a space.
    QString plusless = written;
    // An escape is inserted because strict parsing refuses a bare space. "title=a+b" becomes
    // "title=a%20b", while a plus written as "%2B" is left alone.
    plusless.replace(u'+', QStringLiteral("%20"));
    const QUrl rewritten(plusless, QUrl::StrictMode);
    // When the rewritten text does not parse, the URL received is used with its pluses intact, and
    // asWritten below falls back in the same way so that both describe the same address.
    const QUrl url = rewritten.isValid() ? rewritten : request.urls.first();
    // A query that does not decode to text is not read at all.
    if (url.hasQuery()) {
        // The same round trip as in decodedOnceMore(): a query with bytes that are no UTF-8 ends
        // the request here.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.query(QUrl::FullyEncoded).toUtf8());
        if (QString::fromUtf8(bytes).toUtf8() != bytes)
            return;
    }
    const QString asWritten = rewritten.isValid() ? plusless : written;
    const QString host = hostAsWritten(asWritten);
    if (scheme == QLatin1String("quirnel"))
        quirnelRouter(url, host, request);
    else if (scheme == QLatin1String("nv") || scheme == QLatin1String("nvalt"))
        nvAltRouter(url, host, asWritten, request);
}

void AppDelegate::quirnelRouter(const QUrl &url, const QString &host, const OpenRequest &request) {
    if (host == QLatin1String("find")) {
        if (readyController())
            search(url);
        else
            m_parked.append(request);
    } else if (host == QLatin1String("new")) {
        if (readyController())
            routeQuirnelNew(url, false);
        else
            m_parked.append(request);
    } else if (host == QLatin1String("open")) {
        // Dropped before the window is ready: it may change a note nobody can see yet.
        if (readyController())
            routeQuirnelOpen(url);
    }
}

void AppDelegate::nvAltRouter(const QUrl &url, const QString &host, const QString &asWritten,
                              const OpenRequest &request) {
    if (host.isEmpty())
        return;
    if (host == QLatin1String("find") || host == QLatin1String("make")) {
        if (!readyController())
            m_parked.append(request);
        else if (host == QLatin1String("find"))
            search(url);
        else
            routeQuirnelNew(url, true);
        return;
    }
    // Any other host is the text to search for.
    QString findText = asWritten;
    findText.replace(QStringLiteral("://"), QStringLiteral("://find/"));
    const QUrl find(findText, QUrl::StrictMode);
    if (!find.isValid())
        return;
    if (readyController())
        search(find);
    else
        m_parked.append(request);
}

void AppDelegate::search(const QUrl &url) {
    const HostPointer<MainWindowRequests> controller = readyController();
    if (!controller)
        return;
    // An "id" that matches a note shows it directly; one that matches nothing becomes the search
    // text.
    if (const auto id = queryItemValue(url, QStringLiteral("id"))) {
        if (const auto note = Storage::shared().getByTitleOrName(*id)) {
            showNote(note);
            return;
        }
        controller->focusSearchField();
        search(*id);
        return;
    }
    // Only the last path component is searched for: "/a/b" gives "b".
    search(url.fileName(QUrl::FullyDecoded));
}

void AppDelegate::search(const QString &query) {
    const HostPointer<MainWindowRequests> controller = readyController();
    if (!controller)
        return;
    SearchQuery searchQuery;
    searchQuery.setType(SidebarItemType::All);
    searchQuery.setFilter(query);
    Storage::shared().setSearchQuery(searchQuery);
    controller->updateTable([query] {
        // The rest is queued from the update's callback, so it runs after both this call and the
        // callback have returned. `query` is captured by value because the caller's string may no
        // longer exist.
        MainQueue::async([query] {
            const HostPointer<MainWindowRequests> controller = readyController();
            if (!controller)
                return;
            controller->setSearchText(query);
            const QList<std::shared_ptr<Note>> notes = controller->listedNotes().value_or(QList<std::shared_ptr<Note>>());
            if (notes.isEmpty())
                return;
            const auto &first = notes.first();
            // Only the first listed note is compared, without regard to case: "milk" selects a
            // first note titled "Milk", while "mil" merely offers it as a suggestion.
            if (first->title().toLower() == query.toLower()) {
                controller->saveNavigationHistory(first);
                controller->setSelected(first);
                controller->focusMainEditor();
            } else {
                controller->suggestInSearch(first, query);
            }
        });
    });
}

void AppDelegate::showNote(const std::shared_ptr<Note> &note) {
    const HostPointer<MainWindowRequests> controller = readyController();
    if (!controller)
        return;
    // The note is selected in the callback, after the old search is cleared. The captured shared
    // pointer keeps the note alive until then.
    controller->cleanSearchAndEditArea(false, [note] {
        const HostPointer<MainWindowRequests> controller = readyController();
        if (!controller)
            return;
        controller->selectRowAndSidebarItem(note);
        controller->focusMainEditor();
        controller->saveNavigationHistory(note);
    });
}

void AppDelegate::routeQuirnelNew(const QUrl &url, bool nvMake) {
    const HostPointer<MainWindowRequests> controller = readyController();
    if (!controller)
        return;
    // Only the item's presence counts, not its value.
    const bool open = queryItemValue(url, QStringLiteral("open")).has_value();
    std::optional<QString> folder = nvMake ? std::nullopt : queryItemValue(url, QStringLiteral("folder"));
    // An unusable folder name is logged and dropped, and the note is still created, as if no
    // folder had been given.
    if (folder && !FolderName::isValid(*folder)) {
        Log::line(QStringLiteral("Opened address names no usable folder: \"") + *folder + u'"');
        folder.reset();
    }
    const QString title = queryItemValue(url, QStringLiteral("title")).value_or(QString());
    // "txt" wins over "html"; with neither, the note starts empty.
    QString text = queryItemValue(url, QStringLiteral("txt"))
                       .value_or(queryItemValue(url, QStringLiteral("html")).value_or(QString()));
    if (nvMake) {
        if (const auto tags = queryItemValue(url, QStringLiteral("tags")))
            text += QStringLiteral("\n\nnvALT tags: ") + *tags;
    }
    EditorViewController *editors = mainWindowHost<EditorViewController>();
    const auto note = editors->createNote(title, text, folder, open);
    if (note && open)
        editors->openInNewWindow(note, std::nullopt, false);
}

void AppDelegate::routeQuirnelOpen(const QUrl &url) {
    const HostPointer<MainWindowRequests> controller = readyController();
    if (!controller)
        return;
    // A tag takes precedence: when one is given, title and text are not looked at.
    if (const auto tag = twiceDecodedItem(url, QStringLiteral("tag"))) {
        controller->selectTag(*tag);
        return;
    }
    const auto title = twiceDecodedItem(url, QStringLiteral("title"));
    if (!title)
        return;
    const auto note = Storage::shared().getByTitleOrName(*title);
    if (!note) {
        // With no such note, the same address is handled as a request for a new one.
        routeQuirnelNew(url, false);
        return;
    }
    // A locked note holds its pack, not its text: appending would never reach the disk.
    if (const auto text = queryItemValue(url, QStringLiteral("txt")); text && !note->isEncryptedAndLocked()) {
        note->append(AttributedString(*text + QStringLiteral("\n\n")));
        note->save();
        // Set after the append, so the length includes the new text and the empty range lies
        // behind it.
        note->setSelectedRange(TextRange(note->contentLength(), 0));
    }
    showNote(note);
}

void AppDelegate::importNotes(const QList<QUrl> &urls) {
    const HostPointer<MainWindowRequests> controller = readyController();
    if (!controller)
        return;
    Storage &storage = Storage::shared();
    // With several known notes in the batch, the last one that has a sidebar row is the one
    // selected.
    std::shared_ptr<Note> remembered;
    QModelIndex rememberedRow;
    for (const QUrl &url : urls) {
        // A file that is a note already is not copied, even when its project has no row in the
        // sidebar.
        if (const auto note = controller->hasSidebarRows() ? storage.getBy(url, false) : nullptr) {
            const QModelIndex row = controller->sidebarRowOf(note->project());
            if (row.isValid()) {
                remembered = note;
                rememberedRow = row;
            }
            continue;
        }
        if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile() || !Storage::isValidNote(url)) {
            Log::line(QStringLiteral("Opened file is no note: ") + url.toString(QUrl::PreferLocalFile));
            continue;
        }
        const auto defaultFolder = storage.getDefault();
        if (!defaultFolder)
            continue;
        const std::optional<QUrl> copied = controller->copy(defaultFolder, url);
        if (!copied)
            continue;
        // Set only after a successful copy, so a failed one leaves no focus target behind.
        UserDataService::instance().setFocusOnImport(*copied);
        UserDataService::instance().setSkipSidebarSelection(true);
    }
    // Only notes that existed already are selected below; copied files have left their URL in
    // UserDataService instead.
    if (!remembered)
        return;
    controller->selectSidebarRow(rememberedRow);
    // The controller is the timer's context, so the call is dropped if it is destroyed first.
    QTimer::singleShot(350, controller.object(), [note = remembered] {
        if (MainWindowRequests *controller = readyController())
            controller->setSelected(note);
    });
}

void AppDelegate::runParkedRequests() {
    // The list is emptied before the loop because route() may park a request again; it then lands
    // in the fresh list, not in the one being walked.
    const QList<OpenRequest> parked = std::exchange(m_parked, {});
    for (const OpenRequest &request : parked)
        route(request);
}
