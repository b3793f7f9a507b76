#include "app/View/EditTextView.h"

#include "app/View/LayoutManager.h"
#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/NamedColors.h"
#include "core/NotesTextProcessor.h"
#include "core/TextStorage.h"
#include "core/TextStorageProcessor.h"
#include "core/UserDefaultsManagement.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace Key = AttributedStringKey;

namespace {

// Room between the text container's edge and the text, left and right.
constexpr double lineFragmentPadding = 10;

bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

} // namespace

EditTextView::EditTextView(QWidget *parent)
    : QTextEdit(parent), storage(Storage::shared()), imagesLoaderQueue(TextStorageProcessor::makeImagesLoaderQueue()) {
    setObjectName(QStringLiteral("editor"));
    setReadOnly(true);
    // Rich text from outside comes in as what the clipboard commands make of it.
    setAcceptRichText(false);
    // The insets around the text are part of the page, not a frame.
    setFrameShape(QFrame::NoFrame);
    // The pointer shows what a click would do, also with no button down.
    viewport()->setMouseTracking(true);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    for (QObject *child : children()) {
        if (child->inherits("QWidgetTextControl"))
            connect(child, SIGNAL(updateRequest(QRectF)), this, SLOT(repaintCaretArea()));
    }
}

EditTextView::~EditTextView() {
    saveTypedNow();
    // The document belongs to the text storage, which goes first.
    disconnect(document(), nullptr, this, nullptr);
    setDocument(nullptr);
}

// --- Set-up ---

void EditTextView::initTextStorage() {
    // Twice is harmless: each change is observed once, by the storage made last.
    if (m_textStorage) {
        disconnect(m_textStorage->document(), nullptr, this, nullptr);
        setDocument(nullptr);
    }
    disconnect(this, &QTextEdit::selectionChanged, this, nullptr);
    disconnect(this, &QTextEdit::cursorPositionChanged, this, nullptr);
    disconnect(this, &QTextEdit::textChanged, this, nullptr);

    textStorageProcessor = std::make_unique<TextStorageProcessor>();
    textStorageProcessor->setImagesLoaderQueue(imagesLoaderQueue.get());
    textStorageProcessor->setDefersPictures(true);
    textStorageProcessor->setNoteProvider([view = QPointer<EditTextView>(this)]() -> std::shared_ptr<Note> {
        return view ? view->note : nullptr;
    });
    m_textStorage = std::make_unique<TextStorage>();
    m_textStorage->setDelegate(textStorageProcessor.get());
    m_textStorage->setUserEditHandler([this] {
        unstyledDidChange();
        emit textDidChange();
    });
    // A typed key's paragraph is restyled by then and not yet drawn: it is formatted and laid
    // out once, with the caret's syntax already shown.
    m_textStorage->setRestyledEditHandler([this] {
        // The storage draws the blocks whose syntax changes with the key's own: no other redraw.
        if (m_typingKey)
            decideConcealedSyntax();
    });
    m_textStorage->setReplayHandler([this](TextRange range) { textWasReplayed(range); });
    m_textStorage->setWillReplaceHandler([this](TextRange range) {
        // The edit is compared with all of the text's code blocks.
        textStorageProcessor->findCodeBlocksBefore(*m_textStorage, m_textStorage->length());
        unstyledWillChange(range);
        guardChange(range);
    });
    installLayout();
    applyTextDefaults();
    setDocument(m_textStorage->document());
    // The layout draws the caret this wide; QTextEdit repaints that much of it.
    setCursorWidth(int(caretWidth));

    connect(this, &QTextEdit::selectionChanged, this, &EditTextView::selectionDidChange);
    connect(this, &QTextEdit::cursorPositionChanged, this, &EditTextView::selectionDidChange);
    connect(this, &QTextEdit::textChanged, this, &EditTextView::refreshConcealedSyntax);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &EditTextView::loadPicturesNearSight,
            Qt::UniqueConnection);
    // A deletion may leave drawing behind where the text was.
    connect(m_textStorage->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
        if (removed > added)
            viewport()->update();
    });
    m_previousSelection = selectedRange();
}

void EditTextView::repaintCaretArea() {
    // Measuring may lay a block out, which asks for a repaint again.
    if (!m_layoutManager || m_repaintingCaretArea || m_caretWaitsForFill)
        return;
    const QScopedValueRollback repainting(m_repaintingCaretArea, true);
    const QRectF now = m_layoutManager->caretRect(textCursor().position());
    const QPoint scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (const QRectF &area : {std::exchange(m_caretArea, now), now}) {
        if (!area.isEmpty())
            viewport()->update(area.toAlignedRect().translated(-scrolled).adjusted(-1, -1, 1, 1));
    }
}

void EditTextView::installLayout() {
    m_layoutManager = LayoutManager::install(*m_textStorage);
    m_layoutManager->setProcessor(textStorageProcessor.get());
    m_layoutManager->setLineFragmentPadding(lineFragmentPadding);
    m_textStorage->document()->setDocumentMargin(0);
}

void EditTextView::configure() {
    // Link text is drawn in the colour "link" by the storage itself.
    QTimer::singleShot(0, this, [this] { updateTextContainerInset(); });
    // The queues have no priority classes; the caching queue simply waits behind nothing.
    updateTextContainerInset();
    setReadOnly(true);

    // A note window lays out contiguously; its controller is set before it configures.
    const EditorHost *owner = host;
    const EditorHost *windowOwner = getEVC();
    const bool noteWindow = (owner && owner->isNoteWindow()) || (windowOwner && windowOwner->isNoteWindow());
    m_allowsNonContiguousLayout = !noteWindow && UserDefaultsManagement::nonContiguousLayout();

    m_defaultParagraphStyle = ParagraphStyle();
    m_defaultParagraphStyle.lineSpacing = UserDefaultsManagement::editorLineSpacing();
    m_configured = true;
    applyTextDefaults();
}

// The main window configures its editor before it has a text storage: then the storage takes
// these once it is made.
void EditTextView::applyTextDefaults() {
    if (!m_textStorage || !m_configured)
        return;
    const QFont font = UserDefaultsManagement::noteFont();
    m_textStorage->document()->setDefaultFont(font);
    if (m_layoutManager)
        m_layoutManager->setAllowsNonContiguousLayout(m_allowsNonContiguousLayout);
    AttributedString::Attributes typing = m_textStorage->typingAttributes();
    typing.insert(Key::paragraphStyle, QVariant::fromValue(m_defaultParagraphStyle));
    typing.insert(Key::font, font);
    m_textStorage->setTypingAttributes(typing);
}

void EditTextView::noteFontChanged() {
    applyTextDefaults();
    if (m_layoutManager)
        m_layoutManager->refreshLayoutSoftly();
}

void EditTextView::invalidateLayout() {
    if (m_layoutManager && m_textStorage)
        m_layoutManager->invalidateLayout(TextRange(0, m_textStorage->length()));
}

// --- Text, selection and concealment ---

TextRange EditTextView::selectedRange() const {
    const QTextCursor cursor = textCursor();
    return TextRange(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
}

// Selecting does not scroll; scrollToCursor() does when asked.
void EditTextView::setSelectedRange(TextRange range) {
    fillThrough(range.upperBound());
    QTextCursor cursor(document());
    const int end = document()->characterCount() - 1;
    cursor.setPosition(int(std::clamp<qsizetype>(range.location, 0, end)));
    cursor.setPosition(int(std::clamp<qsizetype>(range.upperBound(), 0, end)), QTextCursor::KeepAnchor);
    const int x = horizontalScrollBar()->value();
    const int y = verticalScrollBar()->value();
    setTextCursor(cursor);
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

AttributedString::Attributes EditTextView::typingAttributes() const {
    return m_textStorage ? m_textStorage->typingAttributes() : AttributedString::Attributes();
}

void EditTextView::setTypingAttributes(const AttributedString::Attributes &attributes) {
    if (m_textStorage)
        m_textStorage->setTypingAttributes(attributes);
}

// Qt tells of a selection only after it changed: the one before is kept here.
void EditTextView::selectionDidChange() {
    const TextRange selection = selectedRange();
    const TextRange previous = std::exchange(m_previousSelection, selection);
    if (selection == previous)
        return;
    const QList<TextRange> blocks = codeBlockRanges();
    // An empty line is laid out taller while the caret stands on it.
    if (m_layoutManager)
        m_layoutManager->setSelectedRange(selection);
    // Code blocks the selection touches are drawn without their background.
    if (NotesTextProcessor::touchedCodeBlocks(blocks, previous) !=
        NotesTextProcessor::touchedCodeBlocks(blocks, selection))
        viewport()->update();
    typingAttributesFollowSelection(selection);
    refreshConcealedSyntax();
    if (viewDelegate)
        viewDelegate->textViewDidChangeSelection(this);
}

void EditTextView::typingAttributesFollowSelection(TextRange selection) {
    if (!m_textStorage || m_textStorage->isEmpty())
        return;
    const AttributedString &text = m_textStorage->attributedString();
    qsizetype at = selection.location;
    // A caret takes the look of the character before it, except at the start of a paragraph
    // that has text of its own.
    if (selection.isEmpty() && at > 0 && !(isLineEnd(text.string().at(at - 1)) && at < text.length() &&
                                           !isLineEnd(text.string().at(at))))
        --at;
    at = std::clamp<qsizetype>(at, 0, text.length() - 1);
    m_textStorage->setTypingAttributes(text.attributes(at));
}

void EditTextView::refreshConcealedSyntax() {
    if (decideConcealedSyntax())
        viewport()->update();
}

bool EditTextView::decideConcealedSyntax() {
    if (updatingConcealedSyntax || m_loadingUnstyled || selectingWithMouse || !m_textStorage || m_textStorage->isEmpty())
        return false;
    updatingConcealedSyntax = true;
    const QList<TextRange> blocks = codeBlockRanges();
    const bool changed = NotesTextProcessor::refreshConcealedSyntax(*m_textStorage, selectedRange(), blocks, isFirstResponder());

    AttributedString::Attributes typing = m_textStorage->typingAttributes();
    const QVariant kept = typing.value(Key::concealedSyntaxFont);
    if (kept.metaType() == QMetaType::fromType<QFont>()) {
        typing.insert(Key::font, kept);
        typing.insert(Key::foregroundColor, NamedColors::color(QStringLiteral("mainText")).value_or(QColor(Qt::black)));
    }
    typing.remove(Key::concealedSyntaxFont);
    typing.remove(Key::concealedSyntaxHidden);
    typing.remove(Key::collapsedCodeFence);
    m_textStorage->setTypingAttributes(typing);
    updatingConcealedSyntax = false;
    return changed;
}

// --- Notes and controllers ---

std::shared_ptr<Note> EditTextView::getSelectedNote() const {
    const EditorHost *controller = host;
    return controller ? controller->listSelectedNote() : nullptr;
}

bool EditTextView::isEditable(const Note &shown) const {
    if (shown.container() == NoteContainer::encryptedTextPack)
        return false;
    const EditTextView *editor = host ? host->editorView() : nullptr;
    if (!editor)
        return false;
    return !editor->isPreviewEnabled();
}

EditorHost *EditTextView::getVC() const {
    return EditorHost::ofWindow(window());
}

EditorHost *EditTextView::getEVC() const {
    return EditorHost::ofWindow(window());
}

// --- Text checking ---

namespace {

struct TextCheckingSetting {
    bool (*read)();
    void (*write)(bool);
};

TextCheckingSetting settingOf(EditTextView::TextChecking kind) {
    using K = EditTextView::TextChecking;
    using U = UserDefaultsManagement;
    switch (kind) {
    case K::grammarChecking:
        return {&U::grammarChecking, &U::setGrammarChecking};
    case K::continuousSpellChecking:
        return {&U::continuousSpellChecking, &U::setContinuousSpellChecking};
    case K::smartInsertDelete:
        return {&U::smartInsertDelete, &U::setSmartInsertDelete};
    case K::automaticSpellingCorrection:
        return {&U::automaticSpellingCorrection, &U::setAutomaticSpellingCorrection};
    case K::automaticQuoteSubstitution:
        return {&U::automaticQuoteSubstitution, &U::setAutomaticQuoteSubstitution};
    case K::automaticDataDetection:
        return {&U::automaticDataDetection, &U::setAutomaticDataDetection};
    case K::automaticLinkDetection:
        return {&U::automaticLinkDetection, &U::setAutomaticLinkDetection};
    case K::automaticTextReplacement:
        return {&U::automaticTextReplacement, &U::setAutomaticTextReplacement};
    case K::automaticDashSubstitution:
        break;
    }
    return {&U::automaticDashSubstitution, &U::setAutomaticDashSubstitution};
}

} // namespace

void EditTextView::setTextCheckingEnabled(TextChecking kind, bool enabled) {
    m_textChecking[std::size_t(kind)] = enabled;
    textCheckingDidChange(kind);
}

void EditTextView::toggleTextChecking(TextChecking kind, QAction *sender) {
    if (sender) {
        // A checkable item has already flipped: checked now means it showed off at the click.
        settingOf(kind).write(sender->isCheckable() ? sender->isChecked() : true);
    }
    setTextCheckingEnabled(kind, !isTextCheckingEnabled(kind));
}

void EditTextView::toggleContinuousSpellChecking(QAction *sender) {
    toggleTextChecking(TextChecking::continuousSpellChecking, sender);
}
void EditTextView::toggleGrammarChecking(QAction *sender) {
    toggleTextChecking(TextChecking::grammarChecking, sender);
}
void EditTextView::toggleAutomaticSpellingCorrection(QAction *sender) {
    toggleTextChecking(TextChecking::automaticSpellingCorrection, sender);
}
void EditTextView::toggleSmartInsertDelete(QAction *sender) {
    toggleTextChecking(TextChecking::smartInsertDelete, sender);
}
void EditTextView::toggleAutomaticQuoteSubstitution(QAction *sender) {
    toggleTextChecking(TextChecking::automaticQuoteSubstitution, sender);
}
void EditTextView::toggleAutomaticDataDetection(QAction *sender) {
    toggleTextChecking(TextChecking::automaticDataDetection, sender);
}
void EditTextView::toggleAutomaticLinkDetection(QAction *sender) {
    toggleTextChecking(TextChecking::automaticLinkDetection, sender);
}
void EditTextView::toggleAutomaticTextReplacement(QAction *sender) {
    toggleTextChecking(TextChecking::automaticTextReplacement, sender);
}
void EditTextView::toggleAutomaticDashSubstitution(QAction *sender) {
    toggleTextChecking(TextChecking::automaticDashSubstitution, sender);
}

// --- Events ---

void EditTextView::changeEvent(QEvent *event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange)
        emit editableChanged();
    if (event->type() == QEvent::PaletteChange)
        viewDidChangeEffectiveAppearance();
}

void EditTextView::resizeEvent(QResizeEvent *event) {
    QTextEdit::resizeEvent(event);
    // The placeholder and the page lie over the text, edge to edge.
    if (markdownView && markdownView->parentWidget() == this)
        markdownView->setGeometry(rect());
    if (QLabel *label = host ? host->nonSelectedLabel() : nullptr; label && label->parentWidget() == this)
        label->setGeometry(rect());
    loadPicturesNearSight();
}
