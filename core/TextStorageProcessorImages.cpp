// The pictures of the attachments around an edit: pending bytes stored, pictures decoded on the
// editor's queue and put into their attachments on the main thread.
#include "core/TextStorageProcessor.h"

#include "core/Business/Note.h"
#include "core/Business/NoteAttachment.h"
#include "core/Business/NoteAttachmentUse.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/ImageExtensions.h"
#include "core/Extensions/MediaSize.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlImageType.h"
#include "core/Extensions/UrlPaths.h"
#include "core/MainQueue.h"
#include "core/OperationQueue.h"
#include "core/UserDefaultsManagement.h"

#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QTextDocument>

#include <algorithm>

namespace Key = AttributedStringKey;

namespace {

constexpr int concurrentDecodings = 3;

// What a decoding brings back to the main thread: the size becomes the attachment's bounds, in
// layout units, while the image may hold more pixels than that on a dense screen.
struct Picture {
    QImage image;
    QSizeF size;
};

// On the queue: touches only the file, the thumbnail cache and fresh images.
std::optional<Picture> decodePicture(const QUrl &url, qreal maxWidth, bool isEncrypted, qreal placardHeight) {
    if (isImage(url) || isVideo(url)) {
        const QSizeF size = borderSize(QSizeF(isVideo(url) ? getVideoSize(url) : getImageSize(url)), maxWidth);
        // Without a usable size the decoding ends here, before a frame or a picture is read;
        // loadImage() takes the empty answer as a failure.
        if (size.isEmpty())
            return std::nullopt;
        if (isVideo(url)) {
            const std::optional<QImage> frame = NoteAttachment::generateVideoThumbnail(url, size);
            return frame ? std::optional(Picture{*frame, size}) : std::nullopt;
        }
        // A picture shown before comes from its thumbnail, without decoding the file again.
        if (std::optional<QImage> kept = NoteAttachment::cachedThumbnail(url, isEncrypted))
            return Picture{*kept, size};
        QImageReader reader(url.toLocalFile());
        reader.setAutoTransform(true);
        // Decoded at the size it is shown at: a photo is not decoded whole to be shrunk.
        QSizeF pixels = size * backingScaleFactor();
        // The reader's own size and the scaled size are those of the stored pixels, before the
        // orientation is applied, so a picture turned by a quarter needs its target turned back.
        // Shown at 600 x 800 with a scale of 2, it needs 1200 x 1600 pixels, asked for as 1600 x
        // 1200. The bit tested is part of each transformation that swaps width and height.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            pixels.transpose();
        // Only ever scaled down: a picture with fewer pixels than its room is read as it is. A
        // format that does not tell its size beforehand gives a width of -1 and is read whole as
        // well.
        if (pixels.width() < reader.size().width())
            reader.setScaledSize(pixels.toSize());
        const QImage decoded = reader.read();
        if (decoded.isNull())
            return std::nullopt;
        return Picture{NoteAttachment::resizedAndKept(decoded, url, size, isEncrypted), size};
    }
    // Neither image nor video: the file is shown as a placard with a caption, as wide as the
    // caption asks for and as high as the caller worked out from the note font.
    const NoteAttachment file(url);
    const QString caption = file.getImageText();
    const QImage placard = file.imageFromText(caption, QSizeF(file.getImageWidth(caption), placardHeight));
    if (placard.isNull())
        return std::nullopt;
    // The bounds are in layout units: a placard of 400 x 60 pixels with a device pixel ratio of 2
    // takes 200 x 30.
    return Picture{placard, placard.deviceIndependentSize()};
}

// An image file's room at the width shown, from its header: what decoding it would give.
std::optional<QSizeF> reservedRoom(const QUrl &url, qreal maxWidth) {
    if (!isImage(url))
        return std::nullopt;
    // The same computation as in decodePicture(), so at an unchanged width the picture fits the
    // room kept for it and the text around does not move when it comes in.
    const QSizeF size = borderSize(QSizeF(getImageSize(url)), maxWidth);
    return size.isEmpty() ? std::nullopt : std::optional(size);
}

// Where the attachment is now, looked for at `range` first: edits since may have moved it, or
// taken it out of the text.
std::optional<TextRange> findAttachment(const TextStorage &textStorage, const TextAttachmentRef &attachment,
                                        TextRange range) {
    const AttributedString &text = textStorage.attributedString();
    // The attachment is recognised by identity, not by its file: two attachments showing the same
    // file are told apart.
    const auto isThere = [&](qsizetype location) {
        return location >= 0 && location < text.length() &&
               text.attribute(Key::attachment, location).value<TextAttachmentRef>() == attachment;
    };
    if (isThere(range.location))
        return TextRange(range.location, 1);
    // Typing since moved it a little, mostly: looked for around its old place first, in ever
    // wider spans, so a picture decoded in a very long note is not looked for in all of it.
    std::optional<TextRange> at;
    // The spans reach 4096, 65536, then 1048576 units to each side. For an old place of 100000 in
    // a text of 200000, the first pass covers 95904 to 104096, the second 34464 to 165536 and the
    // third the whole text.
    for (qsizetype span = 4096;; span *= 16) {
        const qsizetype start = std::max<qsizetype>(range.location - span, 0);
        const TextRange around(start, std::min(range.location + span, text.length()) - start);
        text.enumerateAttribute(Key::attachment, around, [&](const QVariant &value, TextRange run, bool &stop) {
            if (value.value<TextAttachmentRef>() == attachment) {
                at = run;
                stop = true;
            }
        });
        // A pass over the whole text without a match ends the search: the attachment has left the
        // text, and the caller gets nothing.
        if (at || around.length == text.length())
            return at;
    }
}

// The same file, already in the note's own folder: a copy of it within the note.
bool isStoredAlready(const Note &note, const QUrl &url, const QByteArray &bytes) {
    if (!url.isLocalFile() || !isInOwnAttachmentFolder(note, url))
        return false;
    QFile file(url.toLocalFile());
    // The sizes are compared first, so a file of another length is neither opened nor read.
    return file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

} // namespace

std::unique_ptr<OperationQueue> TextStorageProcessor::makeImagesLoaderQueue() {
    auto queue = std::make_unique<OperationQueue>(QStringLiteral("imagesLoaderQueue"), concurrentDecodings);
    // Pictures scrolled into view decode while the user types there: on few processors they
    // would take much of the main thread's. Nicer, they still decode on a processor kept busy.
    queue->setWorkerNiceness(10);
    return queue;
}

TextRange TextStorageProcessor::imagesCheckRange(TextRange editedRange, qsizetype length) {
    // An edit of 3 units at 5 in a text of 20 gives 4 to 9: one unit more on each side, which
    // catches an attachment just next to the edit.
    const qsizetype start = editedRange.location >= 2 ? editedRange.location - 1 : editedRange.location;
    qsizetype end = editedRange.upperBound();
    if (end < length)
        ++end;
    end = std::min(end, length);
    // When the text ends before the start, the range comes out empty instead of having a negative
    // length.
    return TextRange(start, std::max(end, start) - start);
}

void TextStorageProcessor::loadImages(TextStorage &textStorage, TextRange checkRange, bool isLoad) {
    loadImagesIn(textStorage, imagesCheckRange(checkRange, textStorage.length()), isLoad);
}

void TextStorageProcessor::loadLoadedImages(TextStorage &textStorage) {
    const qsizetype filled = textStorage.filledLength();
    // What the document does not hold yet is left to loadImagesBefore(), which goes on from this
    // place; a text that is in whole leaves nothing pending.
    m_imagesPendingFrom = filled < textStorage.length() ? std::optional(filled) : std::nullopt;
    loadImagesIn(textStorage, TextRange(0, filled), true);
}

void TextStorageProcessor::loadImagesBefore(TextStorage &textStorage, qsizetype end) {
    end = std::min(end, textStorage.length());
    // An end that an earlier call has reached already asks for nothing, so overlapping calls do no
    // work twice.
    if (!m_imagesPendingFrom || end <= *m_imagesPendingFrom)
        return;
    const TextRange range(*m_imagesPendingFrom, end - *m_imagesPendingFrom);
    // Moved on before the pictures are loaded. With 10000 pending in a text of 50000, an end of
    // 30000 handles 10000 to 30000 and leaves 30000 pending; an end at or past 50000 finishes the
    // load.
    m_imagesPendingFrom = end < textStorage.length() ? std::optional(end) : std::nullopt;
    loadImagesIn(textStorage, range, true);
    // The part of this range that the document took before its pictures were handled. With the
    // range starting at 10000 and 12000 units filled, the first 2000 are drawn again; at zero or
    // less the document has yet to take the range, and will find the room in place.
    const qsizetype inDocument = std::min(end, textStorage.filledLength()) - range.location;
    if (inDocument <= 0)
        return;
    // Laid out before they had their room.
    textStorage.attributedString().enumerateAttribute(
        Key::attachment, TextRange(range.location, inDocument), [&](const QVariant &value, TextRange run, bool &) {
            if (value.value<TextAttachmentRef>()) {
                textStorage.edited(TextStorage::EditAction::editedAttributes, run, 0);
                textStorage.redraw(run);
            }
        });
}

void TextStorageProcessor::loadImagesIn(TextStorage &textStorage, TextRange range, bool isLoad) {
    const std::shared_ptr<Note> note = this->note();
    if (!note)
        return;
    // Only a load reserves: a picture that comes in by an edit is decoded at once, even while
    // pictures are deferred.
    const bool reserves = isLoad && m_defersPictures;
    const qreal maxWidth = UserDefaultsManagement::imagesWidth();
    const AttributedString &text = textStorage.attributedString();
    // Collected first, because storing pending bytes below changes attributes of the very text
    // being enumerated. The runs stay valid meanwhile, as only attributes change and no
    // characters.
    QList<std::pair<TextRange, TextAttachmentRef>> runs;
    text.enumerateAttribute(Key::attachment, range,
                            [&](const QVariant &value, TextRange run, bool &) {
                                if (const auto attachment = value.value<TextAttachmentRef>())
                                    runs.append({run, attachment});
                            });
    for (const auto &[run, attachment] : std::as_const(runs)) {
        const std::optional<AttachmentDetails> meta = getMeta(textStorage.attributedString(), run.location);
        if (!meta)
            continue;
        // Stored before anything reads the file: the answer is where the file is now, and both the
        // reserved room and the decoding go by it.
        const QUrl url = storePendingBytes(textStorage, *note, run, meta->url);
        // Videos, other files and images whose header gives no size have no room to reserve and go
        // on to loadImage().
        if (const std::optional<QSizeF> room = reserves ? reservedRoom(url, maxWidth) : std::nullopt) {
            attachment->bounds = QRectF(QPointF(0, 0), *room);
            attachment->roomReserved = true;
            continue;
        }
        loadImage(attachment, url, run, textStorage, maxWidth);
    }
}

void TextStorageProcessor::loadPicturesIn(TextStorage &textStorage, TextRange range) {
    const AttributedString &text = textStorage.attributedString();
    QList<std::pair<TextRange, TextAttachmentRef>> due;
    text.enumerateAttribute(Key::attachment, range.clampedTo(text.length()), [&](const QVariant &value, TextRange run, bool &) {
        const auto attachment = value.value<TextAttachmentRef>();
        if (!attachment || !attachment->roomReserved)
            return;
        // A picture scrolled out of sight and back while its decoding is under way is still
        // reserved; this keeps it from being decoded a second time.
        const bool asked = std::any_of(m_asked.cbegin(), m_asked.cend(), [&](const std::weak_ptr<TextAttachment> &one) {
            return one.lock() == attachment;
        });
        if (!asked)
            due.append({run, attachment});
    });
    if (due.isEmpty())
        return;
    // Entries whose attachment is gone, or whose room was filled or dropped, have served their
    // purpose; without this the list would grow with each picture shown.
    std::erase_if(m_asked, [](const std::weak_ptr<TextAttachment> &one) {
        const TextAttachmentRef held = one.lock();
        return !held || !held->roomReserved;
    });
    for (const auto &[run, attachment] : std::as_const(due)) {
        // An attachment without details is not marked as asked, so the next call looks at it
        // again.
        if (const std::optional<AttachmentDetails> meta = getMeta(text, run.location)) {
            m_asked.push_back(attachment);
            loadImage(attachment, meta->url, run, textStorage, UserDefaultsManagement::imagesWidth());
        }
    }
}

QUrl TextStorageProcessor::storePendingBytes(TextStorage &textStorage, Note &note, TextRange run, const QUrl &url) {
    AttributedString &text = textStorage.mutableAttributedString();
    const std::optional<QByteArray> bytes = getData(text, run.location);
    if (!bytes)
        return url;
    // Copied, moved or brought back by undo inside the note: its file is still there.
    if (isStoredAlready(note, url, *bytes)) {
        textStorage.updateAttachments(run);
        return url;
    }
    // The saved pair holds the path first and the URL second. Both attributes are replaced
    // together, so they name the same file.
    if (const auto stored = note.save(*bytes, lastPathComponent(url))) {
        text.addAttributes({{Key::attachmentUrl, stored->second}, {Key::attachmentPath, stored->first}}, run);
        textStorage.updateAttachments(run);
        return stored->second;
    }
    // Not lost: tried again at the next edit, and never written out as an empty link.
    text.addAttribute(Key::attachmentSave, *bytes, run);
    // Remembered by attachment and not by position, since edits before the next try may move it;
    // held weakly, so a deleted attachment is not kept alive by the list.
    if (const auto attachment = text.attribute(Key::attachment, run.location).value<TextAttachmentRef>())
        m_unsaved.push_back(attachment);
    return url;
}

void TextStorageProcessor::retryPendingBytes(TextStorage &textStorage, Note &note) {
    // Emptied before the tries, because storePendingBytes() adds those that fail again. An
    // attachment no longer in the text finds no run below and is not waited for any more.
    std::vector<std::weak_ptr<TextAttachment>> unsaved = std::exchange(m_unsaved, {});
    const AttributedString &text = textStorage.attributedString();
    QList<TextRange> runs;
    text.enumerateAttribute(Key::attachment, TextRange(0, text.length()), [&](const QVariant &value, TextRange run, bool &) {
        const auto attachment = value.value<TextAttachmentRef>();
        if (!attachment)
            return;
        for (const std::weak_ptr<TextAttachment> &waiting : unsaved) {
            if (waiting.lock() == attachment)
                runs.append(run);
        }
    });
    for (const TextRange &run : std::as_const(runs)) {
        if (const std::optional<AttachmentDetails> meta = getMeta(textStorage.attributedString(), run.location))
            storePendingBytes(textStorage, note, run, meta->url);
    }
}

void TextStorageProcessor::loadImage(const TextAttachmentRef &attachment, const QUrl &url, TextRange range,
                                     TextStorage &textStorage, qreal maxWidth) {
    const std::shared_ptr<Note> note = this->note();
    if (!m_imagesLoaderQueue || !attachment || !note)
        return;
    // The settings and the note are read here, before queueing, so that the worker gets plain
    // values and touches neither of them.
    const bool isEncrypted = note->isEncrypted();
    const qreal placardHeight = UserDefaultsManagement::noteFont().pointSizeF() + 6;
    // The operation captures a bare pointer to the processor, which may be gone when the decoding
    // ends; this token tells whether it still exists.
    const std::weak_ptr<int> alive = m_lifetime;
    const quint64 loadedText = m_loadedTexts;
    // The document lives exactly as long as its storage.
    const QPointer<QTextDocument> document = textStorage.document();
    TextStorage *storage = &textStorage;
    const bool reserved = attachment->roomReserved;
    // Numbers the requests for this attachment, so that the last one wins. If a reload at a new
    // width raises the count from 1 to 2, the picture of request 1 is dropped even when it is
    // finished last.
    const quint64 asked = ++attachment->decodesAsked;
    m_imagesLoaderQueue->addOperation([=, this] {
        const std::optional<Picture> picture = decodePicture(url, maxWidth, isEncrypted, placardHeight);
        // With no room reserved a failure has nothing to undo, so the main thread is not troubled
        // with it.
        if (!picture && !reserved)
            return;
        MainQueue::async([=, this] {
            // The order matters: the token is checked first, because the count of loaded texts is
            // read through the processor itself. The storage pointer is used only after the
            // document is known to exist.
            if (!alive.lock() || !document || loadedText != m_loadedTexts || asked != attachment->decodesAsked)
                return;
            if (picture)
                installImage(*storage, attachment, range, picture->image, picture->size);
            else
                dropReservedRoom(*storage, attachment, range);
        });
    });
}

void TextStorageProcessor::installImage(TextStorage &textStorage, const TextAttachmentRef &attachment, TextRange range,
                                        const QImage &image, const QSizeF &size) {
    const std::optional<TextRange> at = findAttachment(textStorage, attachment, range);
    if (!at)
        return;
    // Set before the storage is told of the edit, so that whatever answers to it finds the picture
    // and its room in step.
    attachment->image = image;
    attachment->bounds = QRectF(QPointF(0, 0), size);
    attachment->roomReserved = false;
    // Attributes only: nothing is restyled; the layout takes the picture's room.
    textStorage.edited(TextStorage::EditAction::editedAttributes, *at, 0);
    textStorage.redraw(*at);
}

void TextStorageProcessor::dropReservedRoom(TextStorage &textStorage, const TextAttachmentRef &attachment,
                                            TextRange range) {
    // The room was settled meanwhile, so there is nothing left to take back.
    if (!attachment->roomReserved)
        return;
    attachment->roomReserved = false;
    // An attachment that still has an earlier picture keeps the bounds; only one with nothing to
    // show gives up its room.
    if (attachment->image.isNull())
        attachment->bounds = QRectF();
    // The attachment is changed above even when it is no longer found in the text, so that it does
    // not keep an empty room; only the redraw depends on its place.
    if (const std::optional<TextRange> at = findAttachment(textStorage, attachment, range)) {
        textStorage.edited(TextStorage::EditAction::editedAttributes, *at, 0);
        textStorage.redraw(*at);
    }
}
