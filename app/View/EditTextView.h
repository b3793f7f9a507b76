#pragma once

#include "app/View/EditorHost.h"
#include "app/View/HostPointer.h"
#include "core/AttributedString.h"
#include "core/Extensions/AttachmentDetails.h"
#include "core/CompletionContext.h"
#include "core/FindMatches.h"
#include "core/OperationQueue.h"
#include "core/ParagraphStyle.h"
#include "core/TextFormatter.h"
#include "core/TextRange.h"

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTextEdit>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class EditorScrollView;
class EditorViewController;
class LayoutManager;
class Note;
class QAction;
class QCompleter;
class QLabel;
class QMenu;
class QMouseEvent;
class QMimeData;
class QStringListModel;
class QTimer;
class Storage;
class TextStorage;
class TextStorageProcessor;

// The editing surface of every note editor: the main window's and each note window's. Its
// document is the text storage's, which the edit pipeline keeps styled; it shows a note as
// text or as its page, empty or locked, and keeps each note's own undo history.
//
// Split by role: EditTextView.cpp (set-up, selection, concealment, settings),
// EditTextViewFocus.cpp, EditTextViewLoading.cpp, EditTextViewUndo.cpp, EditTextViewFormatting.cpp,
// EditTextViewLines.cpp, EditTextViewFind.cpp, EditTextViewAppearance.cpp, EditTextViewChecking.cpp.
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
    // The same controller, as the editor itself asks it; set with it.
    HostPointer<EditorHost> host;
    // The text storage's delegate; made by initTextStorage().
    std::unique_ptr<TextStorageProcessor> textStorageProcessor;
    // The note shown.
    std::shared_ptr<Note> note;
    // The main window's controller when this is the main window's editor.
    HostPointer<EditorHost> viewDelegate;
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
    // Set while a selection is written out, as dragging it does.
    mutable bool dragDetected = false;
    bool suppressCompletion = false;
    bool forceSystemAutocomplete = false;
    bool isSystemCompletionSession = false;

    // --- Set-up ---
    TextStorage *textStorage() const { return m_textStorage.get(); }
    // The text storage, its pipeline and its layout; once, before configure().
    void initTextStorage();
    // The view settings: insets, read-only until a load, layout, paragraph style, note font.
    void configure();
    // Lays out the whole text again.
    void invalidateLayout();
    // The note font changed: typed text takes it, and the layout measures lines with it.
    void noteFontChanged();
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
    EditorHost *getVC() const;
    // The same, null when the window has none.
    EditorHost *getEVC() const;
    // Queues a write of the whole text to the shown note; a very long note's waits for a pause
    // in typing (EditTextViewTypedSave.cpp).
    void save();

    // --- Loading ---
    // Shows the note: its text, or its page in preview; locked notes show "Locked". With
    // `highlight` the search text is marked; `force` renders a page already shown again.
    void fill(const std::shared_ptr<Note> &note, bool highlight, bool force);
    // When the editor shows this note's text already, and may edit it, marks the search text
    // anew in place of a reload (false: fill it).
    bool markSearchAgain(const std::shared_ptr<Note> &shown);
    // Empties the editor and shows "Locked"; the note stays.
    void lockEncryptedView();
    // Empties the editor, forgets the note and shows "None Selected".
    void clear();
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

    // --- Mouse: clicks, links, checkboxes, attachments, pointer shapes (EditTextViewMouse.cpp) ---
    // A released click on a link: e-mail address, anchor, attachment, else the link rules, with
    // the modifiers the click had.
    void clicked(const QVariant &onLink, qsizetype at, Qt::KeyboardModifiers modifiers);
    bool handleEmailLink(const QVariant &link);
    bool handleAnchorLink(const QVariant &link);
    bool isAttachmentAtPosition(qsizetype index) const;
    bool handleRegularLink(const QVariant &link, qsizetype index, Qt::KeyboardModifiers modifiers);
    // Opens a link by its scheme for a click or the open-link key; false when nothing opens it.
    bool openLinkURL(const QUrl &url, const QString &asWritten = QString());
    std::optional<QUrl> convertToURL(const QVariant &link) const;
    // Nothing: not handled here.
    std::optional<bool> handleURLWithModifiers(const QUrl &url, qsizetype index, Qt::KeyboardModifiers modifiers);
    // The character is a checkbox, or lies inside a textual task marker where it stands.
    bool isTodo(qsizetype index) const;
    bool hasAttachment(qsizetype index) const;
    std::optional<AttachmentDetails> getAttachment(qsizetype index) const;
    // Opens an image's file, reveals any other.
    void openFileViewer(qsizetype index);
    // Asks for an image's new title and writes the note with it at once.
    void openTitleEditor(qsizetype index);
    // Ticks or unticks the one task marker holding the position (EditTextViewFormatting.cpp).
    void toggleTodo(qsizetype location);
    // A copied secret leaves the clipboard this long after, unless something else was copied.
    static constexpr std::chrono::seconds secretClipboardLifetime{30};
    using Scheduler = std::function<void(std::chrono::milliseconds, std::function<void()>)>;
    // Runs the clearing later; tests take the callback and run it themselves.
    void setSecretClearScheduler(Scheduler scheduler) { m_secretClearScheduler = std::move(scheduler); }

    // --- Clipboard, drops and files (EditTextViewClipboard.cpp, EditTextViewDrop.cpp, EditTextViewFiles.cpp) ---
    // With a caret, copy and cut take the caret's paragraph.
    void copy();
    void cut();
    // Own styled text first, then plain text (drawn tables become Markdown), a file, an image.
    void paste();
    void pasteAsPlainText();
    // Asks for files without blocking and attaches the chosen ones.
    void insertFileOrImage();
    // A web page's bytes (at most 1 MiB, 15 s), or the reason it failed; called back on the main thread.
    using FetchCompletion = std::function<void(const std::optional<QByteArray> &data, const QString &error)>;
    void fetchDataFromURL(const QUrl &url, FetchCompletion completion);
    // The page title of UTF-8 page bytes.
    static std::optional<QString> getHTMLTitle(const QByteArray &data);

    // --- Find bar and appearance (EditTextViewFind.cpp, EditTextViewAppearance.cpp) ---
    // Text-finder actions: 1 shows the find bar (12 with its replace row), 2 next, 3 previous,
    // 7 the selection becomes the term, 11 hides it; other tags do nothing.
    bool isFindBarVisible() const;
    void performTextFinderAction(int tag);
    // The frame holding this editor and its find bar; null for an editor without one.
    EditorScrollView *editorScrollView() const;
    // The text's top margin; the find bar takes it over while it shows.
    int contentTopInset() const { return viewportMargins().top(); }
    void setContentTopInset(int inset);
    const FindMatches &findMatches() const { return m_findMatches; }
    void findTermChanged(const QString &term);
    void findNext();
    void findPrevious();
    // The current match replaced by the replace field's text, as one undo step; then the next.
    void replaceCurrentMatch();
    // Every match replaced in one edit: one undo step, however many matches.
    void replaceAllMatches();
    LayoutManager *layoutManager() const { return m_layoutManager; }
    // Restyles the shown note and drops what was made for the former appearance.
    void viewDidChangeEffectiveAppearance();
    // The activity record of the shown note, made 0.1 s after each load; published nowhere.
    void registerHandoff(const Note &note);
    // Adds "note-file-name", "position" and "state"; nothing without a note.
    void updateUserActivityState(QVariantMap &userInfo) const;
    struct UserActivity {
        QString type;
        QString title;
        QVariantMap userInfo;
    };
    const std::optional<UserActivity> &userActivity() const { return m_userActivity; }

    // --- Spelling and typing substitutions (EditTextViewChecking.cpp) ---
    // Marks the misspelled words of the visible paragraphs and the edited one; runs queued
    // after edits and scrolling while spelling is on.
    void updateSpellingMarks();
    // The words marked now, in text order.
    const QList<TextRange> &misspelledRanges() const { return m_misspelled; }
    // Puts the spelling items for a press at `position` (viewport coordinates) atop `menu`.
    void addSpellingItems(QMenu &menu, QPoint position);
    // With smart insert and delete on: what a cut of `selection` removes, and what a paste
    // over `replaced` inserts, so one space stays between words.
    TextRange smartDeleteRange(TextRange selection) const;
    QString smartInsertText(const QString &text, TextRange replaced) const;

private:
    // After a key or an input method typed `typed`: quotes, dashes and automatic correction.
    void textCheckingAfterTyping(const QString &typed);
    void textCheckingDidChange(TextChecking kind);
    void scheduleSpellingMarks();
    QList<TextRange> codeBlockRanges() const;
    void replaceMisspelledWord(TextRange word, const QString &replacement);
    // Looks up every word of a newly shown note off the main thread, so scrolling finds them known.
    void checkWholeNoteInBackground();
    struct SpellingPass;
    std::shared_ptr<SpellingPass> m_spellingPass;
    QPointer<QTimer> m_spellingTimer;
    QList<TextRange> m_misspelled;
    // The word at the caret is still being typed: it is not marked yet.
    bool m_typingWord = false;

public:
    // --- Typing aids: keys, the change protocol, completion and the tag scan
    // (EditTextViewKeys.cpp, EditTextViewChanges.cpp, EditTextViewCompletion.cpp, EditTextViewTagScan.cpp) ---
    // Edits made by code ask first, change through insertText(), then tell: the answer is false
    // when the text may not change.
    bool shouldChangeText(TextRange range, const QString &replacement);
    void didChangeText();
    // Typed text carries no attachment, task or tag marks and starts in the note font.
    void resetTypingAttributes();
    // The paragraphs the selection touches.
    std::optional<TextRange> getParagraphRange() const;
    // An input-method pre-edit is under way.
    bool hasMarkedText() const { return m_hasMarkedText; }
    // Ctrl+O: opens the link under the caret; false when none stands there.
    bool openLinkAtCaret();
    CompletionContext detectCompletionContext() const;
    TextRange rangeForUserCompletion() const;
    // The candidates for the range, the one to preselect in `indexOfSelectedItem`.
    std::optional<QStringList> completions(TextRange partialWordRange, int &indexOfSelectedItem);
    // `movement` is the key that ended the choice; only a final Return inserts.
    void insertCompletion(const QString &word, TextRange partialWordRange, int movement, bool isFinal);
    // Opens the pop-up over the candidates at the caret, the first one selected.
    void complete();
    // The pop-up; null before the first completion.
    QCompleter *completer() const;
    // The main window's Alt+Esc: one completion over the note's own words (the desktop has no
    // word completion of its own), then the editor's completion again.
    void startSystemCompletion();
    void scheduleTagScan(const std::shared_ptr<Note> &note);
    void scanTagsAndAutoRename();
    // The pause after the last change before the scan, in milliseconds.
    int tagsScanInterval = 2500;

protected:
    bool event(QEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool handleAutocloseBrackets(QKeyEvent *event);
    // Closing fences: the third backtick types over the fence a chosen language put below.
    bool typeOverClosingFence();
    // A task marker typed at a line's start becomes its checkbox, as a loaded note shows it.
    void boxTypedTask();
    // The key as the editor types it: undo keys, list keys, then Qt.
    void typeKey(QKeyEvent *event);
    void typeInputMethod(QInputMethodEvent *event);
    // Runs before every character edit while a note is shown.
    void guardChange(TextRange range);
    void deleteUnusedAttachments();
    void updateCursorForMouse(Qt::KeyboardModifiers modifiers);
    void formatWith(const std::function<std::optional<TextEdit>(const TextFormatter &)> &command,
                    const AttributedString::Attributes &resultAttributes);
    void insertWikiCompletion(const QString &title, qsizetype startPos);
    void insertTagCompletion(const QString &tag, qsizetype startPos);
    void insertCodeBlockCompletion(const QString &language, qsizetype startPos);
    bool m_hasMarkedText = false;
    QPointer<QCompleter> m_completer;
    QPointer<QStringListModel> m_completionModel;
    bool m_completionQueued = false;
    // Attachment files replaced by edits, looked at once the edit is processed.
    QList<std::pair<std::weak_ptr<Note>, QUrl>> m_replacedAttachments;

private slots:
    // The text control repaints a blinking or moved caret over its text line's height; the layout
    // draws it over the line fragment's, which line spacing makes taller. The whole caret is
    // repainted with it, where it stands now and where it stood.
    void repaintCaretArea();

private:
    // Where the caret was last drawn, in the document's coordinates.
    QRectF m_caretArea;
    bool m_repaintingCaretArea = false;
    // While a fill replaces the text, which repaints the whole view: the caret is measured once
    // the text and its looks are in, not at each step, each of which lays its block out again.
    bool m_caretWaitsForFill = false;
    // refreshConcealedSyntax() without the redraw: whether the syntax shown changed.
    bool decideConcealedSyntax();

public:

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
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Clipboard and drops.
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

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
    // Clipboard and drops.
    bool handleClipboardKey(QKeyEvent *event);
    QMimeData *mimeDataFor(TextRange range, bool trim) const;
    void pasteFrom(const QMimeData &source);
    // The editor's own styled text in `source`, checkboxes and attachments made again.
    static std::optional<AttributedString> ownText(const QMimeData &source);
    // Replaces the selection as one undo step of its own; the caret goes after it.
    void insertPasted(const AttributedString &text);
    bool handleAttributedText(const QMimeData &data, TextRange replacementRange);
    bool handleNoteReference(const QMimeData &data, TextRange replacementRange);
    bool handleURLs(const QMimeData &data, TextRange replacementRange);
    // Inserts over `range` as the undo step `name`; the caret goes after it.
    void insertNamed(const AttributedString &text, TextRange range, const QString &name);
    // Copies local files into the note's attachment folder off the main thread; `done` gets one
    // attachment per file (empty for a failed copy), in order, while the note is still shown.
    void attachFiles(const QList<QUrl> &files, std::function<void(const QList<AttributedString> &)> done);
    // The main window's list shows the note's row again.
    void reloadNoteRow();

    // --- Mouse (EditTextViewMouse.cpp) ---
    QPointF documentPoint(const QPointF &viewportPoint) const;
    bool copyAccountValue(const QPointF &point);
    bool handleTodo(const QPointF &point);
    void handleClick(const QPointF &point, Qt::KeyboardModifiers modifiers);
    // A press on a link: a drag from it selects text, a click follows it at the release.
    bool selectLinkText(QMouseEvent *event);
    void updatePointer(const QPointF &viewportPoint, Qt::KeyboardModifiers modifiers);
    struct LinkPress {
        qsizetype index = 0;
        QVariant link;
        bool canDrag = false;
        bool dragging = false;
    };
    std::optional<LinkPress> m_linkPress;
    QPointF m_pressPoint;
    Qt::KeyboardModifiers m_pressModifiers;
    bool m_pressed = false;
    Scheduler m_secretClearScheduler;

    std::unique_ptr<TextStorage> m_textStorage;
    bool m_preview = false;
    bool m_findBarVisible = false;
    // Owned by the document.
    LayoutManager *m_layoutManager = nullptr;
    bool m_configured = false;
    bool m_allowsNonContiguousLayout = true;
    bool m_handlingMouseDown = false;
    // A typed key is being handled: its hidden syntax is settled before the paragraph is laid out.
    bool m_typingKey = false;
    TextRange m_previousSelection;
    ParagraphStyle m_defaultParagraphStyle;
    std::array<bool, textCheckingCount> m_textChecking{};
    // Find bar and appearance.
    void stepToMatch(std::optional<TextRange> match);
    void updateFindMarks();
    void findTextDidChange();
    void updateFindStatus();
    FindMatches m_findMatches;
    bool m_updatingMarks = false;
    std::optional<UserActivity> m_userActivity;
    QPointer<QTimer> m_handoffTimer;
    std::optional<bool> m_shownDark;

    // --- A long note styled in parts (EditTextViewStylingInParts.cpp) ---
public:
    // Notes at least this long are shown before they are styled whole: what is in sight first,
    // the rest in parts between events.
    qsizetype stylesInPartsFrom = 64 * 1024;
    bool isStylingInParts() const { return !m_unstyled.isEmpty(); }

private:
    bool beginLoadInParts(const Note &shown, const AttributedString &content, bool marksSearch);
    void endLoadInParts(bool began);
    // Between the two, the unstyled text's concealed syntax is not refreshed.
    bool m_loadingUnstyled = false;
    // The load goes into the document undrawn: each part is drawn as it is styled, until the
    // styling in parts ends. A load drawn as it comes is not drawn again part by part.
    bool m_loadUndrawn = false;
    void stopStylingInParts();
    void styleNextParts();
    void styleUnstyledIn(TextRange wanted);
    TextRange rangeInSight() const;
    // What is in sight and a margin around it, where a scroll shows nothing unready.
    TextRange rangeNearSight() const;
    // Pictures near the sight are decoded; the rest of a note's wait with their room kept
    // until they come near it (EditTextViewLoading.cpp).
    void loadPicturesNearSight();
    void unstyledWillChange(TextRange range);
    void unstyledDidChange();
    // Paragraph ranges still unstyled, in text order and disjoint.
    QList<TextRange> m_unstyled;
    QTimer *m_partsTimer = nullptr;
    struct UnstyledEdit {
        qsizetype start = 0;
        qsizetype oldEnd = 0;
        qsizetype oldLength = 0;
    };
    std::optional<UnstyledEdit> m_unstyledEdit;

    // --- A very long note put into the editor in parts (EditTextViewFillInParts.cpp) ---
public:
    // Notes at least this long reach the document part by part between events, what is in
    // sight first; the editor stays read-only until all of it is in.
    qsizetype fillsInPartsFrom = 256 * 1024;
    // A note shorter than this is filled at once as far as something needs it: all of it at a
    // key, a shortcut, a drag or the focus, up to a caret or scroll place further down. That costs no more than its
    // open in one turn did, so it takes every key and shows every place as it did. A longer note
    // takes no key until all of it is in.
    qsizetype waitsForFillFrom = 4 * 1024 * 1024;
    bool isFillingInParts() const;

private:
    // Puts the content in, in parts when it is that long; the scroll position is brought back
    // once the document holds its place.
    void loadContent(const AttributedString &content);
    void stopFillingInParts();
    void fillNextParts();
    // Fills a note shorter than waitsForFillFrom through `end` now (to a line end).
    void fillThrough(qsizetype end);
    void fillRestNow();
    void endFilling();
    void restoreScrollPositionIfFilled();
    QTimer *m_fillTimer = nullptr;
    bool m_readOnlyAfterFill = false;
    bool m_scrollRestoreWaits = false;

    // --- Saving what is typed (EditTextViewTypedSave.cpp) ---
public:
    // Notes at least this long are saved after a pause in typing, not at every key: a saved
    // copy shares the editor's buffer, and the next key would copy the whole text out of it.
    qsizetype savesAfterPauseFrom = 4 * 1024 * 1024;
    // Writes what waits for a pause now: before the note leaves the editor, and at quit.
    void saveTypedNow();
    bool hasUnsavedTyping() const { return bool(m_typingToSave); }

private:
    void copyTypedPart();
    std::shared_ptr<Note> m_typingToSave;
    // The note's copy of the text, made part by part after a pause.
    QString m_typedCopy;
    QTimer *m_typingSaveTimer = nullptr;
};
