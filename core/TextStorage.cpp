#include "core/TextStorage.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/HeadlessTextLayout.h"
#include "core/ParagraphStyle.h"
#include "core/TextObjectFormat.h"
#include "core/TextStorageHighlighter.h"
#include "platform/HugePages.h"

#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVarLengthArray>

#include <algorithm>

namespace {

// Spare units at either end of the buffer a fill in parts makes for the editor's own text.
constexpr qsizetype typingRoom = 64 * 1024;
// From this length a key in the middle moves megabytes, a third faster through huge pages.
constexpr qsizetype hugePagesFrom = 4 * 1024 * 1024;

// An empty buffer for `length` units, with `room` more to spare before and after them. A key
// before the middle of a long text grows it at its front (the shorter side moves): without room
// there the first such key moves the whole text into a new buffer. A QString keeps the units
// dropped from its front as room there, and shortening it keeps its buffer.
QString bufferWithRoom(qsizetype length, qsizetype room) {
    QString buffer;
    buffer.reserve(length + 2 * room);
    if (length >= hugePagesFrom)
        preferHugePages(buffer.constData(), std::size_t(buffer.capacity()) * sizeof(QChar));
    buffer.resize(room + 1);
    buffer.remove(0, room);
    buffer.resize(0);
    return buffer;
}

// The document cannot hold "\r\n" as two units (it makes one block separator of them), so the
// "\r" of such a pair stands in the document as this invisible character.
constexpr QChar carriageReturnStandIn(0x200B);

// What the document holds for a mirror unit; '\n' is a block separator.
QChar documentUnit(const QString &text, qsizetype index) {
    const QChar c = text.at(index);
    if (c == u'\r')
        return index + 1 < text.size() && text.at(index + 1) == u'\n' ? carriageReturnStandIn : QChar(u'\n');
    if (c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1))
        return QChar(u'\n');
    return c;
}

QString documentTextOf(const QString &text) {
    if (!text.contains(u'\r'))
        return text;
    QString converted = text;
    for (qsizetype i = 0; i + 1 < converted.size(); ++i) {
        if (converted.at(i) == u'\r' && converted.at(i + 1) == u'\n')
            converted[i] = carriageReturnStandIn;
    }
    return converted;
}

// A range of the text before an edit, in the text after it: what lay after the replaced units
// moves with them, what lay in them becomes the new units.
TextRange afterEdit(TextRange range, TextRange edit, qsizetype delta) {
    const qsizetype oldEnd = edit.upperBound() - delta;
    const auto moved = [&](qsizetype index) { return index >= oldEnd ? index + delta : std::min(index, edit.upperBound()); };
    const qsizetype start = moved(range.location);
    return TextRange(start, std::max(moved(range.upperBound()), start) - start);
}

QTextCharFormat formatAt(const QTextDocument &document, qsizetype position) {
    const QTextBlock block = document.findBlock(int(position));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() <= position && position < fragment.position() + fragment.length())
            return fragment.charFormat();
    }
    return {};
}

} // namespace

// Marks document changes that only write formats: the storage reports those itself.
class TextStorage::FormatWrite {
public:
    explicit FormatWrite(TextStorage &storage) : m_storage(storage) { ++m_storage.m_formatWrites; }
    ~FormatWrite() { --m_storage.m_formatWrites; }
    FormatWrite(const FormatWrite &) = delete;
    FormatWrite &operator=(const FormatWrite &) = delete;

private:
    TextStorage &m_storage;
};

TextStorage::TextStorage(Layout layout) : m_document(std::make_unique<QTextDocument>()) {
    m_document->setUndoRedoEnabled(false);
    if (layout == Layout::headless)
        m_document->setDocumentLayout(new HeadlessTextLayout(m_document.get()));
    else
        m_document->documentLayout();
    // Connected before the highlighter connects its own: the mirror must follow an edit before
    // anything redraws from it.
    QObject::connect(m_document.get(), &QTextDocument::contentsChange, m_document.get(),
                     [this](int position, int removed, int added) { documentChanged(position, removed, added); });
    m_highlighter = new TextStorageHighlighter(*this, m_document.get());
    // The storage draws the blocks of each edit itself, once the edit's restyle is done; the
    // highlighter's own redraw would come first and be undone at once.
    QObject::disconnect(m_document.get(), &QTextDocument::contentsChange, m_highlighter, nullptr);
}

TextStorage::~TextStorage() {
    setUndoStack(nullptr);
    // The document's signals must not reach a storage being destroyed.
    QObject::disconnect(m_document.get(), nullptr, m_document.get(), nullptr);
}

void TextStorage::setDocumentLayout(QAbstractTextDocumentLayout *layout) {
    {
        // The document reports its whole text as changed; nothing did.
        const FormatWrite write(*this);
        m_document->setDocumentLayout(layout);
    }
    if (!isEmpty())
        redraw(TextRange(0, length()));
}

void TextStorage::setTypingAttributes(const AttributedString::Attributes &attributes) {
    m_typingAttributes = TextObjectFormat::withoutContent(attributes);
}

// --- Characters ---

void TextStorage::setAttributedString(const AttributedString &text) {
    load(text, text.length());
}

void TextStorage::setAttributedStringInParts(const AttributedString &text, qsizetype firstPart) {
    load(text, firstPart);
}

void TextStorage::setAttributedStringUndrawn(const AttributedString &text) {
    load(text, text.length(), false);
}

void TextStorage::load(const AttributedString &text, qsizetype firstPart, bool drawn) {
    const qsizetype oldLength = m_mirror.length();
    m_mirror = text;
    m_mirror.takeEditedAttributesRanges();
    m_replaced.clear();
    m_ownText.clear();
    const bool inParts = firstPart < text.length();
    // The drawing below finds whether the loaded text carries marks; if so, the next removal
    // looks once. A text put in by parts is looked at once anyway; one not drawn is asked.
    bool marked = inParts;
    if (!inParts && !drawn) {
        text.enumerateAttribute(AttributedStringKey::highlight, TextRange(0, text.length()),
                                [&](const QVariant &value, TextRange, bool &stop) {
                                    marked = stop = value.isValid();
                                });
    }
    {
        // The mirror already is the new text. The document keeps quiet while it takes it, so no
        // block is drawn twice; every block gets its formats before the layout hears of the change.
        const FormatWrite write(*this);
        const QSignalBlocker quiet(m_document.get());
        QTextCursor cursor(m_document.get());
        cursor.beginEditBlock();
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
        m_filled = inParts ? 0 : text.length();
        if (!inParts)
            insertIntoDocument(cursor, text);
        if (!inParts && drawn) {
            // The drawing walks every run anyway: it also finds the blocks whose style to write.
            QList<QTextBlock> styled;
            m_highlighter->redrawBlocks(m_document->firstBlock(), m_document->lastBlock(),
                                        TextStorageHighlighter::Blocks::new_, &styled, &marked);
            writeBlockFormats(TextRange(0, text.length()), &styled);
        }
        cursor.endEditBlock();
    }
    if (inParts) {
        // With room to type into: the first key would otherwise move the whole text into a
        // larger buffer.
        m_ownText = bufferWithRoom(text.length(), typingRoom);
        fillTo(partEnd(firstPart));
    }
    Q_EMIT m_document->contentsChanged();
    m_insertionMarked = marked;
    m_loading = true;
    edited(EditAction::editedCharacters | EditAction::editedAttributes, TextRange(0, text.length()),
           text.length() - oldLength);
}

bool TextStorage::fillNextPart(qsizetype length) {
    if (isFilling())
        fillTo(nextPartEnd(length));
    return isFilling();
}

qsizetype TextStorage::nextPartEnd(qsizetype length) const {
    return isFilling() ? partEnd(m_filled + std::max<qsizetype>(length, 1)) : m_filled;
}

void TextStorage::finishFilling() {
    if (isFilling())
        fillTo(m_mirror.length());
}

// Parts end after a line end, so no block is split between two of them (nor a "\r\n" pair).
qsizetype TextStorage::partEnd(qsizetype at) const {
    if (at <= 0)
        return 0;
    const qsizetype lineEnd = m_mirror.string().indexOf(u'\n', at - 1);
    return lineEnd < 0 ? m_mirror.length() : lineEnd + 1;
}

void TextStorage::fillTo(qsizetype end) {
    const qsizetype from = m_filled;
    if (end <= from)
        return;
    const TextRange part(from, end - from);
    // Unless an edit put the copy out of step.
    if (m_ownText.size() == from)
        m_ownText += QStringView(m_mirror.string()).mid(part.location, part.length);
    {
        const FormatWrite write(*this);
        const QSignalBlocker quiet(m_document.get());
        QTextCursor cursor(m_document.get());
        cursor.movePosition(QTextCursor::End);
        cursor.beginEditBlock();
        insertIntoDocument(cursor, m_mirror.attributedSubstring(part));
        m_filled = end;
        // The block the part began in held nothing before: it is drawn as new, like the others.
        QList<QTextBlock> styled;
        m_highlighter->redrawBlocks(m_document->findBlock(int(from)), m_document->lastBlock(),
                                    TextStorageHighlighter::Blocks::new_, &styled);
        writeBlockFormats(part, &styled);
        cursor.endEditBlock();
    }
    if (isFilling())
        return;
    if (m_ownText.size() == m_mirror.length())
        m_mirror.adoptBuffer(std::move(m_ownText));
    m_ownText = QString();
}

void TextStorage::replaceCharacters(TextRange range, const QString &text) {
    replaceCharacters(range, AttributedString(text, m_typingAttributes));
}

void TextStorage::replaceCharacters(TextRange range, const AttributedString &text) {
    // Edits are made on the whole text.
    finishFilling();
    const TextRange replaced = range.clampedTo(m_mirror.length());
    if (replaced.isEmpty() && text.isEmpty())
        return;
    text.forEachRun(TextRange(0, text.length()), [this](const AttributedString::Attributes &attributes, TextRange) {
        noteHighlightIn(attributes);
    });
    m_pendingInsertion = &text;
    m_pendingRange = replaced;
    QTextCursor cursor(m_document.get());
    cursor.beginEditBlock();
    cursor.setPosition(int(replaced.location));
    cursor.setPosition(int(replaced.upperBound()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    insertIntoDocument(cursor, text);
    cursor.endEditBlock();
    // A replacement by the same plain characters leaves the document as it was and reports
    // nothing; the mirror still takes the new attributes.
    if (m_pendingInsertion)
        followDocument(int(replaced.location), int(replaced.length));
}

void TextStorage::insertIntoDocument(QTextCursor &cursor, const AttributedString &text) {
    const QString units = documentTextOf(text.string());
    const QTextCharFormat plain;
    static const QString objectCharacter(QChar::ObjectReplacementCharacter);
    qsizetype segment = 0;
    // Only object replacement characters can be objects: the runs holding one are looked at,
    // in one walk, not searched for each.
    qsizetype next = units.indexOf(QChar::ObjectReplacementCharacter);
    if (next >= 0) {
        text.forEachRun(TextRange(next, units.size() - next), [&](const AttributedString::Attributes &attributes,
                                                                  TextRange run) {
            for (; next >= 0 && next < run.upperBound(); next = units.indexOf(QChar::ObjectReplacementCharacter, next + 1)) {
                if (!attributes.contains(AttributedStringKey::attachment))
                    continue;
                if (next > segment)
                    cursor.insertText(units.mid(segment, next - segment), plain);
                cursor.insertText(objectCharacter, TextObjectFormat::format(attributes));
                segment = next + 1;
            }
        });
    }
    if (segment < units.size())
        cursor.insertText(segment == 0 ? units : units.mid(segment), plain);
}

void TextStorage::documentChanged(int position, int removed, int) {
    if (m_formatWrites > 0)
        return;
    followDocument(position, removed);
}

// Brings the mirror level with a document change: only the units that differ are replaced.
// The document may report a wider range than it changed (merged edits, format changes).
void TextStorage::followDocument(int position, int removed) {
    // What the document held before, and holds now: while a fill goes on, a prefix of the mirror.
    const qsizetype oldLength = m_filled;
    const qsizetype newLength = m_document->characterCount() - 1;
    const qsizetype delta = newLength - oldLength;
    m_filled = newLength;
    // Edited before the fill finished: the copy no longer matches.
    m_ownText = QString();

    if (const AttributedString *pending = std::exchange(m_pendingInsertion, nullptr)) {
        if (m_willReplaceHandler)
            m_willReplaceHandler(m_pendingRange);
        const bool recording = isRecording();
        const AttributedString before = recording ? TextObjectFormat::contentOf(m_mirror, m_pendingRange) : AttributedString();
        m_replaced += QStringView(m_mirror.string()).mid(m_pendingRange.location, m_pendingRange.length);
        m_mirror.replaceCharacters(m_pendingRange, *pending);
        if (recording)
            recordEdit(m_pendingRange.location, before, TextObjectFormat::contentOf(*pending, TextRange(0, pending->length())));
        m_userEdited = true;
        edited(EditAction::editedCharacters, TextRange(m_pendingRange.location, pending->length()), delta);
        return;
    }

    qsizetype start = std::clamp<qsizetype>(position, 0, std::min(oldLength, newLength));
    qsizetype oldEnd = std::clamp<qsizetype>(qsizetype(position) + removed, start, oldLength);
    qsizetype newEnd = oldEnd + delta;
    if (newEnd < start || newEnd > newLength) {
        start = 0;
        oldEnd = oldLength;
        newEnd = newLength;
    }
    const QString fresh = documentText(start, newEnd - start);
    const qsizetype common = std::min(oldEnd - start, newEnd - start);
    qsizetype prefix = 0;
    while (prefix < common && isSameUnit(start + prefix, fresh.at(prefix), start + prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < common - prefix &&
           isSameUnit(oldEnd - 1 - suffix, fresh.at(fresh.size() - 1 - suffix), newEnd - 1 - suffix))
        ++suffix;

    const TextRange replaced(start + prefix, oldEnd - suffix - start - prefix);
    const qsizetype insertedLength = fresh.size() - prefix - suffix;
    if (replaced.isEmpty() && insertedLength == 0) {
        // The same characters again, but the document may have remade their blocks.
        m_toDraw.append(TextRange(start, newEnd - start + 1));
        edited(EditAction::editedAttributes, TextRange(start, newEnd - start), 0);
        return;
    }

    if (m_willReplaceHandler)
        m_willReplaceHandler(replaced);
    AttributedString inserted(fresh.mid(prefix, insertedLength), m_typingAttributes);
    noteHighlightIn(m_typingAttributes);
    for (qsizetype i = 0; i < insertedLength; ++i) {
        if (inserted.string().at(i) != QChar::ObjectReplacementCharacter)
            continue;
        const AttributedString::Attributes content =
            TextObjectFormat::attributes(formatAt(*m_document, replaced.location + i));
        if (!content.isEmpty())
            inserted.addAttributes(content, TextRange(i, 1));
    }
    const bool recording = isRecording();
    const AttributedString before = recording ? TextObjectFormat::contentOf(m_mirror, replaced) : AttributedString();
    m_replaced += QStringView(m_mirror.string()).mid(replaced.location, replaced.length);
    m_mirror.replaceCharacters(replaced, inserted);
    if (recording)
        recordEdit(replaced.location, before, TextObjectFormat::contentOf(inserted, TextRange(0, inserted.length())));
    m_userEdited = true;
    clearStrayObjectFormats(TextRange(replaced.location, insertedLength));
    edited(EditAction::editedCharacters, TextRange(start, newEnd - start), delta);
}

// Text typed next to an attachment may pick up its object format in the document; only
// attachment characters may carry one.
void TextStorage::clearStrayObjectFormats(TextRange range) {
    if (range.isEmpty())
        return;
    const QString &text = m_mirror.string();
    QList<TextRange> stray;
    for (QTextBlock block = m_document->findBlock(int(range.location)); block.isValid() && block.position() < range.upperBound();
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().objectType() != TextObjectFormat::objectType)
                continue;
            const qsizetype from = std::max<qsizetype>(fragment.position(), range.location);
            const qsizetype to = std::min<qsizetype>(fragment.position() + fragment.length(), range.upperBound());
            for (qsizetype i = from; i < to; ++i) {
                if (text.at(i) != QChar::ObjectReplacementCharacter)
                    stray.append(TextRange(i, 1));
            }
        }
    }
    if (stray.isEmpty())
        return;
    const FormatWrite write(*this);
    QTextCursor cursor(m_document.get());
    for (const TextRange &unit : std::as_const(stray)) {
        cursor.setPosition(int(unit.location));
        cursor.setPosition(int(unit.upperBound()), QTextCursor::KeepAnchor);
        cursor.setCharFormat(QTextCharFormat());
    }
}

QString TextStorage::documentText(qsizetype position, qsizetype length) const {
    QString text;
    text.reserve(length);
    const qsizetype end = position + length;
    for (QTextBlock block = m_document->findBlock(int(position)); block.isValid() && block.position() < end;
         block = block.next()) {
        const qsizetype blockStart = block.position();
        const QString blockText = block.text();
        const qsizetype from = std::max(position, blockStart) - blockStart;
        const qsizetype to = std::min(end, blockStart + blockText.size()) - blockStart;
        if (to > from)
            text += QStringView(blockText).mid(from, to - from);
        const qsizetype separator = blockStart + blockText.size();
        if (separator >= position && separator < end)
            text += u'\n';
    }
    return text;
}

bool TextStorage::isSameUnit(qsizetype mirrorIndex, QChar unit, qsizetype documentPosition) const {
    const QString &text = m_mirror.string();
    const QChar mirrorUnit = text.at(mirrorIndex);
    // A "\r" stays one whether the document holds it as a separator or as its stand-in.
    if (mirrorUnit == u'\r')
        return unit == u'\n' || unit == carriageReturnStandIn;
    if (documentUnit(text, mirrorIndex) != unit)
        return false;
    if (unit != QChar::ObjectReplacementCharacter)
        return true;
    const AttributedString::Attributes stored = TextObjectFormat::attributes(formatAt(*m_document, documentPosition));
    AttributedString::Attributes mirrored;
    for (const QString &key : TextObjectFormat::contentKeys()) {
        const QVariant value = m_mirror.attribute(key, mirrorIndex);
        if (value.isValid())
            mirrored.insert(key, value);
    }
    return stored == mirrored;
}

// --- Attributes ---

void TextStorage::beginEditing() {
    ++m_editingDepth;
}

void TextStorage::endEditing() {
    if (m_editingDepth == 0)
        return;
    if (--m_editingDepth == 0)
        processEditing();
}

void TextStorage::endPresentationEditing() {
    // Inside another group nothing is processed here: the outer end processes all as usual.
    m_presentationOnly = true;
    endEditing();
    m_presentationOnly = false;
}

// For an insertion, before its edit is processed: the edit's range is known only then.
void TextStorage::noteHighlightIn(const AttributedString::Attributes &attributes) {
    if (attributes.contains(AttributedStringKey::highlight))
        m_insertionMarked = true;
}

void TextStorage::noteMarked(TextRange range) {
    m_markedRanges.append(range);
    // Marks spread over the text in too many pieces: one range over them serves as well.
    if (m_markedRanges.size() > 4096) {
        TextRange all = m_markedRanges.first();
        for (const TextRange &marked : std::as_const(m_markedRanges))
            all = all.unionWith(marked);
        m_markedRanges = {all};
    }
}

void TextStorage::addAttribute(const QString &key, const QVariant &value, TextRange range) {
    if (key == AttributedStringKey::highlight)
        noteMarked(range);
    beginEditing();
    m_mirror.addAttribute(key, value, range);
    endEditing();
}

void TextStorage::addAttributes(const AttributedString::Attributes &attributes, TextRange range) {
    if (attributes.contains(AttributedStringKey::highlight))
        noteMarked(range);
    beginEditing();
    m_mirror.addAttributes(attributes, range);
    endEditing();
}

void TextStorage::removeAttribute(const QString &key, TextRange range) {
    beginEditing();
    m_mirror.removeAttribute(key, range);
    endEditing();
}

void TextStorage::setAttributes(const AttributedString::Attributes &attributes, TextRange range) {
    if (attributes.contains(AttributedStringKey::highlight))
        noteMarked(range);
    beginEditing();
    m_mirror.setAttributes(attributes, range);
    endEditing();
}

void TextStorage::edited(EditActions mask, TextRange range, qsizetype delta) {
    m_editedMask |= mask;
    if (mask.testFlag(EditAction::editedCharacters)) {
        m_restyleStart.reset();
        Concealment &state = m_concealment;
        state.caretParagraph = afterEdit(state.caretParagraph, range, delta);
        for (TextRange &block : state.touchedBlocks)
            block = afterEdit(block, range, delta);
        state.restyled = state.restyled ? afterEdit(*state.restyled, range, delta).unionWith(range) : range;
        for (TextRange &pending : m_toDraw)
            pending = afterEdit(pending, range, delta);
        for (TextRange &pending : m_presentationToDraw)
            pending = afterEdit(pending, range, delta);
        for (TextRange &pending : m_formatsToWrite)
            pending = afterEdit(pending, range, delta);
        for (TextRange &marked : m_markedRanges)
            marked = afterEdit(marked, range, delta);
        if (std::exchange(m_insertionMarked, false))
            noteMarked(range);
        // New characters are drawn once the edit is processed, and the block after them, which a
        // new line end may have split off; a load drew its own.
        if (!std::exchange(m_loading, false))
            m_toDraw.append(TextRange(range.location, range.length + 1));
    }
    if (m_editedRange && mask.testFlag(EditAction::editedCharacters)) {
        const TextRange earlier = afterEdit(*m_editedRange, range, delta);
        m_editedRange = earlier.unionWith(range);
    } else {
        m_editedRange = m_editedRange ? m_editedRange->unionWith(range) : range;
    }
    m_changeInLength += delta;
    if (m_editingDepth == 0)
        processEditing();
}

void TextStorage::takeAttributeEdits(QList<TextRange> &toDraw) {
    for (const TextRange &attributes : m_mirror.takeEditedAttributesRanges()) {
        toDraw.append(attributes);
        m_concealment.restyled = m_concealment.restyled ? m_concealment.restyled->unionWith(attributes) : attributes;
        m_editedMask |= EditAction::editedAttributes;
        m_editedRange = m_editedRange ? m_editedRange->unionWith(attributes) : attributes;
    }
}

void TextStorage::processEditing() {
    takeAttributeEdits(m_presentationOnly ? m_presentationToDraw : m_toDraw);
    if (m_editedMask) {
        const EditActions mask = std::exchange(m_editedMask, EditActions());
        const TextRange range = std::exchange(m_editedRange, std::nullopt).value_or(TextRange()).clampedTo(length());
        const qsizetype delta = std::exchange(m_changeInLength, 0);
        if (m_delegate) {
            ++m_reportingDepth;
            m_delegate->textStorageDidProcessEditing(*this, mask, range, delta);
            --m_reportingDepth;
        }
        if (m_reportingDepth == 0)
            m_replaced.clear();
    }
    if (m_reportingDepth > 0)
        return;
    if (m_userEdited && m_restyledEditHandler && !m_inRestyledEditHandler) {
        m_inRestyledEditHandler = true;
        m_restyledEditHandler();
        m_inRestyledEditHandler = false;
    }
    drawPending();
    if (std::exchange(m_userEdited, false) && m_userEditHandler)
        m_userEditHandler();
}

void TextStorage::forgetEditsWhereUnchanged(TextRange range, AttributedString before) {
    m_mirror.forgetEditsWhereUnchanged(range, before);
    m_restyleStart = RestyleStart{range, std::move(before), m_toDraw.size(), m_presentationToDraw.size()};
}

void TextStorage::forgetDrawingWhereUnchanged() {
    const std::optional<RestyleStart> start = std::exchange(m_restyleStart, std::nullopt);
    if (!start)
        return;
    const QList<TextRange> changed = m_mirror.changedSince(start->range, start->before);
    const auto keepChanged = [&](QList<TextRange> &ranges, qsizetype from) {
        QList<TextRange> kept = ranges.mid(0, from);
        for (qsizetype i = from; i < ranges.size(); ++i) {
            kept.append(rangesWithout({ranges[i]}, start->range));
            for (const TextRange &part : changed) {
                if (const std::optional<TextRange> met = part.intersection(ranges[i]); met && !met->isEmpty())
                    kept.append(*met);
            }
        }
        ranges = kept;
    };
    keepChanged(m_toDraw, std::min(start->toDraw, m_toDraw.size()));
    keepChanged(m_presentationToDraw, std::min(start->presentationToDraw, m_presentationToDraw.size()));
}

void TextStorage::drawPending() {
    forgetDrawingWhereUnchanged();
    const QList<TextRange> formatted = joinedRanges(std::exchange(m_toDraw, {}));
    const QList<TextRange> presentation = std::exchange(m_presentationToDraw, {});
    if (presentation.isEmpty() && formatted.size() <= 1) {
        for (const TextRange &range : formatted)
            redraw(range);
    } else {
        // Each redraw lays its blocks out again: runs in one paragraph are drawn together. The
        // blocks found here are drawn as they are, not looked up again.
        struct Blocks {
            QTextBlock first;
            QTextBlock last;
            qsizetype start;
            qsizetype end;
        };
        QVarLengthArray<Blocks, 8> blocks;
        for (const QList<TextRange> *ranges : {&formatted, &presentation}) {
            for (const TextRange &range : *ranges) {
                const auto [first, last] = blocksOf(range);
                if (first.isValid() && last.isValid())
                    blocks.append(Blocks{first, last, first.position(), last.position() + last.length()});
            }
        }
        std::sort(blocks.begin(), blocks.end(), [](const Blocks &a, const Blocks &b) { return a.start < b.start; });
        const FormatWrite write(*this);
        for (qsizetype i = 0; i < blocks.size();) {
            Blocks joined = blocks[i];
            for (++i; i < blocks.size() && blocks[i].start < joined.end; ++i) {
                if (blocks[i].end > joined.end) {
                    joined.last = blocks[i].last;
                    joined.end = blocks[i].end;
                }
            }
            m_highlighter->redrawBlocks(joined.first, joined.last);
        }
    }
    for (const TextRange &range : formatted)
        writeBlockFormats(range);
    for (const TextRange &range : joinedRanges(std::exchange(m_formatsToWrite, {})))
        writeBlockFormats(range);
}

std::pair<QTextBlock, QTextBlock> TextStorage::blocksOf(TextRange range) const {
    // What the document does not hold yet is drawn as it comes.
    if (range.location >= m_filled && isFilling())
        return {};
    const TextRange r = range.clampedTo(m_filled);
    return {m_document->findBlock(int(r.location)), m_document->findBlock(int(std::max(r.location, r.upperBound() - 1)))};
}

void TextStorage::redraw(TextRange range) {
    const auto [first, last] = blocksOf(range);
    const FormatWrite write(*this);
    m_highlighter->redrawBlocks(first, last);
}

void TextStorage::drawWhenProcessed(TextRange range) {
    m_toDraw.append(range);
    if (m_editingDepth == 0)
        processEditing();
}

void TextStorage::updateAttachments(TextRange range) {
    const TextRange r = range.clampedTo(m_filled);
    const QString &text = m_mirror.string();
    const FormatWrite write(*this);
    for (qsizetype i = text.indexOf(QChar::ObjectReplacementCharacter, r.location); i >= 0 && i < r.upperBound();
         i = text.indexOf(QChar::ObjectReplacementCharacter, i + 1)) {
        if (!TextObjectFormat::isObjectCharacter(m_mirror, i) || isSameUnit(i, QChar::ObjectReplacementCharacter, i))
            continue;
        QTextCursor cursor(m_document.get());
        cursor.setPosition(int(i));
        cursor.setPosition(int(i + 1), QTextCursor::KeepAnchor);
        cursor.setCharFormat(TextObjectFormat::format(m_mirror.attributes(i)));
    }
}

// A paragraph's style is that of its first character. Written quietly: the highlighter and the
// mirror have nothing to follow, and the layout hears of it at once.
void TextStorage::writeBlockFormats(TextRange range, const QList<QTextBlock> *styledNewBlocks) {
    const TextRange r = range.clampedTo(m_filled);
    const FormatWrite write(*this);
    const QSignalBlocker quiet(m_document.get());
    std::optional<QTextCursor> cursor;
    // Neighbouring blocks that take the same format take it in one write: the document looks
    // the format up once for them, not once for each block.
    struct Run {
        int from = -1;
        int to = -1;
        QTextBlock last;
        QTextBlockFormat format;
    } run;
    const auto writeRun = [&] {
        if (run.from < 0)
            return;
        if (!cursor) {
            cursor.emplace(m_document.get());
            cursor->beginEditBlock();
        }
        cursor->setPosition(run.from);
        cursor->setPosition(run.to, QTextCursor::KeepAnchor);
        cursor->setBlockFormat(run.format);
        run.from = -1;
    };
    const auto follow = [&](const QTextBlock &block) {
        const int position = block.position();
        const QVariant style = m_mirror.attribute(AttributedStringKey::paragraphStyle, position);
        // Neighbouring paragraphs mostly share a style; making its format is the costly part.
        if (!(style == m_lastStyle)) {
            m_lastStyle = style;
            m_lastBlockFormat =
                style.canConvert<ParagraphStyle>() ? style.value<ParagraphStyle>().blockFormat() : QTextBlockFormat();
        }
        const QTextBlockFormat current = block.blockFormat();
        if (current == m_lastBlockFormat) {
            // Held as the document's own copy, the next block of this style compares by identity
            // instead of property by property.
            m_lastBlockFormat = current;
            writeRun();
            return;
        }
        if (run.from >= 0 && run.last.next() == block && run.format == m_lastBlockFormat) {
            run.to = position;
            run.last = block;
            return;
        }
        writeRun();
        run = Run{position, position, block, m_lastBlockFormat};
    };
    if (styledNewBlocks) {
        for (const QTextBlock &block : *styledNewBlocks)
            follow(block);
    } else {
        const auto [first, last] = blocksOf(r);
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            follow(block);
            if (block == last)
                break;
        }
    }
    writeRun();
    if (cursor)
        cursor->endEditBlock();
}
