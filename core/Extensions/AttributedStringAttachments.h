#pragma once

#include "core/AttributedString.h"
#include "core/Extensions/AttachmentDetails.h"
#include "core/Extensions/AttachmentNoteContext.h"
#include "core/Extensions/LoadedAttachments.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Inline image and file links as one-character attachments, and back.

// One attachment character with a new, empty attachment and the three attachment keys.
AttributedString makeAttachmentString(const QUrl &url, const QString &title = {}, const QString &path = {});

// Every inline image or file link becomes an attachment, in place; web images, targets that do
// not decode and targets outside the note's folder stay Markdown. Answers the linked files.
LoadedAttachments loadImagesAndFiles(AttributedString &text, const AttachmentNoteContext &note);

// A copy in which every image or file attachment is a Markdown link again: the link as the file
// had it, with a changed target or alt text put in its place (encoded for a URL path); a link
// made in the editor is "![title](path)", both encoded. One whose bytes are not stored yet (no
// path) is left as it is. The text itself is unchanged.
AttributedString unloadImagesAndFiles(const AttributedString &text);
// The Markdown with the target of every image link that reads `from` (percent-decoded) replaced
// by `to`, encoded for a URL path; the rest of each link stays as written.
QString retargetImageLinks(const QString &markdown, const QString &from, const QString &to);

// The link that unloading puts in place of the attachment at location; none when it has no
// details or its bytes are not stored yet.
std::optional<QString> attachmentLinkText(const AttributedString &text, qsizetype location);

// Tasks first, then images and files.
AttributedString unloadAttachments(const AttributedString &text);
// The text of unloadAttachments(text) in UTF-8, as a note's file holds it, made in one walk
// over the runs straight from the characters; none when it holds a lone surrogate, which UTF-8
// cannot carry.
std::optional<QByteArray> unloadAttachmentsUtf8(const AttributedString &text);
// Images and files first, then tasks; answers the linked files.
LoadedAttachments loadAttachments(AttributedString &text, const AttachmentNoteContext &note);

// The attachment details at location; nothing outside the text or without URL and path.
std::optional<AttachmentDetails> getMeta(const AttributedString &text, qsizetype location);
// The details of every image or file attachment, in text order.
QList<AttachmentDetails> getImagesAndFiles(const AttributedString &text);

// Takes the pending bytes of the attachment at location off it.
std::optional<QByteArray> getData(AttributedString &text, qsizetype location);
// Gives every attachment with a readable local file its bytes as pending bytes.
void saveData(AttributedString &text);

// An attachment for raw bytes not yet stored, followed by two line feeds. Without a preferred
// name it is a new UUID with `imageFormatCode`, the bytes' image kind ("png", "jpg", "gif",
// "tiff", "webp", "heic" or "unknown") as extension.
AttributedString build(const QByteArray &data, const std::optional<QString> &preferredName,
                       const QString &imageFormatCode);
// The same with the extension read from the bytes' first bytes.
AttributedString build(const QByteArray &data, const std::optional<QString> &preferredName = std::nullopt);

// Sets the note font over the whole text.
void loadFont(AttributedString &text);
