/*
 * Builds a full HTML page from a note's rendered body and the index.html template in the resource
 * folder. A page is made in two steps: pageLook gathers what depends on settings, appearance and
 * the note, and fillTemplate puts that look and the body into the template's placeholders. The web
 * path decides the kind of page. Empty means a page shown or printed by the app, with its style
 * sheets written in where possible; otherwise the body is wrapped with a footer and download
 * button, and the sheets stay linked. Without a readable template there is no page at all.
 */
#include "core/Business/PreviewPage.h"

#include "core/Business/Note.h"
#include "core/Extensions/PercentEncoding.h"
#include "core/Extensions/UrlPaths.h"
#include "core/ProductAddresses.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The block the page template's policy lets run by its SHA-256 hash: change both together.
const QString mathJaxBlock = QStringLiteral(R"js(    <script>
    MathJax = {
      tex: {
        inlineMath: [
            ['$', '$'],
            ['\\(', '\\)'],
            ['$$', '$$'],
            ['\\((', '\\))']
        ]
      }
    };
    </script>
    <script id="MathJax-script" async src="{WEB_PATH}js/tex-mml-chtml.js"></script>)js");

// Goes in front of the article, as part of the body webWrapper builds. The footer is fixed over
// the bottom of the window, so the article's bottom margin leaves room to scroll its last lines
// up. At 600 pixels or narrower the download button loses its label and keeps only the icon.
const QString webStyle = QStringLiteral(R"css(<style>
    article { max-width: 1280px; margin: 0 auto; margin-bottom: 70px; }
    footer { max-width: 1280px; margin: 0 auto; background: white; position: fixed; left: 0; right: 0; bottom: 0; height: 60px; width: 100%; padding: 10px 20px 20px 20px; border-top: 1px solid gray; }
    img.logo { display: inline-block; height: 32px; width: 32px; }
    .footer__span { display: inline-block; line-height: 32px; margin: 3px 0 0 0; }
    .share-button { border: 1px solid #eee; border-radius: 4px; color: #999; cursor: pointer; display: inline-block; font-weight: 600; line-height: 1.7; padding: 6px 17px; text-decoration: none; }
    .share-button:hover { border-color: #ddd; box-shadow: 0.1em 0.1em 0.3em rgba(0, 0, 0, 0.05); color: #777; }
    h1 { margin-top: 0px; }
    body { margin: 0 20px; }
    @media screen and (max-width: 600px) { .share-button .label { display: none; } }
    .macos ul.cb { margin-left: 0; }
</style>
)css");

const QString downloadIcon = QStringLiteral(
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path d="M0 0h24v24H0z" fill="none"/><path d="M4 19h16v-7h2v8a1 1 0 0 1-1 1H3a1 1 0 0 1-1-1v-8h2v7zM14 9h5l-7 7-7-7h5V3h4v6z"/></svg>)svg");

// Nothing without a resource folder or when the read fails, which fillTemplate passes on to its
// caller; only a failed open or read is logged.
std::optional<QString> readTemplate() {
    const std::optional<QString> folder = PreviewPage::resourceFolder();
    if (!folder)
        return std::nullopt;
    QFile file(*folder + QStringLiteral("/index.html"));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // Two failures end here: a file that did not open, and one that opened but broke off while
    // being read, whose partial bytes must not pass for a template.
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        Log::line(QStringLiteral("Preview template: ") + file.errorString());
        return std::nullopt;
    }
    return QString::fromUtf8(bytes);
}

// The page's own style sheets written into it, where they stand. A linked sheet holds back
// the page's first frame until it has come through the page's scheme, which on a long note
// delivers it only after most of the note. A sheet that refers to other files keeps its link:
// its addresses lead from its own folder. Only the template's head: the note's own links stay.
QString withStyleSheetsInline(const QString &page, const QString &folder) {
    // The address may hold no colon, so one with a scheme, such as "https:", never matches. The
    // tag must be written exactly like this; another attribute or order leaves the link as it is.
    static const QRegularExpression link(QStringLiteral("<link rel=\"stylesheet\" href=\"([^\":]+)\">"));
    const qsizetype headEnd = page.indexOf(QLatin1String("</head>"));
    if (headEnd < 0)
        return page;
    QString result;
    qsizetype done = 0;
    // Each skipped link simply stays: `done` does not move, so the next copy takes it along. With
    // links at 100 to 150 and 200 to 250 and only the second one inlined, the copy runs from 0 to
    // 200 and so includes the first link.
    for (auto it = link.globalMatch(QStringView(page).left(headEnd)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // An address that pathInside does not resolve within the folder gives no path, and its
        // link is kept.
        const std::optional<QString> path = pathInside(folder, match.captured(1));
        QFile file(path.value_or(QString()));
        if (!path || !file.open(QIODevice::ReadOnly))
            continue;
        const QString sheet = QString::fromUtf8(file.readAll());
        // Besides sheets that refer to other files, one containing "</" is left linked, since that
        // could end the style element early and spill the rest into the page.
        if (file.error() != QFileDevice::NoError || sheet.contains(QLatin1String("url(")) ||
            sheet.contains(QLatin1String("@import")) || sheet.contains(QLatin1String("</")))
            continue;
        result += QStringView(page).mid(done, match.capturedStart() - done);
        result += QStringLiteral("<style>") + sheet + QStringLiteral("</style>");
        done = match.capturedEnd();
    }
    // No sheet was inlined, so the page goes back as it came.
    if (done == 0)
        return page;
    result += QStringView(page).mid(done);
    return result;
}

} // namespace

// Both steps at once, for a single page. The look does not depend on the body, so a caller with
// several bodies for one note can take pageLook once and call fillTemplate for each.
std::optional<QString> PreviewPage::htmlFromTemplate(const QString &html, const std::optional<QString> &webPath,
                                                     bool print, const std::optional<QString> &archivePath,
                                                     const Note *note) {
    return fillTemplate(html, pageLook(webPath, print, archivePath, note));
}

// Reads the settings and the appearance at the time of the call; a look kept longer does not
// follow later changes. A missing web path and an empty one mean the same, and without a note the
// title is empty.
PreviewPage::PageLook PreviewPage::pageLook(const std::optional<QString> &webPath, bool print,
                                            const std::optional<QString> &archivePath, const Note *note) {
    PageLook look;
    look.webPath = webPath.value_or(QString());
    look.archivePath = archivePath;
    look.title = note ? note->getTitle().value_or(QString()) : QString();
    // The archive path turns dark mode off here, while the web path forces the light sheet in the
    // next line. A web page therefore needs both paths for its appearance and its style to agree.
    look.darkmode = !archivePath && UserDataService::instance().isDark() && !print;
    look.style = getPreviewStyle(print, !look.webPath.isEmpty());
    look.mathJax = getMathJaxJS();
    return look;
}

// Takes settings only through the look, and `html` goes in as it is, unescaped; only the title is
// escaped here.
std::optional<QString> PreviewPage::fillTemplate(const QString &html, const PageLook &look) {
    // Read for every page, so an edited template shows at the next render.
    std::optional<QString> page = readTemplate();
    if (!page)
        return std::nullopt;

    const QString &web = look.webPath;
    const QString body = web.isEmpty() ? html : webWrapper(html, look.archivePath.value_or(QString()));

    // In this order, each over the whole page as the earlier ones left it: a "{WEB_PATH}" the
    // style, the MathJax block or the body brings in is filled too.
    page->replace(QStringLiteral("{TITLE}"), look.title.toHtmlEscaped());
    page->replace(QStringLiteral("{INLINE_CSS}"), look.style);
    page->replace(QStringLiteral("{MATH_JAX_JS}"), look.mathJax);
    page->replace(QStringLiteral("{QUIRNEL_APPEARANCE}"), look.darkmode ? QStringLiteral("darkmode") : QString());
    page->replace(QStringLiteral("{QUIRNEL_PLATFORM}"), QStringLiteral("macos"));
    page->replace(QStringLiteral("{QUIRNEL_PREVIEW}"), web.isEmpty() ? QStringLiteral("true") : QStringLiteral("false"));
    // Put in after the other placeholders, so a note that contains the text "{TITLE}" keeps it as
    // written. Only "{WEB_PATH}" is still replaced inside the body.
    page->replace(QStringLiteral("{NOTE_BODY}"), body);
    page->replace(QStringLiteral("{WEB_PATH}"), web);
    // Has to follow the replacement of "{WEB_PATH}": with an empty web path, an address such as
    // "{WEB_PATH}css/a.css" has become "css/a.css", which can be looked up in the resource folder.
    if (web.isEmpty())
        if (const std::optional<QString> folder = resourceFolder())
            return withStyleSheetsInline(*page, *folder);
    return page;
}

// Empty when the setting is off, so the placeholder disappears and the page loads no MathJax.
QString PreviewPage::getMathJaxJS() {
    return UserDefaultsManagement::mathJaxPreview() ? mathJaxBlock : QString();
}

// The result takes the place of the plain body in the template, so it is a fragment without html
// or head tags of its own.
QString PreviewPage::webWrapper(const QString &html, const QString &archivePath) {
    // Percent encoding makes the path a valid address, then HTML escaping lets it stand in the
    // quoted href. In the other order the encoding would work on the characters of the entities. A
    // path that cannot be encoded gives an empty href.
    const QString archive =
        addingPercentEncoding(archivePath, PercentEncodingSet::urlPathAllowed).value_or(QString()).toHtmlEscaped();
    QString page = webStyle;
    page += QStringLiteral("<article>\n") + html + QStringLiteral("\n</article>\n");
    page += QStringLiteral("<footer>\n<span class=\"footer__span\">Powered by <a href=\"") + ProductAddresses::site().toString() +
            QStringLiteral("\" target=\"_blank\">Quirnel App</a> <img class=\"logo\" src=\"") + ProductAddresses::icon().toString() +
            QStringLiteral("\" style=\"margin: 0 0 -10px 0;\"></span>\n");
    page += QStringLiteral("<a class=\"share-button\" href=\"") + archive +
            QStringLiteral("\" style=\"float: right; text-decoration: none;\">"
                           "<span class=\"label\" style=\"vertical-align: middle;\">Download</span>"
                           "<span style=\"display: inline-block; height: 22px; width: 22px; vertical-align: middle;\">") +
            downloadIcon + QStringLiteral("</span></a>\n</footer>\n");
    return page;
}
