#pragma once

#include "core/CodeBlockDetector.h"
#include "core/CodeBlockScan.h"
#include "core/RegularExpression.h"
#include "core/TextAttachment.h"
#include "core/TextStorage.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Note;
class OperationQueue;

// Keeps a text storage styled while it is typed into: the delegate of one storage, run after
// each of its edits. A load is styled whole, or not at all when the note's styled copy is the
// text; any other edit restyles its paragraphs as Markdown, as far as the constructs that reach
// over lines need (see NotesTextProcessor::restyleRange), and hands the code blocks that changed
// or that the restyle met to the code highlighter, whole: the text ends as a load styles it. Then the
// pictures of the attachments around the edit are loaded off the main thread: pending bytes are
// stored in the note's folder first, and a finished picture is put into its attachment on the
// main thread, redrawing only its block. An editor may have a load decode only what it shows.
class TextStorageProcessor : public TextStorage::Delegate {
public:
    // The note whose text the storage holds; none: edits are not processed.
    using NoteProvider = std::function<std::shared_ptr<Note>()>;

    TextStorageProcessor() = default;
    TextStorageProcessor(const TextStorageProcessor &) = delete;
    TextStorageProcessor &operator=(const TextStorageProcessor &) = delete;

    void setNoteProvider(NoteProvider provider) { m_note = std::move(provider); }
    std::shared_ptr<Note> note() const { return m_note ? m_note() : nullptr; }
    const CodeBlockDetector &detector() const { return m_detector; }
    // Forgets the blocks of the text before, so none of another note's blocks survive a load.
    void resetCodeBlockDetector() {
        m_detector = CodeBlockDetector();
        m_blocks.reset();
        m_scan = CodeBlockScan();
    }

    void textStorageDidProcessEditing(TextStorage &textStorage, TextStorage::EditActions editedMask,
                                      TextRange editedRange, qsizetype delta) override;

    // While set, a load that is not the note's styled copy goes in unstyled and deferredLoad()
    // says so: the editor styles it in parts, what is in sight first.
    void setDefersLoadStyling(bool defers) {
        m_defersLoadStyling = defers;
        m_deferredLoad = false;
    }
    bool deferredLoad() const { return m_deferredLoad; }
    // Whether a load of `length` units of the note's content is its styled copy, which no
    // load styles again.
    static bool isStyledCopy(const Note &note, qsizetype length);
    // Such a load finds its code blocks in parts too: the note's cache of them holds those
    // found so far, every block beginning before codeBlocksKnownBefore(). Once all are found
    // the next edit is compared with them; an edit before then searches the whole text and
    // restyles every block, so an editor finds the rest before its text changes.
    qsizetype codeBlocksKnownBefore(const TextStorage &textStorage) const;
    void findCodeBlocksBefore(const TextStorage &textStorage, qsizetype end);
    // Searches about `length` units further; false once all are found.
    bool findMoreCodeBlocks(const TextStorage &textStorage, qsizetype length);

    // The fenced blocks after an edit. A whole-text scan costs more than a keystroke may, so
    // the blocks before the edit are kept and the scan starts at the last of them, stopping
    // where it meets a block of the previous list again (moved by the edit).
    QList<TextRange> findCodeBlocks(const QString &text, TextRange editedRange, qsizetype delta);

    // --- Pictures of attachments ---
    // The editor's queue for decoding pictures, lent to the processor; none: nothing is loaded.
    void setImagesLoaderQueue(OperationQueue *queue) { m_imagesLoaderQueue = queue; }
    // Such a queue: three decodings at once at most.
    static std::unique_ptr<OperationQueue> makeImagesLoaderQueue();
    // The attachments looked at after an edit: one more character on each side where the text
    // has one, but none before a location of 1.
    static TextRange imagesCheckRange(TextRange editedRange, qsizetype length);
    // Decodes the picture (or draws the file's placard) on the queue; the main thread puts it
    // into the attachment, unless another text was loaded meanwhile or the attachment left the
    // text. A file that cannot be read or decoded leaves the attachment as it was.
    void loadImage(const TextAttachmentRef &attachment, const QUrl &url, TextRange range, TextStorage &textStorage,
                   qreal maxWidth);
    // Every attachment's picture again, at the width the settings give now; the text stays.
    void reloadImages(TextStorage &textStorage) { loadImages(textStorage, TextRange(0, textStorage.length()), false); }
    // While set, a load gives each image its room from the file's header and decodes none of
    // them (videos and files are loaded as ever): loadPicturesIn decodes those the editor shows.
    void setDefersPictures(bool defers) { m_defersPictures = defers; }
    // Decodes the pictures of the range whose room is reserved, unless asked already.
    void loadPicturesIn(TextStorage &textStorage, TextRange range);
    // A load filled in parts gives the pictures of the document's text their room (or loads
    // them) at once, and those of the rest part by part: up to `end` before the document takes
    // the text there; what it took meanwhile is drawn again.
    void loadImagesBefore(TextStorage &textStorage, qsizetype end);

private:
    void process(TextStorage &textStorage, TextRange editedRange, qsizetype delta);
    // Hands the blocks the scan found so far to the note, and all of them to the next edit.
    void publishScannedBlocks();
    // A load that defers pictures reserves their room instead of decoding them.
    void loadImages(TextStorage &textStorage, TextRange checkRange, bool isLoad);
    void loadImagesIn(TextStorage &textStorage, TextRange range, bool isLoad);
    // A load's pictures: those of the text in the document, the rest as it comes in.
    void loadLoadedImages(TextStorage &textStorage);
    // Writes the attachment's pending bytes into the note's folder and points it there; bytes
    // that cannot be written stay for the next edit. Answers where its file is now.
    QUrl storePendingBytes(TextStorage &textStorage, Note &note, TextRange run, const QUrl &url);
    void retryPendingBytes(TextStorage &textStorage, Note &note);
    void installImage(TextStorage &textStorage, const TextAttachmentRef &attachment, TextRange range,
                      const QImage &image, const QSizeF &size);
    // A reserved room whose picture could not be decoded goes, as if it had never been reserved.
    void dropReservedRoom(TextStorage &textStorage, const TextAttachmentRef &attachment, TextRange range);

    NoteProvider m_note;
    CodeBlockDetector m_detector;
    RegularExpression m_blockRegex{m_detector.pattern(), {}, RegularExpression::ErrorReporting::silent};
    // The blocks of the text as the last processed edit left it; none while a scan goes on.
    std::optional<QList<TextRange>> m_blocks;
    CodeBlockScan m_scan;

    OperationQueue *m_imagesLoaderQueue = nullptr;
    // Counts the texts loaded whole: a picture decoded for an earlier one is dropped.
    quint64 m_loadedTexts = 0;
    bool m_defersPictures = false;
    // Where a load filled in parts still has pictures to load or give their room from.
    std::optional<qsizetype> m_imagesPendingFrom;
    // Reserved pictures asked for since the last load and not yet put in.
    std::vector<std::weak_ptr<TextAttachment>> m_asked;
    bool m_defersLoadStyling = false;
    bool m_deferredLoad = false;
    // Held weakly by decodings under way, which may outlive the processor.
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
    // Attachments whose pending bytes could not be written.
    std::vector<std::weak_ptr<TextAttachment>> m_unsaved;
};
