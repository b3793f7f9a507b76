// The change protocol: what runs before every edit of the shown note's text, and after it.
#include "app/View/EditTextView.h"

#include "core/Business/Note.h"
#include "core/Business/NoteAttachmentUse.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/ParagraphStyle.h"
#include "core/TextStorage.h"
#include "core/UserDefaultsManagement.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace Key = AttributedStringKey;

namespace {

QString filePath(const QUrl &url) { return QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath()); }

bool linksFile(const AttributedString &text, const QString &path) {
    const QList<AttachmentDetails> attachments = getImagesAndFiles(text);
    return std::any_of(attachments.begin(), attachments.end(), [&path](const AttachmentDetails &attachment) {
        return attachment.url.isLocalFile() && filePath(attachment.url) == path;
    });
}

} // namespace

bool EditTextView::shouldChangeText(TextRange range, const QString &) {
    if (note)
        guardChange(range);
    return isEditable();
}

void EditTextView::didChangeText() {
    if (std::exchange(suppressCompletion, false))
        return;
    if (detectCompletionContext().kind == CompletionContext::Kind::none) {
        // What ended the context (a space after a tag's "#", a line end) closes the list offered for it.
        if (m_completer && !isSystemCompletionSession)
            m_completer->popup()->hide();
        return;
    }
    if (m_completionQueued)
        return;
    m_completionQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        // A Return may have brought the list up to date already.
        if (std::exchange(m_completionQueued, false))
            complete();
    }, Qt::QueuedConnection);
}

void EditTextView::resetTypingAttributes() {
    if (!m_textStorage)
        return;
    AttributedString::Attributes typing = m_textStorage->typingAttributes();
    for (const QString &key : {Key::attachmentUrl, Key::attachmentTitle, Key::attachmentPath, Key::attachmentSave,
                               Key::todo, Key::tag})
        typing.remove(key);
    if (const QVariant style = typing.value(Key::paragraphStyle); style.canConvert<ParagraphStyle>()) {
        auto paragraph = style.value<ParagraphStyle>();
        paragraph.alignment = Qt::AlignLeft;
        typing.insert(Key::paragraphStyle, QVariant::fromValue(paragraph));
    }
    typing.insert(Key::font, UserDefaultsManagement::noteFont());
    m_textStorage->setTypingAttributes(typing);
}

std::optional<TextRange> EditTextView::getParagraphRange() const {
    if (!m_textStorage)
        return std::nullopt;
    return m_textStorage->attributedString().paragraphRange(selectedRange());
}

// Qt edits the document without asking, so this runs where the storage sees each edit, while
// the replaced characters are still there.
void EditTextView::guardChange(TextRange range) {
    if (!note || !m_textStorage)
        return;
    note->resetAttributesCache();
    scheduleTagScan(note);

    // Replaced attachments keep their file's bytes, so undo can write the file again. Whether a
    // file goes is decided once the edit is done: the new text may still link it.
    AttributedString &text = m_textStorage->mutableAttributedString();
    QList<std::pair<TextRange, QByteArray>> kept;
    text.enumerateAttribute(Key::attachment, range, [&](const QVariant &value, TextRange run, bool &) {
        if (!value.isValid())
            return;
        const std::optional<AttachmentDetails> meta = getMeta(text, run.location);
        if (!meta || !meta->url.isLocalFile())
            return;
        m_replacedAttachments.append({note, meta->url});
        if (text.attribute(Key::attachmentSave, run.location).isValid())
            return;
        QFile file(meta->url.toLocalFile());
        if (file.open(QIODevice::ReadOnly))
            kept.append({run, file.readAll()});
    });
    for (const auto &[run, bytes] : std::as_const(kept))
        text.addAttribute(Key::attachmentSave, bytes, run);
    if (!m_replacedAttachments.isEmpty())
        QTimer::singleShot(0, this, &EditTextView::deleteUnusedAttachments);

    resetTypingAttributes();
}

// A replaced file goes only when nothing links it any more and it is the note's own.
void EditTextView::deleteUnusedAttachments() {
    const auto replaced = std::exchange(m_replacedAttachments, {});
    QStringList looked;
    for (const auto &[owner, url] : replaced) {
        const std::shared_ptr<Note> edited = owner.lock();
        const QString path = filePath(url);
        if (!edited || looked.contains(path))
            continue;
        looked.append(path);
        // Another note shown meanwhile: its text is not here to ask, so the file stays.
        if (edited != note || !m_textStorage || linksFile(m_textStorage->attributedString(), path))
            continue;
        if (!isInOwnAttachmentFolder(*edited, url) || isLinkedByAnotherNote(*edited, url) || !QFileInfo::exists(path))
            continue;
        QFile file(path);
        if (!file.remove())
            std::printf("%s\n", qPrintable(file.errorString()));
    }
}
