// Note commands of every editor.
#include "app/EditorViewController.h"

#include "app/AppDelegate.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHost.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "core/AttributedString.h"
#include "core/Business/NameHelper.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/UserDefaultsManagement.h"
#include "platform/DesktopNotifications.h"
#include "platform/FileManagerReveal.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

#include <filesystem>
#include <system_error>

namespace {

// Letters, marks and digits of any script stay; everything else goes as %XX of its UTF-8 bytes.
QString percentEncodedAlphanumerics(const QString &text) {
    // Works by code point, so a character stored as a surrogate pair is tested and encoded whole.
    // The title "A & é" gives "A%20%26%20é": the spaces and the ampersand are escaped, the
    // accented letter stays.
    QString encoded;
    for (const char32_t point : text.toUcs4()) {
        if (QChar::isLetterOrNumber(point) || QChar::isMark(point)) {
            encoded += QString::fromUcs4(&point, 1);
            continue;
        }
        // The cast to unsigned char keeps bytes from 0x80 up positive; a negative value would
        // print as a long run of hex digits. The euro sign, bytes E2 82 AC, becomes "%E2%82%AC",
        // and the field width of 2 pads a small byte such as 0A with its zero.
        for (const char byte : QString::fromUcs4(&point, 1).toUtf8())
            encoded += u'%' + QStringLiteral("%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return encoded;
}

// A desktop notification with the link as its body.
void notifyUrlCopied(const QString &link) {
    DesktopNotifications().post(QCoreApplication::translate("EditorViewController", "URL has been copied to clipboard"), link);
}

// A bundle or pack is copied as it lies; the file watcher brings the copy into the library.
void copyAsFiles(const QUrl &from, const QUrl &to) {
    // This overload reports a filesystem error through the code instead of throwing it out of the
    // menu command.
    std::error_code failed;
    std::filesystem::copy(from.toLocalFile().toStdString(), to.toLocalFile().toStdString(),
                          std::filesystem::copy_options::recursive, failed);
}

// Folds "no selection" and "empty selection" into one null result, so callers need a single test.
std::shared_ptr<Note> firstNote(const std::optional<QList<std::shared_ptr<Note>>> &notes) {
    return notes && !notes->isEmpty() ? notes->first() : nullptr;
}

// Prefers getTitle() and falls back to title() when that holds no value. Link, clipboard and
// back-link search all use it, so they agree on the name of a note.
QString titleOf(const Note &note) {
    return note.getTitle().value_or(note.title());
}

}

// createNote() may give null, and then no window is opened.
void EditorViewController::createInNewWindow() {
    if (const auto note = createNote(QString(), QString(), std::nullopt, true))
        openInNewWindow(note, std::nullopt, false);
}

void EditorViewController::quickNote() {
    const auto note = createNote(QString(), QString(), std::nullopt, true);
    if (!note)
        return;
    if (const MainWindowController *main = AppDelegate::mainWindowController; main && main->window()) {
        QWidget *window = main->window();
        window->raise();
        window->activateWindow();
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            window->showMinimized();
    }
    openInNewWindow(note, std::nullopt, false);
}

void EditorViewController::finderMenu() {
    const auto notes = getSelectedNotes();
    if (!notes || notes->isEmpty())
        return;
    // Gathers the whole selection first so the file manager gets one request instead of one per
    // note.
    QList<QUrl> urls;
    for (const auto &note : *notes)
        urls.append(note->url());
    showItemsInFileManager(urls);
}

void EditorViewController::copyURL() {
    const auto note = firstNote(getSelectedNotes());
    if (!note)
        return;
    // The title is a query value here, so characters such as "&" or "#" must be escaped or they
    // would cut it short.
    const QString link = QStringLiteral("quirnel://find?id=") + percentEncodedAlphanumerics(titleOf(*note));
    QApplication::clipboard()->setText(link);
    notifyUrlCopied(link);
}

void EditorViewController::copyTitle() {
    if (const auto note = firstNote(getSelectedNotes()))
        QApplication::clipboard()->setText(titleOf(*note));
}

// Takes one of two ways per note: bundles and encrypted notes are copied on disk, other notes are
// rebuilt in memory, saved and then listed. A note that can't be copied is skipped with continue,
// so the rest of the selection still goes through.
void EditorViewController::duplicate() {
    const auto notes = getSelectedNotes();
    if (!notes)
        return;
    for (const auto &note : *notes) {
        const QUrl copyUrl = NameHelper::generateCopy(note->url());
        if (note->isTextBundle() || note->isEncrypted()) {
            copyAsFiles(note->url(), copyUrl);
            continue;
        }
        const std::shared_ptr<Project> project = note->project();
        if (!project)
            continue;
        // The text is read from memory below, so a note not loaded yet must be read from disk
        // first.
        if (!note->isLoaded())
            note->forceReload();
        // The Markdown as written, so the attachment links below can be retargeted in it.
        const AttributedString source = unloadAttachments(note->content());
        auto copy = std::make_shared<Note>(QFileInfo(copyUrl.fileName()).completeBaseName(), project,
                                           NoteType::Markdown, note->container());
        // The copy keeps the source's extension: "Idea.md" gives "Idea Copy.md" whatever the
        // extension setting says.
        copy->setUrl(copyUrl);
        // Has to follow setUrl(), which replaces the URL the constructor started with.
        copy->parseURL(false);
        // Passes on the plain string alone, so no attributes of the source's text reach the copy.
        // It also has to come before the attachments are moved, since that step works on the
        // copy's text.
        copy->setContent(AttributedString(source.string()));
        if (note->container() == NoteContainer::none) {
            // The attachments are listed from the note's own content, because in source they are
            // already back to Markdown text.
            for (const AttachmentDetails &attachment : getImagesAndFiles(note->content()))
                copy->move(attachment.url, attachment.path, project, true);
        }
        // Only a saved copy gets a row: a row of a note that is not on the disk would lie.
        if (!copy->save())
            continue;
        Storage::shared().add(copy);
        if (MainWindowHost *main = mainViewController())
            main->insertRows(QList<std::shared_ptr<Note>>{copy});
    }
}

void EditorViewController::toggleContainer() {
    const auto notes = getSelectedNotes();
    const auto first = firstNote(notes);
    if (!first)
        return;
    // The first selected note decides for all, so a mixed selection ends up uniform. With a plain
    // note first and a bundle second, both get textBundleV2; with the bundle first, both get none.
    // Encrypted packs are left as they are.
    const NoteContainer target = first->isTextBundle() ? NoteContainer::none : NoteContainer::textBundleV2;
    for (const auto &note : *notes) {
        if (note->container() != NoteContainer::encryptedTextPack)
            note->convertContainer(target);
    }
}

namespace {

// Both fonts at `size(current)`; a size below 1 keeps the font's own.
template <typename Size> void resizeEditorFonts(Size size) {
    // The size function sees each font's own size, so a zoom keeps the gap between the two: code
    // 12 and note 14 become 13 and 15. Zooming out from 1 asks for 0 and leaves the font at 1. A
    // font sized in pixels reports -1, so a zoom step gives 0 or -2 and leaves it unchanged too.
    const auto resized = [&](QFont font) {
        const int wanted = size(font.pointSize());
        if (wanted >= 1)
            font.setPointSize(wanted);
        return font;
    };
    // Both settings are stored before reloadFonts() is called, so the editors pick up the new pair
    // together.
    UserDefaultsManagement::setCodeFont(resized(UserDefaultsManagement::codeFont()));
    UserDefaultsManagement::setNoteFont(resized(UserDefaultsManagement::noteFont()));
    // Every open editor shows them at once: the main window's and each note window's.
    if (MainWindowHost *main = EditorViewController::mainViewController())
        main->reloadFonts();
}

}

void EditorViewController::actualSize() {
    // Ignores the current size, so both fonts end at the same default and any gap between them is
    // gone.
    resizeEditorFonts([](int) { return UserDefaultsManagement::DefaultFontSize; });
}

void EditorViewController::zoomIn() {
    resizeEditorFonts([](int size) { return size + 1; });
}

void EditorViewController::zoomOut() {
    resizeEditorFonts([](int size) { return size - 1; });
}

void EditorViewController::importNote() {
    QWidget *content = view();
    // The panel lives on the stack because exec() blocks until it closes. Cancelling returns
    // before anything is imported.
    QFileDialog panel(content ? content->window() : nullptr);
    panel.setObjectName(QStringLiteral("importPanel"));
    panel.setFileMode(QFileDialog::ExistingFiles);
    panel.setOption(QFileDialog::ReadOnly);
    if (panel.exec() != QDialog::Accepted)
        return;
    importFiles(panel.selectedUrls());
}

void EditorViewController::importFiles(const QList<QUrl> &urls) {
    MainWindowHost *main = mainViewController();
    if (!main || urls.isEmpty())
        return;
    // Files go to the folder selected in the main window, or to the storage's default folder when
    // none is selected. With neither, nothing is copied.
    std::shared_ptr<Project> folder = main->getSelectedProject();
    if (!folder)
        folder = Storage::shared().getDefault();
    if (!folder)
        return;
    for (const QUrl &url : urls)
        main->copy(folder, url);
}

void EditorViewController::openWindow() {
    const MainWindowHost *main = mainViewController();
    if (!main)
        return;
    // Takes the note selected in the main window's list, which need not be the one this
    // controller's editor shows.
    if (const auto note = main->listSelectedNote())
        openInNewWindow(note, std::nullopt, false);
}

void EditorViewController::showBackLinks() {
    AppDelegate *delegate = AppDelegate::shared();
    // The active window decides whose links are searched, so from a separate note window it is
    // that window's note and not the main list's.
    const EditorViewController *key = contentViewController(QApplication::activeWindow());
    MainWindowHost *main = mainViewController();
    const std::shared_ptr<Note> shown = key ? key->editorNote() : nullptr;
    if (!delegate || !shown || !main)
        return;
    // The title is read before the main editor is cleared, because that editor may be the one
    // showing the note. A note titled "Plan" leads to a search for "[[Plan]]".
    const QString title = titleOf(*shown);
    if (EditTextView *mainEditor = main->mainEditor())
        mainEditor->clear();
    delegate->search(QStringLiteral("[[") + title + QStringLiteral("]]"));
}
