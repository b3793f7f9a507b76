/*
 * Prints the note open in this editor by way of its web page: the page is built in a folder kept
 * for printing, addressed under the application's own scheme and handed to a Printer.
 */
#include "app/EditorViewController.h"

#include "app/Helpers/Printer.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/View/EditTextView.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewLinkPolicy.h"
#include "core/Business/PreviewPage.h"

#include <QDir>

void EditorViewController::printNotes(QObject *) {
    // The selection is just a condition here. What gets printed is the editor's own note.
    const std::optional<QList<std::shared_ptr<Note>>> selected = getSelectedNotes();
    if (!selected || selected->isEmpty())
        return;
    printMarkdownPreview();
}

void EditorViewController::printMarkdownPreview() {
    EditTextView *editor = vcEditor.data();
    const std::shared_ptr<Note> note = editor ? editor->note : nullptr;
    if (!note)
        return;
    QWidget *window = MainWindowController::shared();
    if (!window)
        window = editor->window();

    // Rebuilt for every print, so nothing of an earlier note's page is printed.
    const std::optional<QUrl> index = PreviewPage::buildPageInFreshFolder(*note, PreviewPage::printFolderName, false, true);
    if (!index)
        return;
    // Takes the bare file name from the built page's URL and names the folder again, so the local
    // path stays out of the address.
    const QUrl served(PreviewLinkPolicy::pageScheme + QStringLiteral("://print/") + PreviewPage::printFolderName + u'/' +
                      index->fileName());
    // Owned by its off-screen view, which the window owns.
    (new Printer(served, window))->printWeb();
}
