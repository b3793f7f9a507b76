#include "core/Extensions/TextDecoding.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct DetectorCloser {
    void operator()(UCharsetDetector *detector) const { ucsdet_close(detector); }
};
struct ConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};

QString withoutByteOrderMark(QString text) {
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Every byte must convert; a substitution would change the user's text unseen.
std::optional<QString> convert(const QByteArray &bytes, const char *encoding) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(encoding, &status));
    if (U_FAILURE(status))
        return std::nullopt;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status))
        return std::nullopt;

    // At most two UTF-16 units per byte for the encodings the detector names.
    const qsizetype capacity = bytes.size() * 2 + 2;
    if (capacity > INT32_MAX)
        return std::nullopt;
    std::vector<UChar> buffer(static_cast<size_t>(capacity));
    const int32_t length = ucnv_toUChars(converter.get(), buffer.data(), static_cast<int32_t>(capacity),
                                         bytes.constData(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return withoutByteOrderMark(QString(reinterpret_cast<const QChar *>(buffer.data()), length));
}

} // namespace

qsizetype validUtf8PrefixLength(const QByteArray &bytes) {
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    const int64_t size = bytes.size();
    int64_t index = 0;
    while (index < size) {
        // The macro counts in 32 bits, so it sees one character's window at a time.
        const int64_t window = std::min<int64_t>(size - index, 4);
        int32_t offset = 0;
        UChar32 character = 0;
        U8_NEXT(data + index, offset, static_cast<int32_t>(window), character);
        if (character < 0)
            break;
        index += offset;
    }
    return static_cast<qsizetype>(index);
}

std::optional<QString> decodeStrictUtf8(const QByteArray &bytes) {
    // Checked first: the decoder holds back a cut final character instead of reporting it.
    if (validUtf8PrefixLength(bytes) != bytes.size())
        return std::nullopt;
    return withoutByteOrderMark(QString::fromUtf8(bytes));
}

std::optional<QString> decodeText(const QByteArray &bytes) {
    if (auto text = decodeStrictUtf8(bytes))
        return text;
    if (bytes.size() > INT32_MAX)
        return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&status));
    if (U_FAILURE(status))
        return std::nullopt;
    ucsdet_setText(detector.get(), bytes.constData(), static_cast<int32_t>(bytes.size()), &status);
    int32_t count = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &count, &status);
    if (U_FAILURE(status) || !matches)
        return std::nullopt;
    // Best guess first; a later candidate serves when the best one cannot convert the bytes.
    for (int32_t i = 0; i < count; ++i) {
        UErrorCode nameStatus = U_ZERO_ERROR;
        const char *name = ucsdet_getName(matches[i], &nameStatus);
        if (U_FAILURE(nameStatus) || !name)
            continue;
        if (auto text = convert(bytes, name))
            return text;
    }
    return std::nullopt;
}
