/*
 * Defines the strings under which attribute runs store their values; code that sets an attribute
 * and code that reads it meet only through these names, so each must stay distinct. The header's
 * extern declarations give these constants external linkage, which a namespace-level const would
 * otherwise lack.
 */
#include "core/Extensions/AttributedStringKey.h"

namespace AttributedStringKey {
const QString font = QStringLiteral("NSFont");
const QString foregroundColor = QStringLiteral("NSColor");
const QString backgroundColor = QStringLiteral("NSBackgroundColor");
const QString paragraphStyle = QStringLiteral("NSParagraphStyle");
const QString link = QStringLiteral("NSLink");
const QString strikethrough = QStringLiteral("NSStrikethrough");
const QString strikethroughColor = QStringLiteral("NSStrikethroughColor");
const QString kern = QStringLiteral("NSKern");
const QString attachment = QStringLiteral("NSAttachment");

const QString tag = QStringLiteral("es.quirn.tag");
const QString yamlBlock = QStringLiteral("es.quirn.yaml");
const QString todo = QStringLiteral("es.quirn.todo");
// unloadImagesAndFiles removes the attachment keys by name when a link becomes text again; a new
// one has to join its list or it would stay on the text.
const QString attachmentUrl = QStringLiteral("es.quirn.attachment.url");
const QString attachmentPath = QStringLiteral("es.quirn.attachment.path");
const QString attachmentTitle = QStringLiteral("es.quirn.attachment.title");
const QString attachmentLink = QStringLiteral("es.quirn.attachment.link");
// build sets this together with an empty path, and getData takes it off as it hands out the bytes.
const QString attachmentSave = QStringLiteral("es.quirn.attachment.save");
const QString highlight = QStringLiteral("es.quirn.highlight");

const QString concealedSyntaxFont = QStringLiteral("concealedSyntaxFont");
const QString concealedSyntaxHidden = QStringLiteral("concealedSyntaxHidden");
const QString collapsedCodeFence = QStringLiteral("collapsedCodeFence");
const QString ruleLine = QStringLiteral("qelmRuleLine");
const QString accountValue = QStringLiteral("qelmAccountValue");
const QString accountSecret = QStringLiteral("qelmAccountSecret");
}
