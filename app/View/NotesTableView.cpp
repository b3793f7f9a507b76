#include "app/View/NotesTableView.h"

#include "app/View/ClickableTextField.h"
#include "app/View/NoteCellView.h"
#include "app/View/NoteListSettings.h"
#include "app/View/NoteListHost.h"
#include "core/BackgroundPause.h"
#include "core/Business/Note.h"
#include "core/Business/NotesDiff.h"
#include "core/Business/Project.h"
#include "core/Operation.h"

#include <QItemSelection>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>

NotesTableView::NotesTableView(QWidget *parent) : QListView(parent) {
    setObjectName(QStringLiteral("notesTableView"));
    setModel(&m_model);
    m_cellView = new NoteCellView(this);
    setItemDelegate(m_cellView);
    // Rows with thumbnails are higher than the others.
    setUniformItemSizes(false);
    // Measuring every row of a long list at once stalls typing in the search field: rows are
    // laid out a batch per turn of the event loop, from the top.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::DragOnly);
    contextMenu();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(20);

    m_thumbnails = new RowThumbnails(this);
    connect(m_thumbnails, &RowThumbnails::rowChanged, this, [this](int row) { update(m_model.index(row)); });
    // Rows scrolled far away let go of their thumbnails; the files stay in the cache.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        const QModelIndex first = indexAt(QPoint(0, 0));
        const QModelIndex last = indexAt(QPoint(0, viewport()->height() - 1));
        if (first.isValid())
            m_thumbnails->keepOnly(first.row(), last.isValid() ? last.row() : countNotes() - 1, 30);
    });

    m_loadStart.setSingleShot(true);
    m_loadStart.setInterval(0);
    connect(&m_loadStart, &QTimer::timeout, this, &NotesTableView::startLoads);
    // Each batch of new heights lays the whole list out again: a few batches a second at most.
    m_remeasure.setSingleShot(true);
    m_remeasure.setInterval(50);
    connect(&m_remeasure, &QTimer::timeout, this, &NotesTableView::remeasureLoaded);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &NotesTableView::tableViewSelectionDidChange);
    configureSwipe();
}

NotesTableView::~NotesTableView() {
    // Their operations post back to this list.
    stopBackgroundWork();
}

std::shared_ptr<Project> NotesTableView::selectedFolder() const {
    return host ? host->getSelectedProject() : nullptr;
}

// --- The rows ---

void NotesTableView::setNoteList(const QList<std::shared_ptr<Note>> &notes) {
    // Loads not started yet are for a list that is gone; the new list asks again.
    m_loads.cancelAllOperations();
    m_toLoad.clear();
    m_measured.clear();
    m_thumbnails->clearAll();
    dropListedPaths();
    if (m_swipe.note() && !notes.contains(m_swipe.note()))
        closeSwipe();
    m_model.setNotes(notes);
}

void NotesTableView::reloadData() {
    applyStaticStyle();
    // Notes may have dropped their list data since they were loaded (a new title rule): every
    // row may ask again.
    m_measured.clear();
    m_model.invalidateHeaders();
    // The settings may have changed the heights.
    relayout();
    viewport()->update();
}

void NotesTableView::applyStaticStyle() {
    const NoteListSettings settings = NoteListSettings::read();
    m_model.setSelectedFolder(selectedFolder(), settings.showSubfolderNotes);
    m_cellView->applyStaticStyle(settings);
}

std::optional<int> NotesTableView::getIndex(const std::shared_ptr<Note> &note) const {
    return m_model.row(note.get());
}

std::shared_ptr<Note> NotesTableView::getSelectedNote() const {
    // The row selected last: the current one while it is selected.
    const QModelIndex current = selectionModel()->currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current))
        return m_model.noteAt(current.row());
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_model.noteAt(rows.last().row());
}

std::optional<QList<std::shared_ptr<Note>>> NotesTableView::getSelectedNotes() const {
    QModelIndexList rows = selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end());
    QList<std::shared_ptr<Note>> notes;
    for (const QModelIndex &index : rows) {
        if (auto note = m_model.noteAt(index.row()))
            notes.append(std::move(note));
    }
    if (notes.isEmpty())
        return std::nullopt;
    return notes;
}

void NotesTableView::deselectNotes() {
    selectionModel()->clearSelection();
}

int NotesTableView::countVisiblePinned() const {
    const QList<std::shared_ptr<Note>> &notes = m_model.notes();
    return static_cast<int>(std::count_if(notes.cbegin(), notes.cend(), [](const auto &note) { return note->isPinned(); }));
}

void NotesTableView::clean() {
    setNoteList({});
    reloadData();
}

void NotesTableView::enableLockedProject() {
    if (host)
        host->showLockedFolderLabel(true);
    clean();
}

void NotesTableView::disableLockedProject() {
    if (host)
        host->showLockedFolderLabel(false);
}

void NotesTableView::refreshVisibleHeaders() {
    if (countNotes() == 0)
        return;
    applyStaticStyle();
    // Rows off screen are filled again when they come into view.
    m_model.invalidateHeaders();
    const QModelIndex first = indexAt(QPoint(0, 0));
    if (!first.isValid())
        return;
    QModelIndex last = indexAt(QPoint(0, viewport()->height() - 1));
    if (!last.isValid())
        last = m_model.index(countNotes() - 1);
    for (int row = first.row(); row <= last.row(); ++row)
        m_model.refreshRow(row);
}

// --- Measuring notes without list data ---

void NotesTableView::measureLater(const std::shared_ptr<Note> &note) {
    if (m_measured.contains(note.get()))
        return;
    m_measured.insert(note.get());
    m_toLoad.append(note);
    // A layout measures thousands of rows: restarting the timer for each would cost more than
    // the rest of the measure.
    if (!m_loadStart.isActive())
        m_loadStart.start();
}

void NotesTableView::startLoads() {
    for (const std::shared_ptr<Note> &note : std::exchange(m_toLoad, {})) {
        m_loads.addOperation(std::make_shared<Operation>([this, note](Operation &operation) {
            BackgroundPause::yield();
            if (operation.isCancelled())
                return;
            if (!note->isLoaded() && !note->isLoadedFromCache())
                note->load(true);
            std::optional<NotePreviewInfo> info;
            if (!note->isParsed())
                info = note->readPreviewInfo();
            QMetaObject::invokeMethod(
                this,
                [this, note, info = std::move(info)] {
                    if (info && !note->isParsed())
                        note->setPreviewInfo(*info);
                    m_loaded.append(note);
                    m_remeasure.start();
                },
                Qt::QueuedConnection);
        }));
    }
}

void NotesTableView::remeasureLoaded() {
    bool resized = false;
    QList<int> rows;
    for (const std::shared_ptr<Note> &note : std::exchange(m_loaded, {})) {
        if (const auto row = m_model.row(note.get())) {
            resized = resized || heightChanged(*row, *note);
            rows.append(*row);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    m_model.refreshRowsLater(rows);
    if (resized)
        relayout();
}

bool NotesTableView::heightChanged(int row, const Note &note) const {
    // A layout on its way measures every row anyway; asking for the rectangle would run it now.
    // A row its batch has not reached yet has no rectangle and is measured when it is reached.
    if (m_layoutPending)
        return false;
    const QRect rect = visualRect(m_model.index(row));
    return isLaidOut(rect) && rect.height() != m_cellView->rowHeight(&note);
}

void NotesTableView::relayout() {
    m_layoutPending = true;
    scheduleDelayedItemsLayout();
}

void NotesTableView::doItemsLayout() {
    m_layoutPending = false;
    QListView::doItemsLayout();
}

bool NotesTableView::isLaidOut(const QRect &rowRect) {
    // Every row is at least a few pixels high; a list squeezed to no width still has heights.
    return rowRect.height() > 0;
}

void NotesTableView::finishItemsLayout() {
    setLayoutMode(QListView::SinglePass);
    // A layout still to come runs whole at once; one under way in batches is run again whole.
    executeDelayedItemsLayout();
    if (const int rows = countNotes(); rows > 0 && !isLaidOut(visualRect(m_model.index(rows - 1))))
        doItemsLayout();
    setLayoutMode(QListView::Batched);
}

QModelIndex NotesTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Moving down or to the end goes no further than the rows laid out so far.
    if (action == MoveDown || action == MovePageDown || action == MoveEnd) {
        if (const int rows = countNotes(); rows > 0 && !isLaidOut(visualRect(m_model.index(rows - 1))))
            finishItemsLayout();
    }
    return QListView::moveCursor(action, modifiers);
}

void NotesTableView::scrollTo(const QModelIndex &index, ScrollHint hint) {
    // A row below the batches laid out so far has no place yet to scroll to. After a rebuild
    // only the rows down to it and a page more are needed for any scroll to it: the rest of
    // thousands of rows is laid out in batches after the list was painted.
    if (index.isValid() && !isLaidOut(rectLaidOutThrough(index.row())))
        finishItemsLayout();
    QListView::scrollTo(index, hint);
}

QRect NotesTableView::rectLaidOutThrough(int row) {
    const int batch = batchSize();
    // A row is a pixel high at least, so as many rows as the page has pixels fill a page; the
    // row after the last one laid out closes that one's rectangle.
    const int page = viewport()->height() + 2;
    setBatchSize(std::max(batch, row + page));
    const QRect rect = visualRect(m_model.index(row));
    setBatchSize(batch);
    return rect;
}

// --- Row refreshes ---

void NotesTableView::reloadRow(const std::shared_ptr<Note> &note) {
    if (!note)
        return;
    m_refreshes.addOperation(std::make_shared<Operation>([this, note](Operation &) { reloadRowSync(note); }));
}

void NotesTableView::reloadRowSync(const std::shared_ptr<Note> &note) {
    if (!note)
        return;
    // Read into a value: the list keeps drawing the old data until the new is set.
    NotePreviewInfo info = note->readPreviewInfo();
    QMetaObject::invokeMethod(
        this,
        [this, note, info = std::move(info)] {
            note->setPreviewInfo(info);
            performReload(note);
        },
        Qt::QueuedConnection);
}

void NotesTableView::performReload(const std::shared_ptr<Note> &note) {
    const auto row = m_model.row(note.get());
    if (!row)
        return;
    applyStaticStyle();
    if (!NoteCellView::needsLoading(*note) && heightChanged(*row, *note))
        relayout();
    m_model.refreshRow(*row);
}

void NotesTableView::reloadDate(const std::shared_ptr<Note> &note) {
    QMetaObject::invokeMethod(
        this,
        [this, note] {
            if (countNotes() == 0)
                return;
            if (const auto row = m_model.row(note.get()))
                m_model.refreshDate(*row);
        },
        Qt::QueuedConnection);
}

void NotesTableView::stopBackgroundWork() {
    // A load waiting in the pause would hold up the wait below.
    m_pauseUntilShown.reset();
    m_loads.cancelAllOperations();
    m_refreshes.cancelAllOperations();
    m_loads.waitUntilAllOperationsAreFinished();
    m_refreshes.waitUntilAllOperationsAreFinished();
    m_thumbnails->clearAll();
    m_thumbnails->pool().clear();
    m_thumbnails->waitForLoads();
}
