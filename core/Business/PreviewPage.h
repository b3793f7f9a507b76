#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class Note;

// Every page that shows a note (the live preview, the printed page, the published web page):
// the page template of the page resources filled with the note's HTML, fonts, colours and code
// theme; the note's local files brought beside the page; page folders made from the resources.
// Called on the main thread: it reads the settings, the appearance and the main editor; the
// functions said to be are safe on any thread.
class PreviewPage {
public:
    PreviewPage() = delete;

    // The main window's editor as the pages need it: its horizontal text inset, absent while
    // the main window has no editor. Set by the main window; without one there is no editor.
    using MainEditorProvider = std::function<std::optional<double>()>;
    static void setMainEditorProvider(MainEditorProvider provider);
    static std::optional<double> mainEditorInset();

    // Page folders, each a subfolder of the private temporary folder.
    static const QString previewFolderName; // "wkPreview"
    static const QString printFolderName;   // "Print"
    static const QString uploadFolderName;  // "Upload"
    // The page folder of one preview view, "wkPreview/<view>": each view has its own, so two
    // previews never overwrite each other's images. Made when missing; absent without the
    // private temporary folder or for a name that is not a plain one.
    static std::optional<QString> previewPageFolder(const QString &view);
    // That folder and everything in it goes: the view closed, or its note locked.
    static void removePreviewPageFolder(const QString &view);

    // The page resources "MPreview.bundle": <executable dir>/../share/quirnel/MPreview.bundle,
    // absent when that is no folder.
    static std::optional<QString> resourceFolder();
    // Pages made from other resources (a test's); nullopt goes back to the installed ones.
    static void setResourceFolder(const std::optional<QString> &folder);

    // --- The page ---

    // The template "index.html" with its eight placeholders filled. A web path that is not
    // empty makes a web page: light code theme, the web wrapper around the HTML. Absent when the
    // resources or the template cannot be read; callers keep the page they have.
    static std::optional<QString> htmlFromTemplate(const QString &html, const std::optional<QString> &webPath,
                                                   bool print, const std::optional<QString> &archivePath,
                                                   const Note *note);
    // What the template takes from the main thread (the note's title, the style with the
    // settings' fonts and the main editor's margin, the appearance), read there so that the page
    // can be filled on a worker: htmlFromTemplate is fillTemplate of pageLook.
    struct PageLook {
        QString title;
        QString style;
        QString mathJax;
        bool darkmode = false;
        QString webPath;
        std::optional<QString> archivePath;
    };
    static PageLook pageLook(const std::optional<QString> &webPath, bool print, const std::optional<QString> &archivePath,
                             const Note *note);
    // From any thread.
    static std::optional<QString> fillTemplate(const QString &html, const PageLook &look);
    // The style element with the note's fonts, line heights, image width, tag colour, editor
    // margin and code theme, from "<style>" to "</style>".
    static QString getPreviewStyle(bool print, bool forceLightTheme);
    // The MathJax block when "mathJaxPreview" is on, else empty.
    static QString getMathJaxJS();
    // A published page's body: the HTML as an article, a footer with a link to the note's ZIP
    // file (`archivePath`, beside the page).
    static QString webWrapper(const QString &html, const QString &archivePath);
    // The note font's family as the style names it: hidden system names (a leading ".") as
    // "Helvetica Neue".
    static QString styleFontFamily(const QString &family);

    // --- Assembly ---

    // Where relative image and file addresses of the note lead: a TextBundle's own folder,
    // else the folder that holds the note.
    static QUrl imagesFolder(const Note &note);
    // Image tags of the note's other files become placards with the file's name and size
    // (with `showButton`), or lose their source; nothing changes without a main editor.
    static QString loadAttachments(const QString &html, const Note &note, bool showButton);
    // The same with the main editor's presence read before, from any thread.
    static QString loadAttachments(const QString &html, const Note &note, bool showButton, bool withMainEditor);
    // Copies the local images inside `imagesStorage` to the same relative places inside the
    // page folder `at` and rewrites their tags; addresses for a web page point under "i/". Each
    // tag gets the picture's proportions where they are known; with `deferred` such a tag keeps
    // its address as "data-src", which the page's script makes its source as it nears the view.
    // With `copiesLater` the copies are listed there instead of made, for copyImage afterwards.
    struct ImageCopy {
        QString source;
        QString target;
        // The folder the source was found inside.
        QString imagesFolder;
    };
    static QString loadImages(const QUrl &imagesStorage, const QString &html, const QUrl &at, bool web,
                              bool deferred = false, QList<ImageCopy> *copiesLater = nullptr);
    // One copy loadImages listed, made as it would have made it; from any thread.
    static void copyImage(const ImageCopy &copy, const QString &pageFolder);
    // Fills the page folder from the resources (unless it holds "index.html" and "main.css")
    // and writes the page as its "index.html"; answers that file, absent without resources.
    static std::optional<QUrl> createTemporaryBundle(const QString &pageHTMLString, const QUrl &at);
    // The whole page of one note into the page folder; a web page also gets the note's ZIP file.
    static std::optional<QUrl> buildPage(const Note &note, const QUrl &at, bool web, bool print);
    // The page built anew in the emptied private temporary subfolder `folderName`, so nothing of
    // an earlier note's page is left; answers its "index.html".
    static std::optional<QUrl> buildPageInFreshFolder(const Note &note, const QString &folderName, bool web, bool print);
    // The web page of the note built anew in the emptied "Upload" folder, for publishing;
    // answers its "index.html" (its archive lies beside it).
    static std::optional<QUrl> buildUploadPage(const Note &note);
};
