/*
 * Builds the main window's widget tree and stands between it and the rest of the program. Other
 * code reaches the controller through shared() or a typed host pointer, and its requests for rows,
 * tags and editors are handed on to the list, the sidebar or the text views. Searches, imports and
 * comparisons with the disk run on operation queues that are cancelled and waited for before the
 * controller goes. The view pointers are checked before use, so a request without its view does
 * nothing.
 */
#include "app/ViewController.h"

#include "app/AppDelegate.h"
#include "app/Helpers/ImageAsset.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHosts.h"
#include "app/Preferences/ProjectSettingsViewController.h"
#include "app/View/ClickableTextField.h"
#include "app/View/EditTextView.h"
#include "app/View/EditorScrollView.h"
#include "app/View/EditorView.h"
#include "app/View/EditorSplitView.h"
#include "app/View/NotesTableView.h"
#include "app/View/OutlineHeaderView.h"
#include "app/View/SearchTextField.h"
#include "app/View/SidebarNotesView.h"
#include "app/View/SidebarOutlineView.h"
#include "app/View/SidebarSplitView.h"
#include "app/View/TitleBarView.h"
#include "app/View/TitleTextField.h"
#include "core/Business/FileSystemEventManager.h"
#include "core/Business/Storage.h"
#include "share/SharedInboxImport.h"
#include "share/SharedInboxListener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

// The reconciliation callback captures this controller, so its queue has to be finished before
// destruction goes on; the import callback captures nothing.
ViewController::ViewController()
    : storage(Storage::shared()),
      m_reconciliation(m_stagesQueue, [this](const Operation &operation) { compareWithDisk(operation); }),
      m_sharedInboxImport(m_importQueue, [](const Operation &) { SharedInboxImport::importSharedClips(); }) {
    buildView();
}

// The order matters: the save observer is removed and the queues are drained first, while the
// widgets and the watcher that running work may use still exist.
ViewController::~ViewController() {
    storage.setSaveOutcomeObserver({});
    stopBackgroundWork();
    if (isPreLoaded)
        saveSplitViews();
    // The watcher's callbacks use this controller's queues.
    fsManager.reset();
    // The sidebar and the list may outlive their host while the window goes.
    if (sidebarOutlineView)
        sidebarOutlineView->host = nullptr;
    if (notesTableView)
        notesTableView->host = nullptr;
    // A view with a parent is deleted by that parent, as Qt does for child widgets; only one
    // without a parent is deleted here, so it is never deleted twice.
    if (m_view && !m_view->parent())
        delete m_view;
}

// Null while there is no main window controller, so callers have to check the result.
ViewController *ViewController::shared() {
    MainWindowController *main = AppDelegate::mainWindowController;
    return main ? main->viewController() : nullptr;
}

// Gives callers the controller as just the interface they ask for. It is looked up at each call,
// and the pointer wraps null when there is no main window.
template <class Host>
HostPointer<Host> mainWindowHost() {
    return HostPointer<Host>(ViewController::shared());
}

// The template's body is in this source file, so each host type used elsewhere needs its own line
// here, or the program does not link.
template HostPointer<EditorViewController> mainWindowHost();
template HostPointer<MainWindowHost> mainWindowHost();
template HostPointer<MainMenuHost> mainWindowHost();
template HostPointer<MainWindowRequests> mainWindowHost();
template HostPointer<SearchHost> mainWindowHost();
template HostPointer<SettingsHost> mainWindowHost();

// The window's three panes: the sidebar, then the note list under its search field, then the
// editor, with a divider between each.
void ViewController::buildView() {
    // Created without a parent: until the view is placed in a window, this controller has to
    // delete it.
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("mainView"));
    auto *layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);

    sidebarSplitView = new SidebarSplitView(m_view);
    layout->addWidget(sidebarSplitView);

    auto *sidebar = new SidebarNotesView(sidebarSplitView);
    sidebarOutlineView = sidebar->outlineView;
    sidebarSplitView->addWidget(sidebar);

    // The splitters are nested: the outer one holds the sidebar and this one, and this one holds
    // the list and the editor. Dragging the sidebar's divider therefore resizes this splitter as a
    // whole.
    splitView = new EditorSplitView(sidebarSplitView);
    splitView->host = this;
    sidebarSplitView->addWidget(splitView);

    notesListCustomView = new QWidget(splitView);
    notesListCustomView->setObjectName(QStringLiteral("notesListCustomView"));
    m_notesLayout = new QVBoxLayout(notesListCustomView);
    m_notesLayout->setContentsMargins(0, 0, 0, 0);
    m_notesLayout->setSpacing(0);
    search = new SearchTextField(notesListCustomView);
    // Pending: the share button moves to the editor's title bar when that bar is built.
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(0, 0, 4, 0);
    // The stretch of 1 gives the search field all the spare width, and the button keeps its own
    // size.
    searchRow->addWidget(search, 1);
    shareButton = new QToolButton(notesListCustomView);
    shareButton->setObjectName(QStringLiteral("shareButton"));
    shareButton->setIcon(ImageAsset::icon(QStringLiteral("share")));
    shareButton->setToolTip(tr("Share"));
    shareButton->setAutoRaise(true);
    // Like a menu button, it opens on mouse down.
    connect(shareButton, &QToolButton::pressed, this, [this] { shareSheet(shareButton); });
    searchRow->addWidget(shareButton);
    m_notesLayout->addLayout(searchRow);
    // The sidebar's first row lines up with the list's.
    sidebar->headerView->setFixedHeight(search->sizeHint().height() + 2 * SearchTextField::headerVerticalPadding);
    // The list of a locked folder is empty: the label stands at its top instead.
    lockedFolder = new ClickableTextField(tr("This folder is locked"), notesListCustomView);
    lockedFolder->setObjectName(QStringLiteral("lockedFolder"));
    lockedFolder->setAlignment(Qt::AlignCenter);
    lockedFolder->setForegroundRole(QPalette::PlaceholderText);
    lockedFolder->setContentsMargins(0, 24, 0, 24);
    lockedFolder->hide();
    // A click on the label asks the sidebar to unlock what is selected there, so the label needs
    // no folder of its own.
    connect(lockedFolder, &ClickableTextField::clicked, this, [this] {
        if (sidebarOutlineView)
            sidebarOutlineView->controller().unlockSelected();
    });
    m_notesLayout->addWidget(lockedFolder);
    notesTableView = new NotesTableView(notesListCustomView);
    // The list takes the remaining height; the label above it takes up room only while it is
    // shown.
    m_notesLayout->addWidget(notesTableView, 1);
    splitView->addWidget(notesListCustomView);

    auto *editorArea = new EditorView(splitView);
    auto *editorLayout = new QVBoxLayout(editorArea);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->setSpacing(0);
    titleBarView = new TitleBarView(editorArea);
    titleBarView->setObjectName(QStringLiteral("titleBarView"));
    auto *titleBar = new QHBoxLayout(titleBarView);
    titleBar->setContentsMargins(12, 6, 8, 6);
    titleLabel = new TitleTextField(titleBarView);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // The field finds its note through the host. Without one it has no note, and ending a rename
    // would do nothing.
    titleLabel->host = this;
    // A click can focus the title, but the Tab key passes it by.
    titleLabel->setFocusPolicy(Qt::ClickFocus);
    titleBar->addWidget(titleLabel, 1);
    editorLayout->addWidget(titleBarView);
    auto *editorFrame = new EditorScrollView(editorArea);
    // The scroll frame and the surrounding editor area are both told of the same text view, so
    // replacing it means updating both.
    editor = new EditTextView(editorFrame);
    editorFrame->setEditor(editor);
    editorArea->setEditor(editor);
    editorLayout->addWidget(editorFrame, 1);
    splitView->addWidget(editorArea);
    buildCounters(editorArea);
    // A child of the editor that is in no layout, so it lies over the text area and takes no space
    // from it.
    m_nonSelectedLabel = new QLabel(tr("None Selected"), editor);
    m_nonSelectedLabel->setObjectName(QStringLiteral("nonSelectedLabel"));
    m_nonSelectedLabel->setAlignment(Qt::AlignCenter);
    m_nonSelectedLabel->setForegroundRole(QPalette::PlaceholderText);
    // Clicks reach the editor under it.
    m_nonSelectedLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Widening the window widens the editor; the sidebar and the list keep their widths.
    sidebarSplitView->setStretchFactor(0, 0);
    sidebarSplitView->setStretchFactor(1, 1);
    splitView->setStretchFactor(0, 0);
    splitView->setStretchFactor(1, 1);
}

// Blocks until running operations have ended. The search field is stopped first, so that it cannot
// add work to queues being emptied.
void ViewController::stopBackgroundWork() {
    m_terminating = true;
    // Its waiting searches would start rebuilds.
    if (search)
        search->stopBackgroundWork();
    // Both queues are cancelled before either is waited for, so that one does not go on starting
    // its waiting operations while the other finishes.
    m_stagesQueue.cancelAllOperations();
    searchQueue.cancelAllOperations();
    m_stagesQueue.waitUntilAllOperationsAreFinished();
    searchQueue.waitUntilAllOperationsAreFinished();
    // A running import ends with the note it writes; a waiting one is dropped.
    m_importQueue.cancelAllOperations();
    m_importQueue.waitUntilAllOperationsAreFinished();
    if (notesTableView)
        notesTableView->stopBackgroundWork();
}

// --- File events ---

bool ViewController::hasNoteRows() const {
    // Also false when there is no list at all, so false does not prove that the folder is empty.
    return notesTableView && notesTableView->countNotes() > 0;
}

void ViewController::insertRows(const QList<std::shared_ptr<Note>> &notes) {
    if (notesTableView)
        notesTableView->insertRows(notes);
}

void ViewController::removeRows(const QList<std::shared_ptr<Note>> &notes, bool animated) {
    if (notesTableView)
        notesTableView->removeRows(notes, animated);
}

void ViewController::reloadRow(const std::shared_ptr<Note> &note) {
    if (notesTableView)
        notesTableView->reloadRow(note);
}

void ViewController::reloadDate(const std::shared_ptr<Note> &note) {
    if (notesTableView)
        notesTableView->reloadDate(note);
}

void ViewController::setSelected(const std::shared_ptr<Note> &note) {
    if (notesTableView)
        notesTableView->setSelected(note);
}

void ViewController::enableLockedProject() {
    if (notesTableView)
        notesTableView->enableLockedProject();
}

void ViewController::disableLockedProject() {
    if (notesTableView)
        notesTableView->disableLockedProject();
}

// Same name as the overload for notes, but projects are rows of the sidebar: the argument's type
// decides which view changes.
void ViewController::insertRows(const QList<std::shared_ptr<Project>> &projects) {
    if (sidebarOutlineView)
        sidebarOutlineView->insertRows(projects);
}

void ViewController::removeRows(const QList<std::shared_ptr<Project>> &projects, bool animatedNotes) {
    if (sidebarOutlineView)
        sidebarOutlineView->removeRows(projects, animatedNotes);
}

void ViewController::insertTags(const QList<std::shared_ptr<Note>> &notes) {
    if (sidebarOutlineView)
        sidebarOutlineView->insertTags(notes);
}

// Wraps the note in a list of one, so single notes and batches take the same path.
void ViewController::insertTags(const std::shared_ptr<Note> &note) {
    insertTags(QList<std::shared_ptr<Note>>{note});
}

void ViewController::removeTags(const QStringList &tags) {
    if (sidebarOutlineView)
        sidebarOutlineView->removeTags(tags);
}

// Null means either no sidebar or whatever the sidebar itself reports as no selection; callers
// cannot tell the two apart.
std::shared_ptr<Project> ViewController::getSelectedProject() const {
    return sidebarOutlineView ? sidebarOutlineView->getSelectedProject() : nullptr;
}

void ViewController::reloadItem(const std::shared_ptr<Project> &project) {
    // The project is dereferenced for the index lookup below, so a null one has to be stopped
    // here.
    if (sidebarOutlineView && project) {
        SidebarModel &model = sidebarOutlineView->sidebarModel();
        model.reloadItem(model.indexOf(*project));
    }
}

void ViewController::refillEditors(const std::shared_ptr<Note> &note) {
    // One note can be open in several editors, so each of them is looked at. The match is on the
    // note object itself: an editor holding another object for the same file is not refilled.
    for (EditTextView *view : AppDelegate::getEditTextViews()) {
        if (view && view->note == note)
            view->fill(note, false, true);
    }
}

// Empties only this controller's own editor; unlike refillEditors, it leaves the other text views
// alone.
void ViewController::clearEditor() {
    if (editor)
        editor->clear();
}
