#pragma once

#include "core/AttributedString.h"
#include "core/TextRange.h"

#include <QColor>
#include <QFlags>
#include <QTextBlockFormat>
#include <QVariant>
#include <QList>
#include <QTextOption>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QAbstractTextDocumentLayout;
class QTextBlock;
class QTextCursor;
class QTextDocument;
class TextStorageHighlighter;
class TextUndoStack;

// The editor's text: a QTextDocument and its attributed mirror, equal unit for unit (a block
// separator of the document is a line end of the mirror, an attachment character is an object
// character whose format carries the attachment's content attributes); while a long text is
// filled in parts, the document holds the first units of the mirror.
//
// Characters change in the document, by the view or by replaceCharacters(); the mirror follows
// each change. Presentation (fonts, colours, concealment...) lives only in the mirror and reaches
// the screen as the highlighter's formats, so styling never enters the document's formats or any
// undo stack; the document's own undo is off.
//
// Every processed edit is reported to the delegate with what changed, the edited range in the
// new text and the change in length. Attribute edits inside beginEditing()/endEditing() are
// batched: the touched blocks are redrawn once and reported once, as attribute-only. Blocks an
// edit and the delegate's answer to it touched are redrawn once, after the delegate returns.
class TextStorage {
public:
    enum class EditAction {
        editedAttributes = 1,
        editedCharacters = 2,
    };
    Q_DECLARE_FLAGS(EditActions, EditAction)

    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void textStorageDidProcessEditing(TextStorage &textStorage, EditActions editedMask,
                                                  TextRange editedRange, qsizetype delta) = 0;
    };

    // `headless` lays out nothing until the editor installs its own layout; `standard` keeps
    // Qt's own layout, which suits only short texts (a plain QTextEdit over a small note).
    enum class Layout { headless, standard };

    explicit TextStorage(Layout layout = Layout::headless);
    ~TextStorage();
    TextStorage(const TextStorage &) = delete;
    TextStorage &operator=(const TextStorage &) = delete;

    QTextDocument *document() const { return m_document.get(); }
    // Gives the document another layout, which it then owns. Qt drops every block's formats
    // with the old layout, so they are drawn again.
    void setDocumentLayout(QAbstractTextDocumentLayout *layout);
    // Turns the mirror's presentation into the blocks' formats.
    TextStorageHighlighter *highlighter() const { return m_highlighter; }
    const AttributedString &attributedString() const { return m_mirror; }
    const QString &string() const { return m_mirror.string(); }
    qsizetype length() const { return m_mirror.length(); }
    bool isEmpty() const { return m_mirror.isEmpty(); }

    Delegate *delegate() const { return m_delegate; }
    void setDelegate(Delegate *delegate) { m_delegate = delegate; }
    // While the delegate hears of a character edit: the characters it replaced (of all the edits
    // reported together, one after the other). Empty for a load.
    const QString &replacedCharacters() const { return m_replaced; }

    // What typed or inserted plain text gets; never an attachment's or a task's content keys.
    const AttributedString::Attributes &typingAttributes() const { return m_typingAttributes; }
    void setTypingAttributes(const AttributedString::Attributes &attributes);

    // --- Characters ---
    // Replaces the whole text, attributes included.
    void setAttributedString(const AttributedString &text);
    // The same, but the document takes only the first `firstPart` units or so (to a line end)
    // now and the rest part by part through fillNextPart(): a very long text reaches the screen
    // without holding the window for the seconds the whole takes. Meanwhile the mirror holds
    // the whole text and the document a prefix of it; a character edit fills the rest first.
    void setAttributedStringInParts(const AttributedString &text, qsizetype firstPart);
    // The same as setAttributedString(), but the document's blocks take no formats from the
    // text: for a text that is styled again part by part, each part drawn as it is styled
    // (drawWhenProcessed()), so no block is drawn twice.
    void setAttributedStringUndrawn(const AttributedString &text);
    // Whether the document still lacks some of the mirror's text, and how much it holds.
    bool isFilling() const { return m_filled < m_mirror.length(); }
    qsizetype filledLength() const { return m_filled; }
    // Adds about `length` more units (to a line end) to the document; false once all is in.
    bool fillNextPart(qsizetype length);
    // Where the document's text ends after the next fillNextPart(length).
    qsizetype nextPartEnd(qsizetype length) const;
    void finishFilling();
    // Inserted plain text takes the typing attributes.
    void replaceCharacters(TextRange range, const QString &text);
    void replaceCharacters(TextRange range, const AttributedString &text);

    // --- Attributes ---
    void beginEditing();
    void endEditing();
    // Ends a group whose attribute edits are presentation only (fonts, colours, concealment; never
    // paragraph styles): their blocks are redrawn and their block formats left as they are.
    void endPresentationEditing();
    bool isEditing() const { return m_editingDepth > 0; }
    // The mirror, for attribute edits made inside an editing group (the styling passes write
    // here). Whatever they touch is redrawn and reported at endEditing(). Characters must only
    // change through replaceCharacters().
    AttributedString &mutableAttributedString() { return m_mirror; }
    void addAttribute(const QString &key, const QVariant &value, TextRange range);
    void addAttributes(const AttributedString::Attributes &attributes, TextRange range);
    void removeAttribute(const QString &key, TextRange range);
    void setAttributes(const AttributedString::Attributes &attributes, TextRange range);
    // Records an edit made outside the calls above (a redrawn attachment: attributes, range,
    // delta 0); processed at once outside an editing group.
    void edited(EditActions mask, TextRange range, qsizetype delta);
    // For the delegate, after it restyled an edit: attribute edits in `range` that leave it as
    // `before` (its copy from before the restyle) showed it are not drawn. Looked at again just
    // before the edit is drawn, so syntax the restyled edit handler puts back as it was is not
    // drawn either.
    void forgetEditsWhereUnchanged(TextRange range, AttributedString before);

    // Redraws the blocks of the range from the mirror; no edit is reported.
    void redraw(TextRange range);
    // Draws the blocks of the range, formats and block formats, with the next drawing of
    // edits: at the end of the editing group, or now outside one.
    void drawWhenProcessed(TextRange range);
    // Brings the attachment characters of the range in the document level with the mirror,
    // after their content attributes changed there (a stored attachment's new URL); the
    // document's copy is what the editor copies and what an edit next to them is checked by.
    void updateAttachments(TextRange range);

    // What the last refresh of concealed syntax decided from, so the next one re-decides only
    // what may have changed since. Character edits move it along; attribute edits add to
    // `restyled`.
    struct Concealment {
        bool known = false;
        bool focused = false;
        bool hidesSyntax = true;
        TextRange caretParagraph;
        QList<TextRange> touchedBlocks;
        std::optional<TextRange> restyled;
        // The last few sets of changes written, each made once.
        QList<AttributedString::Attributes> changes;
    };
    Concealment &concealment() { return m_concealment; }

    // --- Undo ---
    // Character edits other than loads become steps of this stack (none: nothing is recorded),
    // and its undo and redo replay here: restyled like any edit, never recorded again.
    void setUndoStack(TextUndoStack *stack);
    TextUndoStack *undoStack() const;
    // Edits made while typing join the typing step before them, until coalescing is broken.
    void setTyping(bool typing) { m_typing = typing; }
    bool isTyping() const { return m_typing; }
    void breakUndoCoalescing();
    // Runs after each processed character edit that was not a load: typing, inserted text,
    // undo and redo. Styling and loads never run it.
    void setUserEditHandler(std::function<void()> handler) { m_userEditHandler = std::move(handler); }
    // Runs after an undo or redo put text back, with the range it put back.
    void setReplayHandler(std::function<void(TextRange)> handler) { m_replayHandler = std::move(handler); }
    // Runs before a character edit other than a load replaces `range`, while its units are still
    // in the mirror and before inserted text takes the typing attributes.
    void setWillReplaceHandler(std::function<void(TextRange)> handler) { m_willReplaceHandler = std::move(handler); }
    // Runs once a character edit the user handler will hear of is restyled, before its blocks
    // are drawn: presentation it changes then is drawn with the edit, its paragraph formatted
    // once. It is not run again for its own edits.
    void setRestyledEditHandler(std::function<void()> handler) { m_restyledEditHandler = std::move(handler); }

    // --- Paragraph styles and the search highlight (attribute edits like the others) ---
    // The editor's paragraph style on the paragraphs the range touches (none: all), with
    // hanging indents for list items, quotes, numbered items and tasks.
    void updateParagraphStyle(std::optional<TextRange> range = std::nullopt);
    // The same over text that is drawn as it should look: paragraph styles change no character's
    // look, so their blocks take their new formats without being drawn again. Attribute edits
    // made before it in the same group are drawn as usual.
    void updateParagraphStyleOfDrawnText(TextRange range);
    // Left tab stops every 40 points up to 1000.
    static QList<QTextOption::Tab> getTabStops();
    void addTabStops(TextRange range, const QList<QTextOption::Tab> &tabs);
    // Marks every occurrence of the search text, ignoring case; a quoted text is looked for
    // without its quotes.
    void highlightKeyword(const QString &search);
    // Whether highlightKeyword marks anything for this search with the settings now.
    static bool marksKeyword(const QString &search);
    // Gives the marked text back the background it had.
    void removeHighlight();
    static QColor highlightColor();

private:
    class FormatWrite;
    friend class TextEditCommand;
    friend class TextUndoStack;

    void recordEdit(qsizetype location, const AttributedString &removed, const AttributedString &inserted);
    void replayEdit(TextRange range, const AttributedString &text);
    void forgetUndoStack(const TextUndoStack *stack);
    bool isRecording() const;

    void documentChanged(int position, int removed, int added);
    void followDocument(int position, int removed);
    void processEditing();
    // Draws what edits left to draw: after the delegate is done, so what it restyles in
    // answer to an edit is drawn together with the edit.
    void drawPending();
    void insertIntoDocument(QTextCursor &cursor, const AttributedString &text);
    // Puts the mirror's units from the document's end to `end` into the document, drawn and
    // formatted, as a load: nothing is reported.
    void load(const AttributedString &text, qsizetype firstPart, bool drawn = true);
    void fillTo(qsizetype end);
    qsizetype partEnd(qsizetype at) const;
    QString documentText(qsizetype position, qsizetype length) const;
    bool isSameUnit(qsizetype mirrorIndex, QChar documentUnit, qsizetype documentPosition) const;
    void clearStrayObjectFormats(TextRange range);
    // The first and the last block the range touches.
    std::pair<QTextBlock, QTextBlock> blocksOf(TextRange range) const;
    // Block formats follow the paragraph styles of the mirror. Blocks just made have the
    // default format: only the styled ones, as listed, are looked at.
    void writeBlockFormats(TextRange range, const QList<QTextBlock> *styledNewBlocks = nullptr);

    std::unique_ptr<QTextDocument> m_document;
    TextStorageHighlighter *m_highlighter = nullptr; // owned by the document
    AttributedString m_mirror;
    AttributedString::Attributes m_typingAttributes;
    Delegate *m_delegate = nullptr;

    // Document changes of our own making that are not character edits: format writes, and
    // replacements whose mirror side is already known.
    int m_formatWrites = 0;
    const AttributedString *m_pendingInsertion = nullptr;
    TextRange m_pendingRange;

    Concealment m_concealment;
    // Where search marks may be: removing them looks only there, not over the whole text.
    // Character edits move them along; an insertion carrying marks adds its new characters.
    QList<TextRange> m_markedRanges;
    bool m_insertionMarked = false;
    void noteHighlightIn(const AttributedString::Attributes &attributes);
    void noteMarked(TextRange range);

    QList<TextRange> m_toDraw;
    // Drawn like m_toDraw, but their block formats need no following.
    QList<TextRange> m_presentationToDraw;
    // Not drawn again: only their block formats follow the mirror.
    QList<TextRange> m_formatsToWrite;
    // Takes the mirror's attribute edits so far as edits of the text, to be drawn as `toDraw`.
    void takeAttributeEdits(QList<TextRange> &toDraw);
    // What the delegate's restyle began from, until the edit is drawn; the ranges to draw from
    // these places on were added after it. A character edit drops it.
    struct RestyleStart {
        TextRange range;
        AttributedString before;
        qsizetype toDraw = 0;
        qsizetype presentationToDraw = 0;
    };
    std::optional<RestyleStart> m_restyleStart;
    // Leaves out of the ranges to draw what ended as the restyle found it.
    void forgetDrawingWhereUnchanged();
    bool m_presentationOnly = false;
    QVariant m_lastStyle;
    QTextBlockFormat m_lastBlockFormat;
    bool m_loading = false;
    // The mirror's units the document holds: all of them but while a fill in parts goes on.
    qsizetype m_filled = 0;
    // The mirror's text copied part by part while a fill goes on: at its end the mirror takes
    // this copy, so the editor owns its buffer and the first key copies nothing.
    QString m_ownText;
    int m_reportingDepth = 0;

    QPointer<TextUndoStack> m_undoStack;
    bool m_typing = false;
    bool m_replaying = false;
    bool m_userEdited = false;
    std::function<void()> m_userEditHandler;
    std::function<void(TextRange)> m_replayHandler;
    std::function<void(TextRange)> m_willReplaceHandler;
    std::function<void()> m_restyledEditHandler;
    bool m_inRestyledEditHandler = false;

    int m_editingDepth = 0;
    QString m_replaced;
    EditActions m_editedMask;
    std::optional<TextRange> m_editedRange;
    qsizetype m_changeInLength = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TextStorage::EditActions)
