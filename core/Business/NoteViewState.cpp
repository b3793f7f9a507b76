// What the editor, the preview and the lists keep per note, and small questions about it.
#include "core/Business/Note.h"

#include "core/Business/ImagesProcessor.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlExtensions.h"

#include <unicode/translit.h>

#include <algorithm>
#include <memory>

namespace {

// Each thread keeps its own transforms: ICU transliterators are not shared across threads.
icu::Transliterator *transform(const char16_t *id) {
    // ICU reports failure through the status. A null result travels on through transliterated() as
    // no value, and getLatinName() then falls back to the file name.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance(icu::UnicodeString(id), UTRANS_FORWARD, status));
    if (U_FAILURE(status))
        return nullptr;
    return made.release();
}

// Made on a thread's first call and freed when that thread ends. A failed creation is kept as null
// and not tried again on that thread.
icu::Transliterator *toLatin() {
    thread_local std::unique_ptr<icu::Transliterator> instance(transform(u"Any-Latin"));
    return instance.get();
}

icu::Transliterator *stripDiacritics() {
    // Decomposing first splits "é" into "e" and a separate accent, which can then be removed; the
    // last step recomposes what is left.
    thread_local std::unique_ptr<icu::Transliterator> instance(transform(u"NFD; [:Nonspacing Mark:] Remove; NFC"));
    return instance.get();
}

std::optional<QString> transliterated(icu::Transliterator *transliterator, const QString &text) {
    if (!transliterator)
        return std::nullopt;
    // The buffer holds its own copy of the text, so transliterating in place leaves the caller's
    // string alone.
    icu::UnicodeString buffer(reinterpret_cast<const UChar *>(text.utf16()), static_cast<int32_t>(text.size()));
    transliterator->transliterate(buffer);
    if (buffer.isBogus())
        return std::nullopt;
    return QString(reinterpret_cast<const QChar *>(buffer.getBuffer()), buffer.length());
}

} // namespace

// No value when reading the attribute throws; an empty attribute reads as position 0. The bytes 2C
// 01 give 0x012C, which is 300.
std::optional<qint64> Note::getCursorPosition() const {
    QByteArray value;
    try {
        value = extendedAttribute(url(), ExtendedAttributeName::cursor);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    // Eight bytes, little-endian; a shorter value reads as if padded with zero bytes.
    quint64 bits = 0;
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended over the
    // higher bits. Bytes after the eighth are ignored.
    for (qsizetype i = 0; i < std::min<qsizetype>(value.size(), 8); ++i)
        bits |= static_cast<quint64>(static_cast<unsigned char>(value[i])) << (8 * i);
    return static_cast<qint64>(bits);
}

void Note::loadPreviewState() {
    setPreviewState(project()->settings.notesPreview.contains(name()));
}

void Note::addPin(bool cloudSave) {
    setIsPinned(true);
    if (cloudSave)
        Storage::shared().saveCloudPins();
}

void Note::removePin(bool cloudSave) {
    // Testing and clearing in one step lets only one of two simultaneous callers go on to report
    // the change and save.
    if (!m_isPinned.exchange(false))
        return;
    orderFieldsChanged();
    if (cloudSave)
        Storage::shared().saveCloudPins();
}

void Note::togglePin() {
    if (isPinned())
        removePin(true);
    else
        addPin(true);
}

bool Note::showIconInList() const {
    return isPinned() || isEncrypted() || isPublished();
}

// Either field is enough to count as published; the lock keeps m_seldom from changing between the
// tests.
bool Note::isPublished() const {
    const std::lock_guard lock(m_dataLock);
    return m_seldom && (m_seldom->apiId.has_value() || m_seldom->uploadPath.has_value());
}

// "Über uns" becomes "Uber_uns". If a step fails, its result is replaced by the untouched file
// name, and spaces still become underscores.
QString Note::getLatinName() const {
    const QString own = fileName();
    QString name = transliterated(toLatin(), own).value_or(own);
    name = transliterated(stripDiacritics(), name).value_or(own);
    name.replace(u' ', u'_');
    return name;
}

void Note::append(const AttributedString &string) {
    modifyContent([&](AttributedString &content) { content.append(string); });
}

// The image file is written first, so a failed write leaves the text unchanged and no link points
// to a missing file. A blank line sets the link apart unless the note is empty.
void Note::append(const QByteArray &image, const std::optional<QUrl> &url) {
    const std::optional<QString> path = ImagesProcessor::writeFile(image, url, *this);
    if (!path)
        return;
    modifyContent([&](AttributedString &content) {
        const QString separator = content.isEmpty() ? QString() : QStringLiteral("\n\n");
        content.append(AttributedString(separator + QStringLiteral("![](") + *path + u')'));
    });
}
