// Rows dragged out of the note list.
#include "app/View/NoteListModel.h"

#include "core/Business/Note.h"
#include "core/Extensions/NotePasteboard.h"
#include "core/Extensions/PasteboardType.h"

#include <QMimeData>

#include <algorithm>

QStringList NoteListModel::mimeTypes() const {
    return {QStringLiteral("text/uri-list"), PasteboardType::note};
}

// Collects each row once, however many indexes name it, and sorts them, because a selection need
// not arrive in list order. The caller owns the returned object.
QMimeData *NoteListModel::mimeData(const QModelIndexList &indexes) const {
    QList<int> rows;
    for (const QModelIndex &index : indexes)
        if (index.isValid() && !rows.contains(index.row()))
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    QList<QUrl> notes;
    QList<QUrl> files;
    for (const int row : std::as_const(rows)) {
        const auto note = noteAt(row);
        if (!note)
            continue;
        notes.append(note->url());
        // A note without a content file still goes into the notes' payload, so the two lists can
        // differ in length.
        if (const auto content = note->getContentFileURL())
            files.append(*content);
    }
    // Qt's item views start no drag when they get null here.
    if (notes.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setUrls(files);
    data->setData(PasteboardType::note, NotePasteboard::encode(notes));
    return data;
}

Qt::DropActions NoteListModel::supportedDragActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}
