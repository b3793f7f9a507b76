#include "core/Extensions/AttributedStringAttachments.h"

#include "core/Business/ImageFormat.h"

#include "core/Extensions/AttributedStringKey.h"
#include "core/Extensions/AttributedStringTasks.h"
#include "core/Extensions/PercentEncoding.h"
#include "core/Extensions/StrictUtf8.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/QRParser.h"
#include "core/TextAttachment.h"
#include "core/UserDefaultsManagement.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

const QChar attachmentCharacter(0xFFFC);

QString group(const QString &text, const RegexMatch &match, int index) {
    const TextRange range = match.range(index);
    return range.isNotFound() ? QString() : text.mid(range.location, range.length);
}

bool isImageOrVideo(const QUrl &url) {
    return mimeType(url).startsWith(QStringLiteral("image/")) || isVideo(url);
}

QString encodedForPath(const QString &text) {
    return addingPercentEncoding(text, PercentEncodingSet::urlPathAllowed).value_or(text);
}

// The alt text and the target of an image link, decoded as loading decodes them.
struct LinkParts {
    TextRange alt;
    TextRange target;
    QString title;
    std::optional<QString> path;
};

LinkParts partsOf(const QString &text, const RegexMatch &match) {
    const QString alt = group(text, match, 2);
    return {match.range(2), match.range(3), removingPercentEncoding(alt).value_or(alt),
            removingPercentEncoding(group(text, match, 3))};
}

// The link as the file had it, with what changed since it was loaded put in its place; absent
// when there is no such link or it no longer reads as one.
std::optional<QString> relinked(const QVariant &written, const AttachmentDetails &now) {
    if (written.typeId() != QMetaType::QString)
        return std::nullopt;
    QString link = written.toString();
    std::optional<LinkParts> found;
    QRParser::imageInlineRegex().matches(link, TextRange(0, link.size()), [&](const RegexMatch &match) {
        if (!found && match.range().location == 0 && match.range().length == link.size())
            found = partsOf(link, match);
    });
    if (!found)
        return std::nullopt;
    const LinkParts &parts = *found;
    if (!parts.path || parts.target.isNotFound() || parts.alt.isNotFound())
        return std::nullopt;
    // The target comes after the alt text, so replacing it first leaves the alt text's place.
    if (*parts.path != now.path)
        link.replace(parts.target.location, parts.target.length, encodedForPath(now.path));
    if (parts.title != now.title)
        link.replace(parts.alt.location, parts.alt.length, encodedForPath(now.title));
    return link;
}

}

AttributedString makeAttachmentString(const QUrl &url, const QString &title, const QString &path) {
    return AttributedString(QString(attachmentCharacter),
                            {
                                {AttributedStringKey::attachment, QVariant::fromValue(std::make_shared<TextAttachment>())},
                                {AttributedStringKey::attachmentUrl, url},
                                {AttributedStringKey::attachmentPath, path},
                                {AttributedStringKey::attachmentTitle, title},
                            });
}

LoadedAttachments loadImagesAndFiles(AttributedString &text, const AttachmentNoteContext &note) {
    LoadedAttachments found;
    const QString original = text.string();
    // Built in one pass: putting each attachment in the link's place would move the rest of the
    // note once for every link.
    AttributedString loaded;
    qsizetype copied = 0;
    QRParser::imageInlineRegex().matches(original, TextRange(0, original.size()), [&](const RegexMatch &match) {
        const std::optional<QString> target = removingPercentEncoding(group(original, match, 3));
        if (!target)
            return;
        const QString alt = group(original, match, 2);
        const QString title = removingPercentEncoding(alt).value_or(alt);

        const std::optional<QUrl> url = note.getAttachmentFileUrl(*target);
        if (!url)
            return;
        const QString address = url->toString();
        if (address.startsWith(QStringLiteral("http://")) || address.startsWith(QStringLiteral("https://")))
            return;
        // Nothing outside the note's folder is looked at; such a link stays text.
        if (!note.isConfined(*url))
            return;

        const QFileInfo file(url->toLocalFile());
        if (file.exists() && isImageOrVideo(*url))
            found.imageUrl.append(*url);
        else
            found.attachments.append(*url);

        const TextRange range = match.range();
        AttributedString attachment = makeAttachmentString(*url, title, *target);
        // Written back as it was, link title and spelling included, while it stays as loaded.
        attachment.addAttribute(AttributedStringKey::attachmentLink, group(original, match, 0), TextRange(0, 1));
        if (range.location > copied)
            loaded.append(text.attributedSubstring(TextRange(copied, range.location - copied)));
        loaded.append(attachment);
        copied = range.upperBound();
    });
    if (copied == 0)
        return found;
    if (copied < original.size())
        loaded.append(text.attributedSubstring(TextRange(copied, original.size() - copied)));
    text = std::move(loaded);
    return found;
}

std::optional<QString> attachmentLinkText(const AttributedString &text, qsizetype location) {
    const std::optional<AttachmentDetails> meta = getMeta(text, location);
    // Bytes not stored yet have no path: "![]()" would replace the picture by nothing.
    if (!meta || meta->path.isEmpty())
        return std::nullopt;
    if (std::optional<QString> written = relinked(text.attribute(AttributedStringKey::attachmentLink, location), *meta))
        return written;
    return QStringLiteral("![") + encodedForPath(meta->title) + QStringLiteral("](") + encodedForPath(meta->path) +
           u')';
}

// Made front to back, piece by piece: replacing each link in place would move the rest of a
// long note's text once for every attachment.
AttributedString unloadImagesAndFiles(const AttributedString &text) {
    AttributedString unloaded;
    qsizetype copied = 0;
    text.enumerateAttribute(
        AttributedStringKey::attachment, TextRange(0, text.length()),
        [&](const QVariant &value, TextRange run, bool &) {
            if (!value.isValid())
                return;
            const std::optional<QString> link = attachmentLinkText(text, run.location);
            if (!link)
                return;
            // The link is text again: it keeps the run's other attributes but none of the attachment's.
            AttributedString::Attributes attributes = text.attributes(run.location);
            for (const QString &key : {AttributedStringKey::attachment, AttributedStringKey::attachmentUrl,
                                       AttributedStringKey::attachmentPath, AttributedStringKey::attachmentTitle,
                                       AttributedStringKey::attachmentSave, AttributedStringKey::attachmentLink})
                attributes.remove(key);
            unloaded.append(text.attributedSubstring(TextRange(copied, run.location - copied)));
            unloaded.append(AttributedString(*link, attributes));
            copied = run.upperBound();
        });
    if (copied == 0)
        return text;
    unloaded.append(text.attributedSubstring(TextRange(copied, text.length() - copied)));
    return unloaded;
}

QString retargetImageLinks(const QString &markdown, const QString &from, const QString &to) {
    QList<TextRange> targets;
    QRParser::imageInlineRegex().matches(markdown, TextRange(0, markdown.size()), [&](const RegexMatch &match) {
        const LinkParts parts = partsOf(markdown, match);
        if (parts.path == from && !parts.target.isNotFound())
            targets.append(parts.target);
    });
    QString result = markdown;
    const QString encoded = encodedForPath(to);
    for (auto target = targets.crbegin(); target != targets.crend(); ++target)
        result.replace(target->location, target->length, encoded);
    return result;
}

AttributedString unloadAttachments(const AttributedString &text) {
    return unloadImagesAndFiles(unloadTasks(text));
}

std::optional<QByteArray> unloadAttachmentsUtf8(const AttributedString &text) {
    const QString &original = text.string();
    StrictUtf8 bytes;
    qsizetype copied = 0;
    // Where the stretch of the last attachment ends: its later runs are passed over.
    qsizetype handledUpTo = 0;
    // Most runs share their attribute set with a neighbour's: one without an attachment is
    // told by identity, without looking the key up again. The text stays as it is meanwhile.
    const AttributedString::Attributes *plain = nullptr;
    text.forEachRun(TextRange(0, text.length()), [&](const AttributedString::Attributes &attributes, TextRange run) {
        if (run.location < handledUpTo || (plain && attributes.isSharedWith(*plain)))
            return;
        if (!attributes.contains(AttributedStringKey::attachment)) {
            plain = &attributes;
            return;
        }
        // The stretch of one attachment value, as the enumeration of the key gives it.
        TextRange stretch;
        text.attribute(AttributedStringKey::attachment, run.location, &stretch);
        handledUpTo = stretch.upperBound();
        std::optional<QString> markdown = taskMarker(text, stretch);
        if (!markdown)
            markdown = attachmentLinkText(text, stretch.location);
        if (!markdown)
            return;
        // The Markdown begins with "!" or "-" and ends with ")" or "]": no pair is split at a join.
        bytes.append(QStringView(original).mid(copied, stretch.location - copied));
        bytes.append(*markdown);
        copied = stretch.upperBound();
    });
    bytes.append(QStringView(original).mid(copied));
    return bytes.take();
}

LoadedAttachments loadAttachments(AttributedString &text, const AttachmentNoteContext &note) {
    LoadedAttachments found = loadImagesAndFiles(text, note);
    loadTasks(text);
    return found;
}

std::optional<AttachmentDetails> getMeta(const AttributedString &text, qsizetype location) {
    if (location < 0 || location >= text.length())
        return std::nullopt;
    const QVariant url = text.attribute(AttributedStringKey::attachmentUrl, location);
    const QVariant path = text.attribute(AttributedStringKey::attachmentPath, location);
    if (url.typeId() != QMetaType::QUrl || path.typeId() != QMetaType::QString)
        return std::nullopt;
    const QVariant title = text.attribute(AttributedStringKey::attachmentTitle, location);
    return AttachmentDetails{url.toUrl(), title.typeId() == QMetaType::QString ? title.toString() : QString(),
                             path.toString()};
}

QList<AttachmentDetails> getImagesAndFiles(const AttributedString &text) {
    QList<AttachmentDetails> result;
    text.enumerateAttribute(AttributedStringKey::attachment, TextRange(0, text.length()),
                            [&](const QVariant &value, TextRange run, bool &) {
                                if (!value.isValid())
                                    return;
                                if (const auto meta = getMeta(text, run.location))
                                    result.append(*meta);
                            });
    return result;
}

std::optional<QByteArray> getData(AttributedString &text, qsizetype location) {
    if (location < 0 || location >= text.length())
        return std::nullopt;
    // Asked of every attachment when a note opens: most have no bytes, and the range of an
    // absent key would span the note; bytes sit on their attachment, inside its paragraph.
    const QVariant data = text.attribute(AttributedStringKey::attachmentSave, location);
    if (data.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    TextRange run;
    text.attribute(AttributedStringKey::attachmentSave, location, &run, text.paragraphRange(TextRange(location, 0)));
    text.removeAttribute(AttributedStringKey::attachmentSave, run);
    return data.toByteArray();
}

void saveData(AttributedString &text) {
    QList<std::pair<TextRange, QByteArray>> pending;
    text.enumerateAttribute(AttributedStringKey::attachmentUrl, TextRange(0, text.length()),
                            [&](const QVariant &value, TextRange run, bool &) {
                                if (value.typeId() != QMetaType::QUrl || !value.toUrl().isLocalFile())
                                    return;
                                QFile file(value.toUrl().toLocalFile());
                                if (!file.open(QIODevice::ReadOnly))
                                    return;
                                pending.append({run, file.readAll()});
                            });
    for (const auto &[run, bytes] : pending)
        text.addAttribute(AttributedStringKey::attachmentSave, bytes, run);
}

AttributedString build(const QByteArray &data, const std::optional<QString> &preferredName,
                       const QString &imageFormatCode) {
    const QString name = preferredName.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u'.' +
                                                imageFormatCode);
    AttributedString result(QString(attachmentCharacter),
                            {
                                {AttributedStringKey::attachment, QVariant::fromValue(std::make_shared<TextAttachment>())},
                                {AttributedStringKey::attachmentSave, data},
                                {AttributedStringKey::attachmentUrl, QUrl::fromLocalFile(QStringLiteral("/tmp/") + name)},
                                {AttributedStringKey::attachmentPath, QString()},
                            });
    result.append(AttributedString(QStringLiteral("\n\n")));
    return result;
}

AttributedString build(const QByteArray &data, const std::optional<QString> &preferredName) {
    return build(data, preferredName, rawValue(imageFormatGet(data)));
}

void loadFont(AttributedString &text) {
    text.addAttribute(AttributedStringKey::font, UserDefaultsManagement::noteFont(), TextRange(0, text.length()));
}
