#pragma once

#include "app/View/NoteListModel.h"
#include "app/View/RowSwipe.h"
#include "app/View/RowThumbnails.h"
#include "core/BackgroundPause.h"
#include "core/Business/NavigationHistory.h"
#include "core/Business/SearchQuery.h"
#include "core/OperationQueue.h"

#include <QEvent>
#include <QHash>
#include <QListView>
#include <QUrl>
#include <QSet>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

class Note;
class QMenu;
class NoteCellView;
class NoteListHost;
class Project;
struct NotesDiff;

// The note list of the main window: one row per note of the current filter, drawn by
// NoteCellView. Rows are compared by note identity. Main thread, except where a member says
// otherwise.
class NotesTableView : public QListView {
    Q_OBJECT
public:
    explicit NotesTableView(QWidget *parent = nullptr);
    ~NotesTableView() override;

    // The window that holds the list; none for a list on its own.
    NoteListHost *host = nullptr;

    // --- The rows ---
    QList<std::shared_ptr<Note>> getNoteList() const { return m_model.notes(); }
    // Replaces the rows; reloadData() styles them.
    void setNoteList(const QList<std::shared_ptr<Note>> &notes);
    // Every row is styled again from the current settings and drawn again.
    void reloadData();
    int countNotes() const { return m_model.rowCount(); }
    std::shared_ptr<Note> getNote(int at) const { return m_model.noteAt(at); }
    // The first row of that very note object; another object for the same file is not found.
    std::optional<int> getIndex(const std::shared_ptr<Note> &note) const;
    std::shared_ptr<Note> getSelectedNote() const;
    std::shared_ptr<Note> getNoteFromSelectedRow() const { return getSelectedNote(); }
    // In row order; absent (not empty) when no listed note is selected.
    std::optional<QList<std::shared_ptr<Note>>> getSelectedNotes() const;
    void deselectNotes();
    int countVisiblePinned() const;
    // No rows.
    void clean();
    // A locked folder is selected: the list shows nothing. The label over the list comes
    // with the unlocking label.
    void enableLockedProject();
    void disableLockedProject();
    // The rows on screen take their notes' title, preview, date and folder mark again.
    void refreshVisibleHeaders();

    // --- Selection ---
    // The notes opened from the list, for Back and Forward.
    NavigationHistory navigationHistory;
    void saveNavigationHistory(const std::shared_ptr<Note> &note);
    // The editor follows the selection: one selected note is shown, several or none empty it.
    void tableViewSelectionDidChange();
    // Of `rows`, the one furthest down becomes the last selected row.
    void selectRowIndexes(const QList<int> &rows, bool byExtendingSelection);
    // The row below (above) the last selected one, alone and shown; nothing at the ends.
    void selectNext();
    void selectPrev();
    // Makes sure a row is selected and shown: the selected rows, else the first row.
    void selectCurrent();
    // The row alone and shown, on the next turn of the event loop, if it still holds its note.
    void selectRow(int row);
    // The note's row alone and shown, 0.1 s later, if the row still holds the note then and the
    // list still answers the same search query.
    void select(const std::shared_ptr<Note> &note);
    // The note's row selected on the next turn, shown at once.
    void setSelected(const std::shared_ptr<Note> &note);
    // The same, the editor filled with the note only once the list was painted: a keystroke's
    // list reaches the screen without waiting for the note's layout.
    void setSelectedEditorAfterPaint(const std::shared_ptr<Note> &note);
    // Fills the editor now with a selected note still waiting for the list's paint.
    void showSelectedNoteNow();
    // The rows selected as selectRowIndexes() does, the editor following once the list was painted.
    void selectRowIndexesEditorAfterPaint(const QList<int> &rows);
    // A selected note waiting for the list's paint is not shown after all (the editor is emptied).
    void dropSelectedNoteShow();
    // The note's row; when the note is not listed, its folder in the sidebar.
    void selectRowAndSidebarItem(const std::shared_ptr<Note> &note);

    // --- Rows that come and go between rebuilds ---
    // Without animation the notes selected before stay selected; with it Qt's own keeping of
    // the selection is left alone. With inline tags the sidebar drops the tags no note uses.
    void removeRows(const QList<std::shared_ptr<Note>> &notes, bool animated);
    // Notes whose file is not listed yet and that the search query admits, each at its sorted
    // place; their tags go to the sidebar.
    void insertRows(const QList<std::shared_ptr<Note>> &notes);
    // The start-up has brought every folder's notes: the listed paths are no longer kept between
    // inserts, which now come a few at a time.
    void stopKeepingListedPaths();
    // The same in three steps, so that the filter and the sort of thousands of notes can run
    // off the main thread: the list as it is now, what the insert makes of it, and then the
    // rows themselves.
    struct RowsInsert {
        QList<std::shared_ptr<Note>> listed;
        QSet<QString> listedPaths;
        std::uint64_t listedPathsEpoch = 0;
        SearchQuery query;
        QList<std::shared_ptr<Note>> taken;
        QSet<QString> takenPaths;
        // The listed and the taken notes in list order, and whether the listed ones keep theirs.
        QList<std::shared_ptr<Note>> sorted;
        bool listedOrderKept = true;
    };
    RowsInsert startRowsInsert();
    // Any thread.
    static void prepareRowsInsert(RowsInsert &insert, const QList<std::shared_ptr<Note>> &notes);
    // False, and nothing changed, when the list, its notes' paths or the query are no longer
    // the ones the insert started from.
    bool finishRowsInsert(RowsInsert &&insert);
    // A prepared insert as inserts of at most `rows` new rows each, to be finished one after the
    // other: the first holds the top new rows in list order, and each starts from the list the
    // one before leaves. One insert when the listed rows move too. Any thread.
    static QList<RowsInsert> splitRowsInsert(RowsInsert &&insert, qsizetype rows);

    // --- Undoing a delete (NotesTableViewUndelete.cpp) ---
    // Moves each file from its place in the trash (value) back to its old place (key), bringing
    // its attachments along; answers the old places moved back. A file that cannot move is logged
    // and skipped.
    QList<QUrl> unDelete(const QHash<QUrl, QUrl> &moved);

    // --- The list's own commands and context menu (NotesTableViewCommands.cpp) ---
    // "selectAll", "copy", "delete" and "forceDeleteNote"; any other name is left to Qt (true).
    bool validateCommand(const QString &action) const;
    // The selected notes to the trash, or for good; nothing without a selection.
    void deleteNotes();
    void forceDeleteNote();
    // The selected note's plain text on the clipboard.
    void copy();
    // Built once, with the identifier "popup"; its items carry "popup." identifiers.
    QMenu *contextMenu();
    // Before the menu opens: a clicked row (>= 0) becomes the selection alone; with a selection
    // the main window's rules decide each item and the Move submenu is rebuilt.
    void willOpenMenu(QMenu &menu, int clickedRow);
    // The Move submenu anew for the selected note: the File menu's folders.
    void loadMoveMenu(QMenu &move);

    // --- The trailing swipe of a row (NotesTableViewSwipe.cpp) ---
    const RowSwipe &rowSwipe() const { return m_swipe; }
    // How far the row is slid open; 0 for every row but the swiped one.
    qreal swipeOffset(int row) const;
    // The swiped row's "Delete": that note alone goes to the trash, whatever is selected.
    void deleteSwipedNote();

    // --- Row refreshes ---
    // Any thread: the note's title, preview and images are read again on a worker, then set
    // and its row redrawn on the main thread, in one step.
    void reloadRow(const std::shared_ptr<Note> &note);
    // The same, read on the calling thread.
    void reloadRowSync(const std::shared_ptr<Note> &note);
    // A row moves to `to` and the list becomes `sorted`, the same notes in their new order;
    // the selection and the other rows' contents stay.
    void moveRow(int at, int to, const QList<std::shared_ptr<Note>> &sorted);
    // Any thread: only the date of the note's row is taken again.
    void reloadDate(const std::shared_ptr<Note> &note);
    // Removed, added and changed notes from any thread; the list follows on the main thread:
    // removals, then additions, then the changed notes' rows.
    void doVisualChanges(const NotesDiff &results);
    // Loads and refreshes still waiting are dropped; running ones are waited for.
    void stopBackgroundWork();

    void setRowHeight(int height) { m_rowHeight = height; }
    int rowHeight() const { return m_rowHeight; }

    const NoteListModel &noteListModel() const { return m_model; }
    RowThumbnails &rowThumbnails() const { return *m_thumbnails; }
    NoteCellView &cellView() const { return *m_cellView; }

    void doItemsLayout() override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // Lays out the rows the batches have not reached yet, now.
    void finishItemsLayout();

protected:
    // The sidebar's selected folder, whose own notes show the folder symbol.
    virtual std::shared_ptr<Project> selectedFolder() const;

    bool event(QEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    friend class NoteCellView;
    // Asked while measuring a row whose note has no list data yet: the note is loaded on a
    // worker once the main thread is free again, then its row measured again.
    void measureLater(const std::shared_ptr<Note> &note);
    void startLoads();
    void remeasureLoaded();
    // Draws the note's row again from what the note holds now.
    void performReload(const std::shared_ptr<Note> &note);
    bool heightChanged(int row, const Note &note) const;
    // The paths of the listed notes' files.
    const QSet<QString> &listedPaths();
    void dropListedPaths();
    void applyRowsInsert(RowsInsert &&insert);
    std::optional<QSet<QString>> m_listedPaths;
    std::uint64_t m_listedPathsEpoch = 0;
    bool m_keepsListedPaths = true;
    // Whether the batches have reached the row of that rectangle.
    static bool isLaidOut(const QRect &rowRect);
    // The row's rectangle; a layout still to come lays out as its first batch the rows as far as
    // a page past that row, the later batches following as before.
    QRect rectLaidOutThrough(int row);
    // Every row is measured again when the main thread is next free.
    void relayout();
    void applyStaticStyle();
    // The last selected row: the current one while it is selected; -1 when none is.
    int selectedRow() const;
    void selectAlone(int row);
    void selectRow(int row, bool editorAfterPaint);
    // The note the editor shows once the list was painted, and whether the focus then follows it.
    struct NoteAfterPaint {
        std::shared_ptr<Note> note;
        bool focus = false;
    };
    std::optional<NoteAfterPaint> m_noteAfterPaint;
    // Posted show events not handled yet: only the last one, behind the latest repaint, shows.
    int m_showNoteEventsPosted = 0;
    bool m_editorAfterPaint = false;
    void showInEditor(const std::shared_ptr<Note> &note, bool focus);
    static QEvent::Type showNoteEvent();
    // Background work waits from a selection asked for with the editor after the paint until
    // the editor painted that note: the search field's own hold ends with the list's paint.
    std::optional<BackgroundPause::Hold> m_pauseUntilShown;
    std::uint64_t m_pauseGeneration = 0;
    void pauseUntilShown();
    // Behind the editor's pending repaint.
    void endPauseAfterPaint();
    bool endsPause(QEvent *event);
    static QEvent::Type pauseEndEvent();
    void rightMouseDown(QMouseEvent *event, const QModelIndex &index);
    QMenu *m_contextMenu = nullptr;

    void configureSwipe();
    // True when the event moved a row's swipe, and nothing else is to be done with it.
    bool swipeWheel(const QWheelEvent &event);
    bool swipePress(const QMouseEvent &event);
    bool swipeTouchMove(const QMouseEvent &event);
    void endSwipe();
    void closeSwipe();
    RowSwipe m_swipe;
    QTimer m_swipeEnd;
    // A finger down on a row, which may yet swipe it.
    struct TouchDown {
        QPoint start;
        QPoint last;
        std::shared_ptr<Note> note;
        qreal width = 0;
    };
    std::optional<TouchDown> m_touchDown;

    NoteListModel m_model;
    NoteCellView *m_cellView = nullptr;
    RowThumbnails *m_thumbnails = nullptr;
    int m_rowHeight = 0;
    bool m_layoutPending = false;
    // Notes asked for since the list was last replaced, so a note that cannot be loaded is
    // not asked for again at every layout.
    QSet<const Note *> m_measured;
    QList<std::shared_ptr<Note>> m_toLoad;
    QList<std::shared_ptr<Note>> m_loaded;
    QTimer m_loadStart;
    QTimer m_remeasure;
    // Last, so that they are waited for before anything their operations use goes.
    OperationQueue m_loads{QStringLiteral("noteListLoading"), 2};
    // One at a time: two refreshes of a note land in the order they were asked for.
    OperationQueue m_refreshes{QStringLiteral("noteListRefresh"), 1};
};
