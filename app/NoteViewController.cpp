/*
 * Runs a window that holds one note's editor. The constructor builds the widgets, initWindow()
 * then places and shows the window and sets up the editor, and showNote() fills it, so they are to
 * be called in that order. The window has no parent and belongs to the controller, which watches
 * it through an event filter: a resize lays the text out again, and a close takes the controller
 * off the app's list and schedules its deletion, which takes the window along.
 */
#include "app/NoteViewController.h"

#include "app/AppDelegate.h"
#include "app/Helpers/TitleBarIcons.h"
#include "app/Helpers/WindowFrame.h"
#include "app/Helpers/WindowSizeHelper.h"
#include "app/MainMenu.h"
#include "app/View/EditTextView.h"
#include "app/View/EditorScrollView.h"
#include "app/View/EditorView.h"
#include "app/View/TitleBarView.h"
#include "app/View/TitleTextField.h"
#include "core/Business/Note.h"
#include "core/NamedColors.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

NoteViewController::NoteViewController(QObject *parent) : EditorViewController(parent) {
    buildWindow();
}

// The filter goes before the members are destroyed, so events the window sends while it is torn
// down do not reach a controller that is half gone.
NoteViewController::~NoteViewController() {
    if (m_window)
        m_window->removeEventFilter(this);
}

// The window itself serves as the content view. The pointer is lent: the controller keeps the
// ownership.
QWidget *NoteViewController::view() const {
    return m_window.get();
}

// The window's views, made in code: the title bar over the editor, the label over the editor.
void NoteViewController::buildWindow() {
    m_window = std::make_unique<QWidget>(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("noteWindow"));
    m_window->installEventFilter(this);
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    titleBarView = new TitleBarView(m_window.get());
    auto *bar = new QHBoxLayout(titleBarView);
    bar->setContentsMargins(12, 6, 8, 6);
    titleLabel = new TitleTextField(titleBarView);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->host = this;
    titleLabel->setFocusPolicy(Qt::ClickFocus);
    connect(titleLabel, &TitleTextField::doubleClicked, this, &NoteViewController::switchTitleToEditMode);
    bar->addWidget(titleLabel, 1);
    // Makes an icon button and appends it to the title bar, so the order of the calls is the order
    // on screen. Without a focus policy a click leaves the focus in the editor, which
    // windowWillReturnUndoManager() depends on.
    const auto button = [this, bar](const QString &name, const QIcon &icon, const QString &tip) {
        auto *made = new QToolButton(titleBarView);
        made->setObjectName(name);
        made->setIcon(icon);
        made->setToolTip(tip);
        made->setAutoRaise(true);
        made->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(made);
        return made;
    };
    shareButton = button(QStringLiteral("shareButton"), TitleBarIcons::share(), tr("Share"));
    previewButton = button(QStringLiteral("previewButton"), TitleBarIcons::preview(), tr("Preview"));
    lockUnlockButton = button(QStringLiteral("lockUnlockButton"), TitleBarIcons::lock(false), tr("Lock"));
    previewButton->setCheckable(true);
    connect(shareButton, &QToolButton::clicked, this, [this] { shareSheet(shareButton); });
    connect(previewButton, &QToolButton::clicked, this, [this] { togglePreview(previewButton); });
    connect(lockUnlockButton, &QToolButton::clicked, this, [this] { toggleNotesLock(lockUnlockButton); });
    layout->addWidget(titleBarView);

    auto *editorArea = new EditorView(m_window.get());
    auto *areaLayout = new QVBoxLayout(editorArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    auto *editorFrame = new EditorScrollView(editorArea);
    editor = new EditTextView(editorFrame);
    editorFrame->setEditor(editor);
    editorArea->setEditor(editor);
    areaLayout->addWidget(editorFrame);
    // Holds the text view, which is a scroll area itself, and not the EditorScrollView around it.
    m_editorScrollView = editor.data();
    layout->addWidget(editorArea, 1);
    // A child of the editor, so it lies over the text; mouse events pass through it to the editor
    // below.
    m_nonSelectedLabel = new QLabel(tr("None Selected"), editor);
    m_nonSelectedLabel->setObjectName(QStringLiteral("nonSelectedLabel"));
    m_nonSelectedLabel->setAlignment(Qt::AlignCenter);
    m_nonSelectedLabel->setForegroundRole(QPalette::PlaceholderText);
    m_nonSelectedLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_nonSelectedLabel->hide();
}

// Call it once, after construction and before showNote(): the editor has no text storage or host
// until this has run.
void NoteViewController::initWindow() {
    QWidget *window = m_window.get();
    // The title text itself is not shown over the title bar's own; the desktop decorates it.
    window->setWindowTitle(QStringLiteral("New note"));
    // A colour that is not found leaves the palette's own window colour in place.
    QPalette colours = window->palette();
    if (const auto background = NamedColors::color(QStringLiteral("mainBackground")))
        colours.setColor(QPalette::Window, *background);
    window->setPalette(colours);
    window->setAutoFillBackground(true);
    MainMenu::lendKeys(*window);
    // Without a screen the window is neither placed nor shown, yet the editor below is still set
    // up.
    if (const QScreen *screen = window->screen()) {
        // Centred on its own screen, title bar and borders included.
        WindowFrame::place(*window, WindowFrame::centred(screen->availableGeometry(), WindowFrame::margins(*window),
                                                         QSize(defaultWidth, defaultHeight)));
        window->show();
    }

    editor->initTextStorage();
    editor->editorViewController = this;
    editor->host = this;
    editor->configure();
    // The base class works through these vc members, so they are filled before initView() runs.
    vcEditor = editor;
    vcTitleLabel = titleLabel.data();
    vcNonSelectedLabel = m_nonSelectedLabel;
    vcEditorScrollView = m_editorScrollView;
    editor->updateTextContainerInset();
    initView();
}

// The note must not be null. The preview state is set before the note is filled in, so the editor
// already knows the mode when it receives the text.
void NoteViewController::showNote(const std::shared_ptr<Note> &note, bool preview, QObject *sender) {
    editor->changePreviewState(preview);
    // Reads the state back from the editor instead of trusting the argument. setChecked() does not
    // emit clicked, so togglePreview() is not run by this.
    previewButton->setChecked(editor->isPreviewEnabled());
    editor->fill(note, false, false);
    if (note->isEncryptedAndLocked()) {
        lockUnlockButton->setIcon(TitleBarIcons::lock(true));
        // For a locked note the toggle means unlocking, the same command the lock button runs. The
        // closed lock is shown first.
        toggleNotesLock(sender);
    } else {
        lockUnlockButton->setIcon(TitleBarIcons::lock(false));
    }
}

void NoteViewController::setLockButtonIcon(const QIcon &icon) {
    if (lockUnlockButton)
        lockUnlockButton->setIcon(icon);
}

// Reached from the event filter at each resize of the window. The insets depend on the editor,
// which may be gone; the base class is told either way.
void NoteViewController::windowDidResize() {
    if (editor)
        editor->updateTextContainerInset();
    viewDidResize();
}

void NoteViewController::windowWillClose() {
    // Only this window leaves the list: another window of the same note stays listed, so it is
    // still refreshed, locked and saved with the others.
    AppDelegate::noteWindows.removeIf([this](const QPointer<EditorViewController> &entry) { return entry == this; });
}

// focusWidget() is the window's own remembered focus, so the answer holds while another window is
// active. While the title field has the focus, or the editor is read-only, there is no history to
// offer.
QUndoStack *NoteViewController::windowWillReturnUndoManager() const {
    const QWidget *focused = m_window->focusWidget();
    if (qobject_cast<const EditTextView *>(focused) && editor && editor->isEditable())
        return editorUndoManager();
    return nullptr;
}

// Without a note there is no title to edit, so the double click is treated as one on the window's
// title bar.
void NoteViewController::switchTitleToEditMode() {
    if (!editor || !editor->note) {
        WindowSizeHelper::handleTitleBarDoubleClick(m_window.get());
        return;
    }
    // Set before the edit mode starts, so that the field knows where the focus returns when it
    // ends.
    titleLabel->restoreResponder = editor.data();
    titleLabel->editModeOn();
}

// Sees the window's events before the window does and passes them on to the base class, whose
// answer decides whether they go further.
bool NoteViewController::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window.get()) {
        if (event->type() == QEvent::Resize) {
            windowDidResize();
        } else if (event->type() == QEvent::Close) {
            windowWillClose();
            // Deleted later, not here: the controller owns the window, and the window is still in
            // the middle of handling this event.
            deleteLater();
        }
    }
    return EditorViewController::eventFilter(watched, event);
}

TitleTextField *NoteViewController::titleTextField() const {
    return titleLabel;
}

QToolButton *NoteViewController::lockButton() const {
    return lockUnlockButton;
}
