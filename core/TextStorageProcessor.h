#pragma once

#include "core/CodeBlockDetector.h"
#include "core/RegularExpression.h"
#include "core/TextStorage.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

class Note;

// Keeps a text storage styled while it is typed into: the delegate of one storage, run after
// each of its edits. A load is styled whole, or not at all when the note's styled copy is the
// text; any other edit restyles its paragraphs as Markdown and hands the code blocks whose
// extent changed (or the edited line of the block it is in) to the code highlighter.
class TextStorageProcessor : public TextStorage::Delegate {
public:
    // The note whose text the storage holds; none: edits are not processed.
    using NoteProvider = std::function<std::shared_ptr<Note>()>;

    TextStorageProcessor() = default;

    void setNoteProvider(NoteProvider provider) { m_note = std::move(provider); }
    const CodeBlockDetector &detector() const { return m_detector; }

    void textStorageDidProcessEditing(TextStorage &textStorage, TextStorage::EditActions editedMask,
                                      TextRange editedRange, qsizetype delta) override;

    // The fenced blocks after an edit. A whole-text scan costs more than a keystroke may, so
    // the blocks before the edit are kept and the scan starts at the last of them, stopping
    // where it meets a block of the previous list again (moved by the edit).
    QList<TextRange> findCodeBlocks(const QString &text, TextRange editedRange, qsizetype delta);

private:
    void process(TextStorage &textStorage, TextRange editedRange, qsizetype delta);

    NoteProvider m_note;
    CodeBlockDetector m_detector;
    RegularExpression m_blockRegex{m_detector.pattern(), {}, RegularExpression::ErrorReporting::silent};
    // The blocks of the text as the last processed edit left it.
    std::optional<QList<TextRange>> m_blocks;
};
