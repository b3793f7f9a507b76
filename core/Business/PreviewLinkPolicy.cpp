/*
 * Decides what the preview may do with an address: load it, scroll, hand it on, or drop it.
 * decide() first separates loads the page starts itself from clicked links, then sorts clicks by
 * footnote anchor and scheme, and cancels what matches nothing. Clicks on the page's own scheme go
 * through fileTarget(), which turns them back into files of the note. The functions work on their
 * arguments and constants alone and only return a verdict; carrying it out is the caller's part.
 */
#include "core/Business/PreviewLinkPolicy.h"

#include "core/Extensions/StringUrl.h"

#include <QRegularExpression>

const QString PreviewLinkPolicy::pageScheme = QStringLiteral("quirnel-page");
const QString PreviewLinkPolicy::bundlePath = QStringLiteral("/MPreview.bundle/");

namespace {

using Action = PreviewLinkPolicy::Action;
using Kind = PreviewLinkPolicy::Action::Kind;

Action make(Kind kind, const QUrl &url = {}, const QString &anchor = {}) {
    Action action;
    action.kind = kind;
    action.url = url;
    action.anchor = anchor;
    return action;
}

// Exactly one occurrence of the separator: the rest after it.
std::optional<QString> afterOnly(const QString &text, const QString &separator) {
    // The second search rejects a text with two separators, where it would be unclear which one
    // starts the anchor.
    const qsizetype at = text.indexOf(separator);
    if (at < 0 || text.indexOf(separator, at + 1) >= 0)
        return std::nullopt;
    return text.mid(at + separator.size());
}

// Makes a single-quoted JavaScript string. Backslashes must be doubled first, or those added by
// the later replacements would be doubled too and the quote would end the string early.
QString quoted(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"));
    text.replace(u'\'', QStringLiteral("\\'"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(u'\r', QStringLiteral("\\r"));
    return u'\'' + text + u'\'';
}

} // namespace

Action PreviewLinkPolicy::decide(const QUrl &url, bool linkClicked, bool mainFrame, bool ownLoad,
                                 const QUrl &imagesFolder) {
    // For loads without a click, an empty address passes only when the load is our own, and
    // about:blank only in the main frame.
    if (!linkClicked) {
        if (url.isEmpty())
            return make(ownLoad ? Kind::allow : Kind::cancel);
        if (url.scheme() == pageScheme || (mainFrame && url == QUrl(QStringLiteral("about:blank"))))
            return make(Kind::allow);
        // A note's refresh tag or form would take the page elsewhere.
        return make(Kind::cancel);
    }
    if (url.isEmpty())
        return make(Kind::cancel);
    // Must come before the scheme tests: a footnote link carries the page scheme as well and would
    // otherwise be looked up as a file.
    if (const std::optional<QString> anchor = footNoteAnchor(url))
        return make(Kind::scrollToAnchor, {}, *anchor);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        return make(Kind::openInBrowser, url);
    if (scheme == u"quirnel" || scheme == u"nv" || scheme == u"nvalt")
        return make(Kind::route, url);
    if (scheme == u"file")
        return make(Kind::reveal, url);
    if (scheme == pageScheme) {
        // A page address that names no local file falls through to the cancel below.
        if (const std::optional<QUrl> file = fileTarget(url.toString(QUrl::FullyEncoded), imagesFolder))
            return make(Kind::reveal, *file);
    }
    return make(Kind::cancel);
}

std::optional<QString> PreviewLinkPolicy::footNoteAnchor(const QUrl &url) {
    // Only our own pages: an outside page called index.html is an outside link.
    if (url.scheme() != pageScheme)
        return std::nullopt;
    // Taken fully encoded, so the anchor returned is still percent-encoded.
    const QString absolute = url.toString(QUrl::FullyEncoded);
    if (std::optional<QString> anchor = afterOnly(absolute, QStringLiteral("/index.html#")))
        return anchor;
    return afterOnly(absolute, QStringLiteral("/MPreview.bundle/#"));
}

// Scripts for finding an anchor's offset, from the exact id to looser matches by text. Only the
// last turns hyphens into spaces: "my-part" is looked up there as "my part".
QStringList PreviewLinkPolicy::anchorLookups(const QString &anchor) {
    QString spaced = anchor;
    spaced.replace(u'-', u' ');
    return {QStringLiteral("document.getElementById(%1).offsetTop").arg(quoted(anchor)),
            QStringLiteral("getElementsByText(%1)[0].offsetTop").arg(quoted(anchor)),
            QStringLiteral("getElementsByTextContent(%1).offsetTop").arg(quoted(spaced))};
}

std::optional<QUrl> PreviewLinkPolicy::fileTarget(const QString &address, const QUrl &imagesFolder) {
    const QString trimmed = address.trimmed();
    QString text = QUrl::fromPercentEncoding(trimmed.toUtf8());
    // Decoding bytes that are not valid UTF-8 yields replacement characters; the address is then
    // used undecoded, unless it held such a character from the start.
    if (text.contains(QChar::ReplacementCharacter) && !trimmed.contains(QChar::ReplacementCharacter))
        text = trimmed;
    // The page itself; a view's page folder is "wkPreview/<view>".
    static const QRegularExpression ownPage(QStringLiteral("wkPreview/[^/]+/index\\.html|MPreview\\.bundle/(index\\.html|#)"));
    if (ownPage.match(text).hasMatch())
        return std::nullopt;
    // An address the page resolved against its own place, under our scheme or in the page
    // folder on disk, is relative to the note again.
    static const QRegularExpression ownPrefix(QStringLiteral("^.*?/(wkPreview/[^/]+|MPreview\\.bundle)/"));
    const QRegularExpressionMatch prefix = ownPrefix.match(text);
    if (prefix.hasMatch())
        text = QStringLiteral("./") + text.mid(prefix.capturedEnd());
    const std::optional<QUrl> url = createURL(text, imagesFolder);
    if (!url || !url->isLocalFile())
        return std::nullopt;
    return url;
}

std::optional<QUrl> PreviewLinkPolicy::quickLookTarget(const QString &path) {
    const QUrl url(QStringLiteral("file://") + path.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile() || url.path().isEmpty())
        return std::nullopt;
    return url;
}
