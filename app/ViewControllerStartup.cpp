#include "app/ViewController.h"

#include "app/AppDelegate.h"
#include "app/GitWork.h"
#include "app/Helpers/FrameAutosave.h"
#include "app/Helpers/WindowFrame.h"
#include "app/View/EditTextView.h"
#include "app/View/EditorSplitView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarOutlineView.h"
#include "app/View/SidebarSplitView.h"
#include "app/View/TitleTextField.h"
#include "core/BackgroundPause.h"
#include "core/Business/FileSystemEventManager.h"
#include "core/Business/NameHelper.h"
#include "core/Business/Note.h"
#include "core/Business/NotesDiff.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/Project.h"
#include "core/Business/SidebarItemType.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlPaths.h"
#include "core/MainQueue.h"
#include "core/Operation.h"
#include "core/UserDefaultsManagement.h"
#include "platform/FreedHeap.h"
#include "platform/Log.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScreen>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <future>

namespace {

const QString sidebarSplitViewName = QStringLiteral("SidebarSplitView");
const QString editorSplitViewName = QStringLiteral("EditorSplitView");

// Seconds in the shortest form that reads back as the same value.
QString seconds(const QElapsedTimer &clock) {
    return QString::number(static_cast<double>(clock.nsecsElapsed()) / 1e9, 'g', QLocale::FloatingPointShortest);
}

int firstPaneSize(const QSplitter &splitter) {
    const QList<int> sizes = splitter.sizes();
    return sizes.isEmpty() ? 0 : sizes.first();
}

// The first pane at `size`, the rest to the others.
void setFirstPane(QSplitter &splitter, int size) {
    const int total = splitter.orientation() == Qt::Horizontal ? splitter.width() : splitter.height();
    splitter.setSizes({size, std::max(total - size - splitter.handleWidth(), 1)});
}

// Runs `work` on the main loop and waits until it ran, without blocking on the main loop: a quit
// waits for the stages' queue, and cancels it first. False when cancelled, or when the main loop
// went before it ran.
bool runOnMainLoop(std::function<void()> work, const Operation *operation) {
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> done = ran->get_future();
    MainQueue::async([work = std::move(work), ran] {
        work();
        ran->set_value();
    });
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (operation && operation->isCancelled())
            return false;
    }
    try {
        done.get();
        return true;
    } catch (const std::future_error &) {
        return false;
    }
}

// Notes of new folders inserted into the list per turn of the main loop at start-up.
constexpr qsizetype rowsPerTurn = 4000;

}

void ViewController::viewDidLoad() {
    if (isPreLoaded)
        return;
    isPreLoaded = true;

    configureShortcuts();
    configureDelegates();
    configureLayout();
    configureEditor();
    configureMainWindowCommands();

    storage.checkWelcome();
    fsManager = std::make_unique<FileSystemEventManager>(storage, shared_from_this());
    fsManager->setReconciliation([this] {
        if (!m_terminating)
            m_reconciliation.request();
    });
    fsManager->start();

    configureNoteMenu();
    loadBookmarks(UserDefaultsManagement::sftpAccessData());
    // The git key lives in the keychain, whose first answer can take tens of milliseconds: read
    // on the git queue, which has nothing to do before the first list, and logged back here.
    GitWork::gitQueue()->addOperation(std::make_shared<Operation>([weak = weak_from_this()](Operation &) {
        std::optional<QByteArray> data = UserDefaultsManagement::gitPrivateKeyData();
        MainQueue::async([weak, data = std::move(data)] {
            if (const auto self = weak.lock())
                self->loadBookmarks(data);
        });
    }));
    loadSortBySetting();
    checkSidebarConstraint();
    GitWork::gitQueue()->setMaxConcurrentOperationCount(1);

    subscribeToSharedInbox();
    // The library comes in from its caches off the main thread; the first list follows there.
    m_stagesQueue.addOperation(std::make_shared<Operation>([this, weak = weak_from_this()](Operation &operation) {
        storage.loadInboxAndTrash();
        storage.restoreUploadPaths();
        // Here rather than on the main thread, where the sidebar's tag rows would walk every note.
        auto collected = std::make_shared<const SidebarCollectedTags>(SidebarCollectedTags::collect(storage));
        if (operation.isCancelled())
            return;
        MainQueue::async([weak, collected] {
            const auto self = weak.lock();
            if (!self || self->m_terminating)
                return;
            self->buildSearchQuery();
            self->configureSidebar(collected.get());
            self->configureNoteList();
            self->observeSharedInbox();
        });
        // While the first list is made: the restored windows look their notes up by path once
        // it is shown.
        storage.indexPaths();
    }));
}

void ViewController::configureDelegates() {
    search->host = this;
    sidebarOutlineView->host = this;
    notesTableView->host = this;
    // Dividers are saved once dragging has paused, and when the window goes.
    m_splitViewsSaving.setSingleShot(true);
    m_splitViewsSaving.setInterval(500);
    connect(&m_splitViewsSaving, &QTimer::timeout, this, [this] { saveSplitViews(); });
    connect(sidebarSplitView, &QSplitter::splitterMoved, this, [this] {
        splitViewWillResizeSubviews();
        m_splitViewsSaving.start();
    });
    connect(splitView, &QSplitter::splitterMoved, &m_splitViewsSaving, qOverload<>(&QTimer::start));
}

void ViewController::configureLayout() {
    m_notesLayout->setContentsMargins(0, SearchTextField::headerVerticalPadding, 0, 0);
    m_notesLayout->setSpacing(SearchTextField::headerVerticalPadding);
    editor->configure();
    setTableRowHeight();
    updateCounterVisibility();
    restoreSplitViews();
    if (UserDefaultsManagement::horizontalOrientation())
        splitView->setOrientation(Qt::Vertical);
    if (firstPaneSize(*splitView) < 10)
        setFirstPane(*splitView, 300);
    observeSystemEvents(std::make_unique<SleepLockEvents>());
}

void ViewController::configureEditor() {
    editor->initTextStorage();
    editor->editorViewController = this;
    editor->host = this;
    editor->viewDelegate = this;
    vcEditor = editor;
    vcEditorScrollView = editor;
    vcNonSelectedLabel = m_nonSelectedLabel;
    vcTitleLabel = titleLabel.data();
    initView();
    // A write on a writer thread failed, or succeeded after failing: the editors of that note
    // show it, or stop showing it.
    storage.setSaveOutcomeObserver([](const std::shared_ptr<Note> &note) {
        MainQueue::async([weak = std::weak_ptr<Note>(note)] {
            if (const std::shared_ptr<Note> changed = weak.lock())
                updateNoteNotices(changed);
        });
    });
    // Pages take the main editor's margin; without a main window there is none.
    PreviewPage::setMainEditorProvider([]() -> std::optional<double> {
        const ViewController *main = shared();
        if (!main || !main->editor)
            return std::nullopt;
        return main->editor->getInsetWidth();
    });
}

void ViewController::configureNoteList() {
    updateTable([weak = weak_from_this()] {
        // In the turn that takes the first list in, before its rows are painted: a key typed as
        // soon as they show would otherwise wait for the remembered note's layout and fill.
        if (const auto self = weak.lock(); self && !self->m_terminating)
            self->restoreMainWindowNote();
        MainQueue::async([weak] {
            const auto self = weak.lock();
            if (!self)
                return;
            if (const std::shared_ptr<Note> welcome = self->storage.welcomeNote) {
                welcome->setPreviewState(true);
                self->notesTableView->select(welcome);
                self->storage.welcomeNote = nullptr;
            }
            self->restoreOpenedWindows();
            self->importAndCreate();
            emit self->firstListApplied();
            if (self->m_terminating)
                return;
            self->m_stagesQueue.addOperation(
                std::make_shared<Operation>([raw = self.get()](Operation &operation) { raw->preLoadProjectsData(operation); }));
        });
    });
}

void ViewController::importAndCreate() {
    isFirstListShown = true;
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->runParkedRequests();
}

void ViewController::preLoadProjectsData(const Operation &operation) {
    // The search's copy of the listed notes, made here rather than by the first keystroke, which
    // would copy them all; the stages keep it up to date as they change the notes.
    storage.refreshSearchIndex();
    if (!compareWithDisk(operation))
        return;
    // After the rows of stage 1: every folder has been read.
    MainQueue::async([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            self->restoreWindowsOfReadFolders();
    });

    QElapsedTimer clock;
    clock.start();
    loadNotesContent(operation);
    if (operation.isCancelled())
        return;
    Log::line(QStringLiteral("2. Tags loading finished in ") + seconds(clock) + QStringLiteral(" seconds"));
    // Every text is read and folded now: the first search after the start reads them all.
    storage.refreshSearchIndex();

    clock.restart();
    const QList<std::shared_ptr<Note>> notes = notesNearSelection(operation);
    cacheNotesAttributes(notes, operation);
    if (operation.isCancelled())
        return;
    Log::line(QStringLiteral("3. Notes attributes cache for ") + QString::number(notes.size()) + QStringLiteral(" notes in ")
              + seconds(clock) + QStringLiteral(" seconds"));

    clock.restart();
    cacheGitRepositories(&operation);
    if (operation.isCancelled())
        return;
    Log::line(QStringLiteral("4. git history cached in ") + seconds(clock) + QStringLiteral(" seconds"));
    // Every folder's notes are listed: what the list kept for their inserts goes before the heap
    // is trimmed, so that its pages go back too.
    runOnMainLoop(
        [weak = weak_from_this()] {
            const auto self = weak.lock();
            if (self && self->notesTableView)
                self->notesTableView->stopKeepingListedPaths();
        },
        &operation);
    // Every note was read once or twice by now, over several threads; off the main thread, as
    // it walks the whole heap.
    releaseFreedHeap();

    MainQueue::async([weak = weak_from_this()] {
        if (const auto self = weak.lock())
            emit self->backgroundStagesFinished();
    });
}

bool ViewController::compareWithDisk(const Operation &operation) {
    QElapsedTimer clock;
    clock.start();
    loadProjectDiffs();
    if (operation.isCancelled())
        return false;
    Log::line(QStringLiteral("0. Projects diff loading finished in ") + seconds(clock) + QStringLiteral(" seconds"));

    clock.restart();
    loadNotesDiffs(operation);
    if (operation.isCancelled())
        return false;
    Log::line(QStringLiteral("1. Notes diff loading finished in ") + seconds(clock) + QStringLiteral(" seconds"));
    return true;
}

// Stage 0: folders that appeared or went while the app was closed. A start without caches brings
// every note here: past one part, the new folders' notes go to the list a part at a time, the top
// rows first, each once the one before was taken in, so that each lands on a turn of the main
// loop of its own. After the removals: the list ends as one insert of them all would leave it.
void ViewController::loadProjectDiffs() {
    const LibraryDiff diff = storage.getProjectDiffs();
    // The notes just registered go into the search's copy before their rows show: a keystroke as
    // soon as they do would copy them all.
    if (!diff.addedNotes.isEmpty())
        storage.refreshSearchIndex();
    const auto weak = weak_from_this();
    const bool inParts = diff.addedNotes.size() > rowsPerTurn;
    auto showFolders = [weak, diff, inParts] {
        const auto self = weak.lock();
        if (!self)
            return;
        self->removeRows(diff.removed, true);
        self->insertRows(diff.added);
        self->notesTableView->doVisualChanges(
            NotesDiff{diff.removedNotes, inParts ? QList<std::shared_ptr<Note>>() : diff.addedNotes, {}});
    };
    if (!inParts) {
        MainQueue::async(std::move(showFolders));
        return;
    }
    const Operation *operation = Operation::current();
    // The removals are queued to the list, so they are done before the insert reads it.
    if (!runOnMainLoop(std::move(showFolders), operation))
        return;
    // The filter and the sort of every new note run here once, on the list as the main loop read
    // it; the main loop then takes the rows in a part per turn, the top rows first. Shared: a
    // cancelled wait returns before the main loop may have answered.
    using RowsInsert = NotesTableView::RowsInsert;
    const auto readList = [weak](const std::shared_ptr<RowsInsert> &into) {
        return [weak, into] {
            if (const auto self = weak.lock(); self && self->notesTableView)
                *into = self->notesTableView->startRowsInsert();
        };
    };
    auto insert = std::make_shared<RowsInsert>();
    if (!runOnMainLoop(readList(insert), operation))
        return;
    NotesTableView::prepareRowsInsert(*insert, diff.addedNotes);
    QSet<const Note *> takenIn;
    bool refused = false;
    for (RowsInsert &part : NotesTableView::splitRowsInsert(std::move(*insert), rowsPerTurn)) {
        const QList<std::shared_ptr<Note>> taken = part.taken;
        auto each = std::make_shared<RowsInsert>(std::move(part));
        auto finished = std::make_shared<bool>(false);
        if (!runOnMainLoop(
                [weak, each, finished] {
                    if (const auto self = weak.lock(); self && self->notesTableView)
                        *finished = self->notesTableView->finishRowsInsert(std::move(*each));
                },
                operation))
            return;
        if (!*finished) {
            refused = true;
            break;
        }
        for (const std::shared_ptr<Note> &note : taken)
            takenIn.insert(note.get());
    }
    if (!refused)
        return;
    // The list changed meanwhile: the notes not taken in go in afresh, a part at a time, each
    // filtered and sorted here on the list as the main loop read it last; the main loop takes the
    // part in, or inserts it itself when the list changed again, and in the same turn reads the
    // list for the next part.
    QList<std::shared_ptr<Note>> rest;
    for (const std::shared_ptr<Note> &note : diff.addedNotes) {
        if (!takenIn.contains(note.get()))
            rest.append(note);
    }
    insert = std::make_shared<RowsInsert>();
    bool posted = runOnMainLoop(readList(insert), operation);
    for (qsizetype from = 0; posted && from < rest.size(); from += rowsPerTurn) {
        const QList<std::shared_ptr<Note>> part = rest.mid(from, rowsPerTurn);
        const bool last = from + rowsPerTurn >= rest.size();
        NotesTableView::prepareRowsInsert(*insert, part);
        auto next = std::make_shared<RowsInsert>();
        posted = runOnMainLoop(
            [weak, insert, next, part, last] {
                const auto self = weak.lock();
                if (!self || !self->notesTableView)
                    return;
                if (!self->notesTableView->finishRowsInsert(std::move(*insert)))
                    self->notesTableView->insertRows(part);
                if (!last)
                    *next = self->notesTableView->startRowsInsert();
            },
            operation);
        insert = std::move(next);
    }
}

// Stage 1: every folder's cached notes against its files, then the watcher over all folders.
void ViewController::loadNotesDiffs(const Operation &operation) {
    const QList<NotesDiff> diffs = storage.checkNotesCacheDiffs(false, &operation);
    if (operation.isCancelled())
        return;
    for (const NotesDiff &diff : diffs)
        notesTableView->doVisualChanges(diff);
    fsManager->restart();
    storage.migrationAPIIds();
}

// Stage 2: the git timers, then every note's text and tags.
void ViewController::loadNotesContent(const Operation &operation) {
    // Both do nothing while backups are manual.
    MainQueue::async([weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self || self->m_terminating)
            return;
        self->scheduleSnapshots();
        self->schedulePull();
    });
    storage.loadNotesContent(&operation);
    if (operation.isCancelled())
        return;
    // Collected here: on the main thread the walk over every note's tags stalls the window.
    auto collected = std::make_shared<const SidebarCollectedTags>(SidebarCollectedTags::collect(storage));
    MainQueue::async([weak = weak_from_this(), collected] {
        const auto self = weak.lock();
        if (!self)
            return;
        if (self->storage.isCrashedLastTime && !UserDefaultsManagement::showWelcome())
            self->restoreSidebar();
        UserDefaultsManagement::setShowWelcome(false);
        self->sidebarOutlineView->loadAllTags(collected.get());
    });
}

QList<std::shared_ptr<Note>> ViewController::notesNearSelection(const Operation &operation) {
    using Notes = QList<std::shared_ptr<Note>>;
    // Shared: a cancelled wait returns before the main loop may have answered.
    auto near = std::make_shared<Notes>();
    const bool answered = runOnMainLoop(
        [weak = weak_from_this(), near] {
            const auto self = weak.lock();
            if (!self || !self->notesTableView)
                return;
            const Notes listed = self->notesTableView->getNoteList();
            int center = 0;
            if (const auto selected = self->notesTableView->getSelectedNotes(); selected && !selected->isEmpty())
                center = self->notesTableView->getIndex(selected->first()).value_or(0);
            const int first = std::clamp(center - styledAhead / 2, 0, std::max(0, int(listed.size()) - styledAhead));
            *near = listed.mid(first, styledAhead);
        },
        &operation);
    return answered ? *near : Notes();
}

// Stage 3: the notes near the selection styled ahead of their first showing.
void ViewController::cacheNotesAttributes(const QList<std::shared_ptr<Note>> &notes, const Operation &operation) {
    for (const auto &note : notes) {
        BackgroundPause::yield();
        if (operation.isCancelled())
            return;
        // May run while the note is typed into: the styled copy is kept only while the text is
        // still the one it was made from.
        note->cache();
    }
}

void ViewController::viewDidAppear() {
    QWidget *window = m_view->window();
    if (UserDefaultsManagement::isFirstLaunch()) {
        if (const QScreen *screen = window->screen())
            WindowFrame::place(*window, WindowFrame::centred(screen->availableGeometry(), WindowFrame::margins(*window),
                                                             QSize(1200, window->height())));
        if (QLayout *layout = window->layout())
            layout->activate();
        setFirstPane(*sidebarSplitView, 200);
        setFirstPane(*splitView, 300);
        UserDefaultsManagement::setSidebarTableWidth(200);
        UserDefaultsManagement::setNotesTableWidth(300);
        UserDefaultsManagement::setIsFirstLaunch(false);
    }
    const auto x = UserDefaultsManagement::lastScreenX();
    const auto y = UserDefaultsManagement::lastScreenY();
    if (x && y) {
        WindowFrame::place(*window, QRect(QPoint(*x, *y), WindowFrame::of(*window).size()));
        UserDefaultsManagement::setLastScreenX(std::nullopt);
        UserDefaultsManagement::setLastScreenY(std::nullopt);
    }
    if (UserDefaultsManagement::fullScreen())
        window->setWindowState(window->windowState() ^ Qt::WindowFullScreen);
}

void ViewController::configureSidebar(const SidebarCollectedTags *collected) {
    if (!isVisibleSidebar())
        return;
    restoreSidebar(collected);

    const std::optional<int> kind = UserDefaultsManagement::lastSidebarItem();
    const std::optional<QUrl> folder = UserDefaultsManagement::lastProjectURL();
    if (!kind && !folder && !storage.welcomeProject)
        return;
    // One rule decides; a remembered row that has gone selects nothing.
    if (!storage.welcomeProject && kind) {
        if (const auto type = sidebarItemType(*kind))
            sidebarOutlineView->selectSidebar(*type);
        return;
    }
    const std::shared_ptr<Project> project = storage.welcomeProject ? storage.welcomeProject : storage.getProjectBy(*folder);
    QModelIndex row = project ? sidebarOutlineView->sidebarModel().indexOf(*project) : QModelIndex();
    // Only a row the outline shows: a folder inside a collapsed one has none.
    for (QModelIndex parent = row.parent(); row.isValid() && parent.isValid(); parent = parent.parent()) {
        if (!sidebarOutlineView->isExpanded(parent))
            row = QModelIndex();
    }
    if (row.isValid())
        sidebarOutlineView->selectRowIndexes({row}, false);
}

void ViewController::restoreSidebar(const SidebarCollectedTags *collected) {
    storage.restoreProjectsExpandState();
    // Also after start-up: the rows that were selected stay so, or the list would show what no
    // row stands for.
    if (!sidebarOutlineView->rebuildRows(collected))
        sidebarOutlineView->outlineViewSelectionDidChange();
}

bool ViewController::isVisibleNoteList() {
    const ViewController *main = shared();
    if (!main || !main->splitView)
        return false;
    const QWidget *pane = main->splitView->widget(0);
    const int size = UserDefaultsManagement::horizontalOrientation() ? pane->height() : pane->width();
    return size != 0 && !main->splitView->shouldHideDivider();
}

bool ViewController::isVisibleSidebar() {
    const ViewController *main = shared();
    return main && main->sidebarSplitView && firstPaneSize(*main->sidebarSplitView) != 0;
}

void ViewController::restoreSplitViews() {
    FrameAutosave::restore(*sidebarSplitView, sidebarSplitViewName);
    FrameAutosave::restore(*splitView, editorSplitViewName);
}

void ViewController::saveSplitViews() {
    m_splitViewsSaving.stop();
    if (sidebarSplitView)
        FrameAutosave::save(*sidebarSplitView, sidebarSplitViewName);
    if (splitView)
        FrameAutosave::save(*splitView, editorSplitViewName);
}
