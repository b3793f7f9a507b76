#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// What a preview page may load and what becomes of a link the user clicks in it. Pages are
// served under an app-only scheme; links out of the page go to the browser, the app's own
// routes or the file manager, never open or run a local file.
class PreviewLinkPolicy {
public:
    PreviewLinkPolicy() = delete;

    // The scheme the preview pages are served under, and the place the page resources appear
    // at: the string page itself lives at "<scheme>://<host>/MPreview.bundle/".
    static const QString pageScheme;   // "quirnel-page"
    static const QString bundlePath;   // "/MPreview.bundle/"

    struct Action {
        enum class Kind { allow, cancel, scrollToAnchor, openInBrowser, route, reveal };
        Kind kind = Kind::cancel;
        QString anchor; // scrollToAnchor: as written in the address, still percent-encoded
        QUrl url;       // openInBrowser, route, reveal
        friend bool operator==(const Action &, const Action &) = default;
    };

    // A navigation of the page. Only the view's own loads (and what the page loads into its own
    // frames under the page scheme) are allowed; every clicked link is cancelled and acted on.
    // `imagesFolder` is where the note's relative addresses lead.
    static Action decide(const QUrl &url, bool linkClicked, bool mainFrame, bool ownLoad, const QUrl &imagesFolder);

    // The anchor of an address into the page itself (after "/index.html#" or "/MPreview.bundle/#").
    static std::optional<QString> footNoteAnchor(const QUrl &url);
    // The page lookups that find an anchor's place, in the order they are tried: by id, by
    // text, by text content with blanks for hyphens. Each answers a number or fails.
    static QStringList anchorLookups(const QString &anchor);

    // The file a page address stands for ("open"): trimmed, percent-decoded, our page folder
    // and bundle prefixes taken off, then made a URL against the note's folder. Nothing for a
    // link into the page itself or an address that is no local file.
    static std::optional<QUrl> fileTarget(const QString &address, const QUrl &imagesFolder);
    // "quicklook": an absolute path written as a URL path.
    static std::optional<QUrl> quickLookTarget(const QString &path);
};
