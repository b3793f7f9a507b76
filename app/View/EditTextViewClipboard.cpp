// Copy, cut and paste. Other programs get plain Markdown; the editor also writes its own styled
// form, so images, files and checkboxes survive a copy from one note into another.
#include "app/View/EditTextView.h"

#include "core/AttributedPasteboardPayload.h"
#include "core/BoxTable.h"
#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/Extensions/PasteboardType.h"
#include "core/TextAttachment.h"
#include "core/TextStorage.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>

#include <memory>

namespace Key = AttributedStringKey;

namespace {

bool isTrimmed(QChar c) {
    return c.isSpace();
}

// The range without white space and line breaks at its ends.
TextRange trimmedRange(const QString &text, TextRange range) {
    // For "  ab \n" with the range 0 to 6, start stops at 2 and end at 4, leaving "ab". A range of
    // nothing but white space shrinks to an empty one.
    qsizetype start = range.location;
    qsizetype end = range.upperBound();
    while (start < end && isTrimmed(text[start]))
        ++start;
    while (end > start && isTrimmed(text[end - 1]))
        --end;
    return TextRange(start, end - start);
}

// Checkboxes and attachments are turned back into their written form before the string is taken,
// because a plain string would keep only their placeholder characters.
QString markdownOf(const AttributedString &text) {
    return unloadImagesAndFiles(unloadTasks(text)).string();
}

// Carrying a file's bytes is only worth it while the payload stays readable.
bool fitsPayload(const AttributedString &text) {
    // Estimates the payload as the sizes of the linked local files plus two bytes for each UTF-16
    // unit of text. If the estimate reaches the limit, mimeDataFor offers the Markdown alone.
    qint64 total = 0;
    for (const AttachmentDetails &details : getImagesAndFiles(text)) {
        if (details.url.isLocalFile())
            total += QFileInfo(details.url.toLocalFile()).size();
    }
    return total + text.length() * 2 < AttributedPasteboardPayload::maximumSize;
}

// Pasted attachment characters get attachments of their own again. One that brings no bytes
// would point at some other folder's file, so it becomes its Markdown link; a bare object
// character means nothing and is dropped.
AttributedString withAttachments(AttributedString text) {
    // Runs from the end because a replacement or deletion shifts only the positions behind it, and
    // those have been handled already.
    for (qsizetype i = text.length() - 1; i >= 0; --i) {
        if (text.string().at(i) != QChar::ObjectReplacementCharacter || text.attribute(Key::todo, i).isValid())
            continue;
        const TextRange one(i, 1);
        const bool hasFile = text.attribute(Key::attachmentUrl, i).isValid();
        if (hasFile && text.attribute(Key::attachmentSave, i).isValid()) {
            text.addAttribute(Key::attachment, QVariant::fromValue(std::make_shared<TextAttachment>()), one);
        } else if (hasFile && !text.attribute(Key::attachmentPath, i).toString().isEmpty()) {
            text.replaceCharacters(one, unloadImagesAndFiles(text.attributedSubstring(one)));
        } else {
            text.deleteCharacters(one);
        }
    }
    return text;
}

// Lets the paste methods treat copied files as files even when the source also offers text for
// them.
bool hasFileUrl(const QMimeData &source) {
    for (const QUrl &url : source.urls())
        if (url.isLocalFile())
            return true;
    return false;
}

// Web addresses are passed over, and of several local files only the first is used.
std::optional<QUrl> firstFileUrl(const QMimeData &source) {
    for (const QUrl &url : source.urls())
        if (url.isLocalFile())
            return url;
    return std::nullopt;
}

} // namespace

// Gives nothing both when the editor's own form is absent and when it cannot be decoded, so the
// callers go on to the other forms in either case.
std::optional<AttributedString> EditTextView::ownText(const QMimeData &source) {
    if (!source.hasFormat(PasteboardType::attributed))
        return std::nullopt;
    std::optional<AttributedString> text =
        AttributedPasteboardPayload::decodeAttributedString(source.data(PasteboardType::attributed));
    if (!text)
        return std::nullopt;
    loadTasks(*text);
    return withAttachments(*text);
}

// Builds the Markdown and, if it fits, the styled form from the same range. The caller receives
// ownership of the result, or null when there is no storage.
QMimeData *EditTextView::mimeDataFor(TextRange range, bool trim) const {
    if (!m_textStorage)
        return nullptr;
    if (trim)
        range = trimmedRange(m_textStorage->string(), range);
    dragDetected = true;
    // The conversions below work on this extracted piece, so copying does not alter the note's
    // text.
    const AttributedString selection = m_textStorage->attributedString().attributedSubstring(range);
    auto data = std::make_unique<QMimeData>();
    data->setText(markdownOf(selection));
    if (fitsPayload(selection)) {
        // Checkboxes travel in written form and are made again by loadTasks in ownText. saveData
        // has to run before encoding for its changes to be part of the payload.
        AttributedString carried = unloadTasks(selection);
        saveData(carried);
        data->setData(PasteboardType::attributed, AttributedPasteboardPayload::encode(carried));
    }
    return data.release();
}

// Qt calls this for drags too. The range is not trimmed, so exactly what is selected is carried.
QMimeData *EditTextView::createMimeDataFromSelection() const {
    return mimeDataFor(selectedRange(), false);
}

bool EditTextView::canInsertFromMimeData(const QMimeData *source) const {
    return source && (source->hasFormat(PasteboardType::attributed) || source->hasFormat(PasteboardType::note) ||
                      source->hasUrls() || source->hasImage() || source->hasText());
}

// Qt hands over its own pastes and drops here, and they take the same path as paste().
void EditTextView::insertFromMimeData(const QMimeData *source) {
    if (source)
        pasteFrom(*source);
}

void EditTextView::copy() {
    if (!m_textStorage)
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    const AttributedString &text = m_textStorage->attributedString();
    const TextRange selection = selectedRange();
    // One image or file: the file itself, for the file browser or another program.
    if (selection.length == 1) {
        // A single selected character without a file URL is not an attachment and falls through to
        // the cases below.
        const QVariant url = text.attribute(Key::attachmentUrl, selection.location);
        if (url.isValid()) {
            auto data = std::make_unique<QMimeData>();
            data->setUrls({url.toUrl()});
            clipboard->setMimeData(data.release());
            return;
        }
    }
    if (selection.isEmpty()) {
        // Written as a selection of the paragraph is, so a task or image line keeps its form.
        clipboard->setMimeData(mimeDataFor(text.paragraphRange(selection), true));
        return;
    }
    // A selection that begins on a link puts the link's target on the clipboard in place of the
    // selected words. Only a target stored as a string is taken; other kinds are copied as
    // ordinary text.
    const QVariant link = text.attribute(Key::link, selection.location);
    if (link.typeId() == QMetaType::QString) {
        auto data = std::make_unique<QMimeData>();
        data->setText(link.toString());
        clipboard->setMimeData(data.release());
        return;
    }
    clipboard->setMimeData(createMimeDataFromSelection());
}

void EditTextView::cut() {
    if (!m_textStorage || isReadOnly())
        return;
    const TextRange selection = selectedRange();
    // With nothing selected the whole paragraph is cut. The clipboard gets it without the white
    // space at its ends, while the removal covers the full paragraph range.
    if (note && selection.isEmpty()) {
        const TextRange paragraph = m_textStorage->attributedString().paragraphRange(selection);
        // The clipboard has to be filled before the text is removed, since mimeDataFor reads from
        // the storage.
        QGuiApplication::clipboard()->setMimeData(mimeDataFor(paragraph, true));
        insertText(AttributedString(), paragraph);
        setSelectedRange(TextRange(paragraph.location, 0));
        return;
    }
    if (selection.isEmpty())
        return;
    // Unlike copy(), this does not reduce a link or a single attachment to its address: the text
    // is about to go, so the full selection is kept.
    QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
    insertText(AttributedString(), selection);
    setSelectedRange(TextRange(selection.location, 0));
}

void EditTextView::paste() {
    if (const QMimeData *source = QGuiApplication::clipboard()->mimeData())
        pasteFrom(*source);
}

// The forms are tried from richest to plainest: the editor's own, text, a local file, encoded
// image bytes, then a bare bitmap. The first that fits ends the search.
void EditTextView::pasteFrom(const QMimeData &source) {
    if (!note || !m_textStorage || isReadOnly())
        return;
    if (const std::optional<AttributedString> own = ownText(source)) {
        insertPasted(*own);
        return;
    }
    if (source.hasText() && !hasFileUrl(source)) {
        const QString pasted = source.text();
        // Text that BoxTable recognises is replaced by its converted form; anything else is kept
        // as it came. Both lose the white space at their ends.
        QString text = BoxTable::convert(pasted).value_or(pasted).trimmed();
        AttributedString attributed(text, typingAttributes());
        // The typing attributes may come from beside a checkbox or an image, and would spread that
        // role over the pasted text. They are cleared before loadTasks, which would otherwise have
        // its new checkboxes removed again.
        attributed.removeAttribute(Key::todo, TextRange(0, attributed.length()));
        attributed.removeAttribute(Key::attachment, TextRange(0, attributed.length()));
        loadTasks(attributed);
        insertPasted(attributed);
        return;
    }
    // A folder is not a regular file, so it is not attached and the search goes on to the image
    // forms.
    if (const std::optional<QUrl> file = firstFileUrl(source); file && QFileInfo(file->toLocalFile()).isFile()) {
        attachFiles({*file}, [this](const QList<AttributedString> &attachments) {
            // The value is empty both for an empty list and for an attachment that came out empty,
            // and then nothing is inserted. insertPasted reads the selection when this callback
            // runs, not when the paste began.
            if (attachments.value(0).isEmpty())
                return;
            AttributedString text = attachments[0];
            text.append(AttributedString(QStringLiteral("\n\n")));
            insertPasted(text);
        });
        return;
    }
    // Bytes already in one of these formats are used as they are, PNG before TIFF, which avoids
    // encoding the image again.
    for (const char *format : {"image/png", "image/tiff"}) {
        const QByteArray bytes = source.data(QString::fromLatin1(format));
        if (!bytes.isEmpty()) {
            insertPasted(build(bytes));
            return;
        }
    }
    // An image in another form (a program that offers only bitmaps) is stored as PNG.
    if (source.hasImage()) {
        const QImage image = qvariant_cast<QImage>(source.imageData());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!image.isNull() && buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"))
            insertPasted(build(bytes));
    }
}

// Puts in characters without checkboxes or attachments. Unlike pasteFrom it neither trims the
// text, converts tables nor calls loadTasks, so a written task stays as written.
void EditTextView::pasteAsPlainText() {
    if (!note || !m_textStorage || isReadOnly())
        return;
    const QMimeData *source = QGuiApplication::clipboard()->mimeData();
    if (!source)
        return;
    const TextRange selection = selectedRange();
    QString text;
    if (const std::optional<AttributedString> own = ownText(*source)) {
        // Going through Markdown keeps the images and checkboxes of a copied note as their written
        // form instead of dropping them.
        text = markdownOf(*own);
    } else if (source->hasText() && !hasFileUrl(*source)) {
        text = source->text();
    } else if (const std::optional<QUrl> file = firstFileUrl(*source)) {
        // The file's URL is written out as text; the file is not attached.
        text = file->toString();
    } else {
        // What offers neither text nor a file, such as a bare image, has no plain form here and is
        // pasted the ordinary way.
        paste();
        return;
    }
    AttributedString plain(text, typingAttributes());
    plain.removeAttribute(Key::todo, TextRange(0, plain.length()));
    plain.removeAttribute(Key::attachment, TextRange(0, plain.length()));
    insertText(plain, selection);
    setSelectedRange(TextRange(selection.location + plain.length(), 0));
}

void EditTextView::insertPasted(const AttributedString &text) {
    const TextRange selection = selectedRange();
    insertText(text, selection);
    // The caret lands behind the new text, whatever length was replaced: 4 characters pasted over
    // a selection of 3 at position 5 leave it at 9.
    setSelectedRange(TextRange(selection.location + text.length(), 0));
    ensureCursorVisible();
}

bool EditTextView::handleClipboardKey(QKeyEvent *event) {
    void (EditTextView::*command)() = nullptr;
    if (event->matches(QKeySequence::Copy))
        command = &EditTextView::copy;
    else if (event->matches(QKeySequence::Cut))
        command = &EditTextView::cut;
    else if (event->matches(QKeySequence::Paste))
        command = &EditTextView::paste;
    else if (event->keyCombination() == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_V))
        command = &EditTextView::pasteAsPlainText;
    // Returning false without accepting the event leaves the other keys to the caller. A
    // recognised shortcut counts as handled even if its command had nothing to do, as when cutting
    // in a read-only editor.
    if (!command)
        return false;
    (this->*command)();
    event->accept();
    return true;
}
