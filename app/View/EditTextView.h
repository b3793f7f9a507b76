#pragma once

#include "core/AttributedString.h"
#include "core/OperationQueue.h"
#include "core/ParagraphStyle.h"
#include "core/TextFormatter.h"
#include "core/TextRange.h"

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QTextEdit>
#include <QUuid>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class EditorViewController;
class LayoutManager;
class Note;
class QAction;
class QLabel;
class QTimer;
class Storage;
class TextStorage;
class TextStorageProcessor;
class ViewController;

// The editing surface of every note editor: the main window's and each note window's. Its
// document is the text storage's, which the edit pipeline keeps styled; it shows a note as
// text or as its page, empty or locked, and keeps each note's own undo history.
//
// Split by role: EditTextView.cpp (set-up, selection, concealment, settings),
// EditTextViewFocus.cpp, EditTextViewLoading.cpp, EditTextViewUndo.cpp, EditTextViewFormatting.cpp,
// EditTextViewLines.cpp.
class EditTextView : public QTextEdit {
    Q_OBJECT
public:
    // The switches of text checking while typing, each kept in its own setting.
    enum class TextChecking {
        grammarChecking,
        continuousSpellChecking,
        smartInsertDelete,
        automaticSpellingCorrection,
        automaticQuoteSubstitution,
        automaticDataDetection,
        automaticLinkDetection,
        automaticTextReplacement,
        automaticDashSubstitution,
    };
    static constexpr int textCheckingCount = 9;

    explicit EditTextView(QWidget *parent = nullptr);
    ~EditTextView() override;

    // --- Fields ---
    // The controller of the window that holds this editor.
    QPointer<EditorViewController> editorViewController;
    // The text storage's delegate; made by initTextStorage().
    std::unique_ptr<TextStorageProcessor> textStorageProcessor;
    // The note shown.
    std::shared_ptr<Note> note;
    // The main window's controller when this is the main window's editor.
    QPointer<ViewController> viewDelegate;
    Storage &storage;
    static constexpr double caretWidth = 2;
    // The pending tag scan.
    QPointer<QTimer> tagsTimer;
    // The page of the note while it is shown as preview; laid over the text.
    QPointer<QWidget> markdownView;
    // The source line the next finished page load scrolls to.
    std::optional<int> pendingPreviewSourceLine;
    // The text's scroll position while the page is shown.
    std::optional<QPointF> editorScrollPositionBeforePreview;
    // Marks the one pending restoration of the page's scroll position.
    std::optional<QUuid> previewScrollRestorationID;
    // The next focus keeps the scroll position instead of scrolling to the selection; once.
    bool preserveScrollPositionOnNextFocus = false;
    // This editor holds the edit made last among the open editors.
    bool isLastEdited = false;
    QPointer<QAction> previewMathJax;
    // Inline images are decoded here, three at once; lent to the edit pipeline.
    std::unique_ptr<OperationQueue> imagesLoaderQueue;
    // The tag scan refreshes the cached attributes of the notes it scanned here.
    OperationQueue attributesCachingQueue{QStringLiteral("attributesCachingQueue")};
    bool updatingConcealedSyntax = false;
    // While the mouse selects, hidden syntax stays as it is.
    bool selectingWithMouse = false;
    // True while a load is under way: the scroll position is not recorded meanwhile.
    bool isScrollPositionSaverLocked = false;
    bool dragDetected = false;
    bool suppressCompletion = false;
    bool forceSystemAutocomplete = false;
    bool isSystemCompletionSession = false;

    // --- Set-up ---
    TextStorage *textStorage() const { return m_textStorage.get(); }
    // The editor's own layout; null before initTextStorage().
    LayoutManager *layoutManager() const { return m_layoutManager; }
    // The text storage, its pipeline and its layout; once, before configure().
    void initTextStorage();
    // The view settings: insets, read-only until a load, layout, paragraph style, note font.
    void configure();
    // Lays out the whole text again.
    void invalidateLayout();
    // Whether the layout may leave blocks out of sight unlaid; never in a note window.
    bool allowsNonContiguousLayout() const { return m_allowsNonContiguousLayout; }
    const ParagraphStyle &defaultParagraphStyle() const { return m_defaultParagraphStyle; }

    // --- Text, selection and concealment ---
    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);
    // What typed text gets.
    AttributedString::Attributes typingAttributes() const;
    void setTypingAttributes(const AttributedString::Attributes &attributes);
    // Shows the Markdown syntax of the caret's paragraph, hides it elsewhere, and cleans the
    // typing attributes.
    void refreshConcealedSyntax();
    // A mouse press inside this editor is being handled (or gave it the focus).
    bool isMouseDownInsideEditor() const { return m_handlingMouseDown; }
    // This view is its window's focus widget, focused or not: the window's first responder.
    bool isFirstResponder() const;
    // The window's focus widget is an editor, this one or another.
    bool hasFocus() const;

    // --- Notes and controllers ---
    // The note selected in the main window's list.
    std::shared_ptr<Note> getSelectedNote() const;
    // Typing may change this note here: not a locked pack, not while the page is shown.
    bool isEditable(const Note &note) const;
    bool isEditable() const { return !isReadOnly(); }
    // The controller of this view's window; the caller knows it is an editor window.
    EditorViewController *getVC() const;
    // The same, null when the window has none.
    EditorViewController *getEVC() const;
    // Queues a write of the whole text to the shown note.
    void save();

    // --- Loading ---
    // Shows the note: its text, or its page in preview; locked notes show "Locked". With
    // `highlight` the search text is marked; `force` renders a page already shown again.
    void fill(const std::shared_ptr<Note> &note, bool highlight, bool force);
    // Empties the editor and shows "Locked"; the note stays.
    void lockEncryptedView();
    // Empties the editor, forgets the note and shows "None Selected".
    void clear();
    // The find bar over the text; text-finder action 1 (or 12) shows it, 11 hides it.
    bool isFindBarVisible() const { return m_findBarVisible; }
    void performTextFinderAction(int tag);
    // The mode alone; the caller reloads.
    void changePreviewState(bool state) { m_preview = state; }
    // Flips the mode and stores it in the shown note.
    void togglePreviewState();
    bool isPreviewEnabled() const { return m_preview; }
    void disablePreviewEditorAndNote();
    void saveSelectedRange();
    // Selects the note's saved range when it still fits the text.
    void loadSelectedRange(bool scrollToSelection);
    // Scrolls to the caret's place of now, 0.1 s later.
    void scrollToCursor();
    // Only a note that is not Markdown takes it; Markdown brings its own colours.
    void setEditorTextColor(const QColor &color);
    // The search field's text, without a selected completion tail.
    QString getSearchText() const;

    // --- Insets ---
    // The horizontal text inset: a column of "lineWidth" centred in the editor, or the margin.
    double getInsetWidth() const;
    // Applies it, after the editor's width may have changed.
    void updateTextContainerInset();

    // --- Undo ---
    // The next typed text is a step of its own.
    void breakUndoCoalescing();

    // --- Text checking ---
    bool isTextCheckingEnabled(TextChecking kind) const { return m_textChecking[std::size_t(kind)]; }
    void setTextCheckingEnabled(TextChecking kind, bool enabled);
    // From a menu item these also store the new state (on when the item showed off).
    void toggleContinuousSpellChecking(QAction *sender);
    void toggleGrammarChecking(QAction *sender);
    void toggleAutomaticSpellingCorrection(QAction *sender);
    void toggleSmartInsertDelete(QAction *sender);
    void toggleAutomaticQuoteSubstitution(QAction *sender);
    void toggleAutomaticDataDetection(QAction *sender);
    void toggleAutomaticLinkDetection(QAction *sender);
    void toggleAutomaticTextReplacement(QAction *sender);
    void toggleAutomaticDashSubstitution(QAction *sender);

    // --- Formatting commands (EditTextViewFormatting.cpp) ---
    // Replaces range by text as one undo step of its own; the edit pipeline restyles it.
    void insertText(const AttributedString &text, TextRange replacementRange);
    void boldMenu();
    void italicMenu();
    // Underline has no Markdown: the text stays, the note is saved.
    void underlineMenu();
    void strikeMenu();
    // The level comes from the sender's object name, "format.h1" to "format.h6".
    void headerMenu(const QObject *sender);
    void linkMenu();
    void wikiLinks();
    void todo();
    void insertQuote();
    void insertList();
    void insertOrderedList();
    void shiftRight();
    void shiftLeft();
    void insertCodeBlock();
    void insertCodeSpan();
    // Whole lines (EditTextViewLines.cpp); at the first or last line the moves only beep.
    void moveSelectedLinesDown();
    void moveSelectedLinesUp();
    // Removes every line holding a ticked checkbox, as one step.
    void clearCompletedTodos();

signals:
    void editableChanged();
    // After each edit the user made: typing, inserted text, undo and redo; never loads or styling.
    void textDidChange();

protected:
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The one place the document's layout is chosen.
    void installLayout();
    void applyTextDefaults();
    void selectionDidChange();
    // As the text system does: typed text continues the look of the text before the caret.
    void typingAttributesFollowSelection(TextRange selection);
    void toggleTextChecking(TextChecking kind, QAction *sender);
    // Locked notes never take the focus.
    void updateFocusPolicy();
    void loadMarkdownWebView(const std::shared_ptr<Note> &note, bool force);
    void removePreviewContainer();
    void emptyEditor();
    // The label over the editor, showing `text`; null without one.
    QLabel *showPlaceholder(const QString &text);
    // Undo and redo keys go to the note's history.
    bool handleUndoKey(QKeyEvent *event);
    void scrollToLocation(qsizetype location);
    void textWasReplayed(TextRange range);
    // Runs one formatting command over the text as one undo step, then saves the note.
    void format(const std::function<std::optional<TextEdit>(const TextFormatter &)> &command);
    // Return and Tab in lists; false leaves the key to the editor.
    bool handleFormattingKey(QKeyEvent *event);

    std::unique_ptr<TextStorage> m_textStorage;
    bool m_preview = false;
    bool m_findBarVisible = false;
    // Owned by the document.
    LayoutManager *m_layoutManager = nullptr;
    bool m_configured = false;
    bool m_allowsNonContiguousLayout = true;
    bool m_handlingMouseDown = false;
    TextRange m_previousSelection;
    ParagraphStyle m_defaultParagraphStyle;
    std::array<bool, textCheckingCount> m_textChecking{};
};
