/*
 * Runs the link policy over tables of addresses and compares its decisions, without a web view.
 * One table covers navigations, where the result depends on the address, on whether it was clicked
 * and on the frame. The other covers addresses to be opened as files, which are mapped from the
 * page's own scheme or its temporary folder back to the note's folder. The last test checks the
 * script expressions used to find an anchor.
 */
#include "core/Business/PreviewLinkPolicy.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using Kind = PreviewLinkPolicy::Action::Kind;

// Stands for the note's folder. Page-relative targets are resolved against it, and nothing has to
// exist there, since the expectations are plain address comparisons.
const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/notes/Work"));

// Turns the kind into a word so that a failed comparison reads "cancel" against "reveal". The
// switch has no default, which lets the compiler warn when a new kind is not listed; the final
// return covers values outside the enum.
std::string name(Kind kind) {
    switch (kind) {
    case Kind::allow: return "allow";
    case Kind::cancel: return "cancel";
    case Kind::scrollToAnchor: return "scroll";
    case Kind::openInBrowser: return "browser";
    case Kind::route: return "route";
    case Kind::reveal: return "reveal";
    }
    return "?";
}

TEST(PreviewLinkPolicyTest, ClickedLinksAndPageLoads) {
    struct Case {
        const char *url;
        bool clicked;
        bool mainFrame;
        Kind kind;
        const char *target; // anchor or URL acted on
    } cases[] = {
        // The view's own loads and what the page loads into its frames under our scheme.
        {"quirnel-page://p1/MPreview.bundle/", false, true, Kind::allow, ""},
        {"quirnel-page://p1/wkPreview/p1/index.html", false, true, Kind::allow, ""},
        {"about:blank", false, true, Kind::allow, ""},
        {"about:blank", false, false, Kind::cancel, ""},
        // A note's refresh tag or form may not take the page away.
        {"https://example.com/", false, true, Kind::cancel, ""},
        {"file:///home/user/.ssh/id_ed25519", false, true, Kind::cancel, ""},
        // Clicks: anchors of both routes scroll.
        {"quirnel-page://p1/wkPreview/p1/index.html#fn1", true, true, Kind::scrollToAnchor, "fn1"},
        {"quirnel-page://p1/MPreview.bundle/#fn1", true, true, Kind::scrollToAnchor, "fn1"},
        {"quirnel-page://p1/MPreview.bundle/#two%20words", true, true, Kind::scrollToAnchor, "two%20words"},
        // An outside page that happens to be an index.html is an outside link.
        {"https://example.com/index.html#a", true, true, Kind::openInBrowser, "https://example.com/index.html#a"},
        {"https://example.com/page", true, true, Kind::openInBrowser, "https://example.com/page"},
        {"mailto:me@example.com", true, true, Kind::openInBrowser, "mailto:me@example.com"},
        {"quirnel://find?id=X", true, true, Kind::route, "quirnel://find?id=X"},
        {"nv://make?title=a", true, true, Kind::route, "nv://make?title=a"},
        // Local files are shown in the file manager, never opened or run.
        {"file:///tmp/x.sh", true, true, Kind::reveal, "file:///tmp/x.sh"},
        {"quirnel-page://p1/wkPreview/p1/files/report.pdf", true, true, Kind::reveal, "file:///notes/Work/files/report.pdf"},
        {"quirnel-page://p1/MPreview.bundle/files/a%20b.pdf", true, true, Kind::reveal, "file:///notes/Work/files/a%20b.pdf"},
        {"quirnel-page://p1/wkPreview/p1/index.html", true, true, Kind::cancel, ""},
        {"javascript:alert(1)", true, true, Kind::cancel, ""},
        {"ftp://example.com/x", true, true, Kind::cancel, ""},
        {"", true, true, Kind::cancel, ""},
    };
    for (const Case &test : cases) {
        const PreviewLinkPolicy::Action action =
            PreviewLinkPolicy::decide(QUrl(QString::fromUtf8(test.url)), test.clicked, test.mainFrame, false, folder);
        EXPECT_EQ(name(action.kind), name(test.kind)) << test.url;
        // A scroll carries its target in the anchor, the other kinds in the URL, which is expected
        // to be empty for allow and cancel. Full encoding keeps the "%20" of "files/a%20b.pdf"
        // visible, so the table compares the encoded form.
        const QString target = action.kind == Kind::scrollToAnchor ? action.anchor : action.url.toString(QUrl::FullyEncoded);
        EXPECT_EQ(target.toStdString(), test.target) << test.url;
    }
    // A navigation without address: only while the view loads a page of its own.
    EXPECT_EQ(PreviewLinkPolicy::decide(QUrl(), false, true, true, folder).kind, Kind::allow);
    EXPECT_EQ(PreviewLinkPolicy::decide(QUrl(), false, true, false, folder).kind, Kind::cancel);
}

TEST(PreviewLinkPolicyTest, OpenedAddresses) {
    // Surrounding white space and a "./" before a full page address are dropped, and "%20" is
    // decoded. Everything up to "wkPreview/p3/" or "MPreview.bundle/" is replaced by the note's
    // folder, so ".../wkPreview/p3/i/a.png" gives "/notes/Work/i/a.png". An absolute path without
    // such a part stays as it is; anchors within the page and web addresses give no file.
    struct Case {
        const char *address;
        const char *file; // "" for nothing
    } cases[] = {
        {" ./i/photo%20one.png \n", "/notes/Work/i/photo one.png"},
        {"./quirnel-page://p3/wkPreview/p3/i/a.png", "/notes/Work/i/a.png"},
        {"/run/user/1000/quirnel/wkPreview/p3/i/a.png", "/notes/Work/i/a.png"},
        {"quirnel-page://p3/MPreview.bundle/files/a.pdf", "/notes/Work/files/a.pdf"},
        {"/home/user/Documents/x.pdf", "/home/user/Documents/x.pdf"},
        {"quirnel-page://p3/wkPreview/p3/index.html#fn1", ""},
        {"quirnel-page://p3/MPreview.bundle/#top", ""},
        {"https://example.com/a.png", ""},
    };
    for (const Case &test : cases) {
        const std::optional<QUrl> file = PreviewLinkPolicy::fileTarget(QString::fromUtf8(test.address), folder);
        // No target is turned into an empty string, which lets one column of the table express
        // both results.
        EXPECT_EQ(file ? file->toLocalFile().toStdString() : std::string(), test.file) << test.address;
    }
    EXPECT_EQ(PreviewLinkPolicy::quickLookTarget(QStringLiteral("/notes/Work/files/a%20b.pdf"))->toLocalFile(),
              QStringLiteral("/notes/Work/files/a b.pdf"));
}

TEST(PreviewLinkPolicyTest, AnchorLookupsQuoteTheAnchor) {
    // The anchor is it's-a\b once C++ has read the literal. Inside the single-quoted script string
    // the quote and the backslash each need a backslash, or the anchor could end the string early.
    const QStringList lookups = PreviewLinkPolicy::anchorLookups(QStringLiteral("it's-a\\b"));
    // A wrong count has to stop the test here, because the lines below index the list.
    ASSERT_EQ(lookups.size(), 3);
    EXPECT_EQ(lookups[0], QStringLiteral("document.getElementById('it\\'s-a\\\\b').offsetTop"));
    EXPECT_EQ(lookups[1], QStringLiteral("getElementsByText('it\\'s-a\\\\b')[0].offsetTop"));
    // Only this lookup turns the hyphen into a space, so that an anchor like "it's-a" can match
    // the words of a heading.
    EXPECT_EQ(lookups[2], QStringLiteral("getElementsByTextContent('it\\'s a\\\\b').offsetTop"));
}

} // namespace
