#pragma once

// A small library on disk for the selection tests, and the main window started over it.

#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/View/NotesTableView.h"
#include "app/View/SidebarModel.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/StandardFolders.h"
#include "tests/app/AppTestSupport.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QObject>

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace SelectionLibrary {

inline QString root() {
    return StandardFolders::defaultStorageRoot();
}

// A note file of a test library, its path under the root.
struct NoteFile {
    const char *path;
    const char *text;
};

inline void writeNotes(std::initializer_list<NoteFile> notes) {
    for (const NoteFile &note : notes)
        NoteTestSupport::writeFile(root() + QString::fromUtf8(note.path), note.text);
}

// Written before the first start: notes in the root and in folders, one folder with a child,
// one nested two deep, and a locked encrypted folder. The notes of Ideas carry the tags errands
// and travel/europe.
inline void write() {
    writeNotes({
        {"/Shopping.md", "# Shopping\n\nMilk and oats.\n"},
        {"/Books/Reading list.md", "# Reading list\n\nThree novels.\n"},
        {"/Books/Fiction/Dune.md", "# Dune\n\nSand.\n"},
        {"/Ideas/Garden.md", "# Garden\n\nTomatoes by the wall. #errands\n"},
        {"/Ideas/Seeds.md", "# Seeds\n\nOrder in March. #travel/europe\n"},
        {"/Work/Budget.md", "# Budget\n\nTwelve lines.\n"},
        {"/Work/Plans/Roadmap.md", "# Roadmap\n\nThree steps.\n"},
        {"/Work/Plans/Later/Someday.md", "# Someday\n\nMaybe.\n"},
    });
    NoteTestSupport::writeFile(root() + QStringLiteral("/Vault/.encrypt"));
    NoteTestSupport::writeFile(root() + QStringLiteral("/Vault/Inner/Secret.md"), "# Secret\n");
}

// Starts the window over the library and waits until the start-up stages have run.
std::unique_ptr<MainWindowController> start();

// The row shown as `label`, searched through the whole tree.
inline QModelIndex row(const SidebarModel &model, const QString &label, const QModelIndex &parent = {}) {
    for (int at = 0; at < model.rowCount(parent); ++at) {
        const QModelIndex index = model.index(at, 0, parent);
        if (index.data().toString() == label)
            return index;
        if (const QModelIndex below = row(model, label, index); below.isValid())
            return below;
    }
    return {};
}

// Exactly the rows shown as `labels` selected in the sidebar, then the list rebuilt for them.
void choose(SidebarOutlineView &outline, const QStringList &labels);

inline std::shared_ptr<Project> folder(const char *relative) {
    return Storage::shared().getProjectBy(QUrl::fromLocalFile(root() + QString::fromUtf8(relative)));
}

inline std::shared_ptr<Note> note(const char *relative) {
    return Storage::shared().getBy(QUrl::fromLocalFile(root() + QString::fromUtf8(relative)));
}

// The list's selected rows, in order.
inline QList<int> selectedRows(const NotesTableView &list) {
    QList<int> rows;
    for (const QModelIndex &index : list.selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace SelectionLibrary
