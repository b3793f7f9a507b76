// Title and preview of a note for the note list and the preview page.
#include "core/Business/Note.h"

#include "core/Business/Project.h"
#include "core/Extensions/Graphemes.h"
#include "core/Extensions/StringPredicates.h"
#include "core/Extensions/StringTrimming.h"
#include "core/Extensions/TextDecoding.h"
#include "core/Extensions/UrlPaths.h"
#include "core/QRParser.h"
#include "core/RegularExpression.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"

#include <QFile>

#include <tuple>

namespace {

const QString untitledNote = QStringLiteral("Untitled Note");
// Set before a preview when the layout is horizontal; getPreviewLabel() checks for it first, so it
// is not added twice.
const QString horizontalPrefix = QStringLiteral(" \u2013 ");

// Caps the lines getNonEmptyLines() gathers, counted before images are taken out, so a long note
// is not split to its end.
constexpr int maxTitleLines = 10;
// In UTF-16 units and inclusive: readTitleAndPreview() goes on while the preview holds 99 or
// fewer, so it stops at 100, or at 101 when the last character is a surrogate pair.
constexpr qsizetype maxPreviewLength = 99;
// A first line longer than this is cut: its title would not fit anywhere anyway.
constexpr qint64 maxPrefixBytes = 64 * 1024;

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x0085:
    case 0x2028:
    case 0x2029: return true;
    default: return false;
    }
}

// The first `count` characters (grapheme clusters) of the text, or all of it when shorter.
QString firstCharacters(const QString &text, qsizetype count) {
    // Boundaries are found on a window, so a long note is not scanned whole.
    const QStringView window = QStringView(text).left(std::min<qsizetype>(text.size(), count * 16 + 16));
    // For 250 characters the window is 250 * 16 + 16 = 4016 units. An offset at the window's very
    // end may mean that it held too few clusters or cut one in two, so only then is the whole text
    // measured.
    qsizetype offset = Graphemes::offsetOf(window, count);
    if (offset == window.size() && window.size() < text.size())
        offset = Graphemes::offsetOf(text, count);
    return text.left(offset);
}

QString fileNameTitle(const QUrl &url) {
    QString name = lastPathComponentWithoutExtension(url);
    name.remove(u':');
    name.remove(u'/');
    return name;
}

// Group 1 is an optional quote that must come back at the end of the line, group 2 the value:
// title: "Plan" gives Plan. With an unclosed quote group 1 falls back to empty and the quote stays
// in the value.
const RegularExpression &yamlTitleRegex() {
    static const RegularExpression regex(QStringLiteral("^title: ([\"'\\x{201D}\\x{201C}]?)(.+)\\1$"));
    return regex;
}

} // namespace

// A parsed note is skipped only when it has a title or images; one parsed with neither is read
// again on each call.
void Note::loadPreviewInfo() {
    const std::optional<QList<QUrl>> images = imageUrl();
    if (isParsed() && (!title().isEmpty() || (images && !images->isEmpty())))
        return;
    setPreviewInfo(readPreviewInfo());
}

// Tries three sources in turn: the YAML block, the first line if the folder's settings ask for it,
// then the file name. It only gathers the values; setPreviewInfo() stores them.
NotePreviewInfo Note::readPreviewInfo() const {
    NotePreviewInfo info;
    const QString text = contentString();
    bool titled = false;
    if (text.startsWith(QStringLiteral("---"))) {
        if (const auto yaml = yamlTitleAndPreview()) {
            std::tie(info.title, info.preview) = *yaml;
            titled = true;
        }
    }
    if (!titled && project()->settings.isFirstLineAsTitle()) {
        const QStringList lines = getNonEmptyLines();
        if (!lines.isEmpty()) {
            info.title = trim(lines.first());
            info.preview = condenseWhitespace(trimMDSyntax(lines.mid(1).join(u' ')));
            titled = true;
        }
    }
    // Also reached when a text begins with "---" but yields no YAML title, and when first lines
    // are wanted but the note has no line to offer.
    if (!titled) {
        info.title = fileNameTitle(url());
        info.preview = getPreviewLabel();
    }
    info.imageUrl = getImagesFromContent();
    return info;
}

void Note::setPreviewInfo(const NotePreviewInfo &info) {
    // A note read again finds the same most often: what is in place stays, as in load().
    if (info.title != title())
        setTitle(info.title);
    if (info.preview != preview())
        setPreview(info.preview);
    setImageUrl(info.imageUrl);
    // Set after the fields it stands for, since loadPreviewInfo() takes this flag together with a
    // title or images as its reason not to read.
    setIsParsed(true);
}

// Stores title and preview only, leaving the images and the parsed flag alone. Without a YAML
// title it returns false and changes nothing.
bool Note::parseYAMLBlock() {
    const auto yaml = yamlTitleAndPreview();
    if (!yaml)
        return false;
    setTitle(yaml->first);
    setPreview(yaml->second);
    return true;
}

std::optional<std::pair<QString, QString>> Note::yamlTitleAndPreview() const {
    const QString text = contentString();
    std::optional<TextRange> block;
    QRParser::yamlBlockRegex().matches(text, TextRange(0, text.size()), [&](const RegexMatch &match) {
        // Only a block at the very start of the text counts, and the first such match wins; a
        // block further down is ordinary content.
        if (!block && match.range(1).location == 0)
            block = match.range(1);
    });
    if (!block)
        return std::nullopt;

    QStringList lines;
    qsizetype start = 0;
    // The block starts at 0, so its offsets are also offsets into the text. A CR LF pair counts as
    // two breaks here and leaves an empty line between them.
    for (qsizetype i = 0; i < block->length; ++i) {
        if (isLineBreak(text[i])) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    // The last line has no break behind it inside the block, so the loop does not add it.
    lines.append(text.mid(start, block->length - start));
    return loadYaml(lines);
}

// Needs at least two lines, the first exactly "---". Each line is tested for a title, so the last
// one found wins. The preview is built from the second separator onwards; that separator is itself
// among the fragments, which is why the joined text has "---" removed.
std::optional<std::pair<QString, QString>> Note::loadYaml(const QStringList &components) const {
    const QString separator = QStringLiteral("---");
    if (components.size() < 2 || components.first() != separator)
        return std::nullopt;

    QString title;
    QStringList fragments;
    int separators = 0;
    for (const QString &line : components) {
        if (line == separator)
            ++separators;
        if (const auto match = yamlTitleRegex().firstMatch(line, TextRange(0, line.size()))) {
            const TextRange value = match->range(2);
            title = trim(line.mid(value.location, value.length));
        }
        if (separators >= 2)
            fragments.append(line);
    }

    QString preview;
    if (!fragments.isEmpty())
        preview = getPreviewLabel(fragments.join(u' ').remove(separator));
    // A block without a title counts as no block at all, even if a preview was built, so that
    // readPreviewInfo() moves on to its next source.
    if (title.isEmpty())
        return std::nullopt;
    return std::make_pair(title, preview);
}

// Works in two passes: the first collects up to maxTitleLines lines that are not blank, the second
// strips images and Markdown from them.
QStringList Note::getNonEmptyLines() const {
    const QString text = contentString();
    QStringList collected;
    qsizetype start = 0;
    while (start < text.size() && collected.size() < maxTitleLines) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(text[end]))
            ++end;
        const bool hasBreak = end < text.size();
        QString line = text.mid(start, end - start);
        qsizetype next = end + (hasBreak ? 1 : 0);
        // CR LF is one break; otherwise the LF would start an empty line of its own.
        if (hasBreak && text[end] == u'\r' && next < text.size() && text[next] == u'\n')
            ++next;

        if (!line.isEmpty()) {
            // Trimming the first line before the blank test keeps a line of mere markup from using
            // up one of the ten places. A text without any break is left for the second pass.
            if (start == 0 && hasBreak)
                line = trimMDSyntax(line);
            if (!trimSpaces(line).isEmpty())
                collected.append(line);
        }
        start = next;
    }

    QStringList cleaned;
    for (const QString &line : collected) {
        const QString withoutImages = QRParser::imageInlineRegex().regularExpression().stringByReplacingMatches(
            line, TextRange(0, line.size()), QString());
        const QString clean = trim(trimMDSyntax(withoutImages));
        if (!clean.isEmpty())
            cleaned.append(clean);
    }
    // If cleaning leaves nothing, as in a note that holds only images, the uncleaned lines are
    // returned so that the caller still gets a title.
    return cleaned.isEmpty() ? collected : cleaned;
}

QString Note::getPreviewLabel(const std::optional<QString> &with) const {
    QString text = with ? firstCharacters(*with, 250) : firstCharacters(contentString(), 251);
    text.replace(u'\n', u' ');
    if (UserDefaultsManagement::horizontalOrientation() && !text.startsWith(horizontalPrefix))
        text.prepend(horizontalPrefix);
    text = condenseWhitespace(text);
    if (text.startsWith(QStringLiteral("[[")))
        return {};
    return text;
}

// Reads the file itself, not the note's loaded content. "A\nB\nC" gives the title "A" and the
// preview "B C": the first line feed ends the title, later ones become spaces. A file that can't
// be opened gives no values, an empty one two empty strings.
std::pair<std::optional<QString>, std::optional<QString>> Note::readTitleAndPreview() const {
    QFile file(url().toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        Log::line(QStringLiteral("Can not open the file."));
        return {std::nullopt, std::nullopt};
    }

    // Whole UTF-8 characters only: an invalid byte, or a character cut by the bound, ends it.
    QByteArray prefix = file.read(maxPrefixBytes);
    prefix.truncate(validUtf8PrefixLength(prefix));
    const QString text = QString::fromUtf8(prefix);

    QString title;
    QString preview;
    bool seenLineFeed = false;
    for (qsizetype i = 0; i < text.size() && preview.size() <= maxPreviewLength; ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            if (seenLineFeed)
                preview += u' ';
            seenLineFeed = true;
            continue;
        }
        QString &target = seenLineFeed ? preview : title;
        target += c;
        // Takes both halves of a surrogate pair in one step, so the length bound can't fall
        // between them and leave half a character.
        if (c.isHighSurrogate() && i + 1 < text.size())
            target += text[++i];
    }
    return {trim(title), trim(preview)};
}

// Clearing the parsed flag makes the next loadPreviewInfo() read the note again.
void Note::invalidateCache() {
    setImageUrl(std::nullopt);
    setPreview(QString());
    setTitle(QString());
    setIsParsed(false);
}

// A locked note answers with its file name before its title is looked at. Otherwise no value means
// there is no title fit to show: it is empty, begins with "[[", or is a UUID where first lines
// serve as titles.
std::optional<QString> Note::getTitle() const {
    if (isEncrypted() && !isUnlocked())
        return fileName();
    const QString current = title();
    if (current.isEmpty()) {
        // A note named by a UUID but with some preview text has content, so it gets the
        // placeholder instead of no title.
        if (isValidUUID(fileName()) && !preview().isEmpty())
            return untitledNote;
        return std::nullopt;
    }
    if (isValidUUID(current) && project()->settings.isFirstLineAsTitle())
        return std::nullopt;
    if (current.startsWith(QStringLiteral("[[")))
        return std::nullopt;
    return current;
}

// Unlike getTitle() this always gives a string: a UUID title becomes the placeholder, and an empty
// title stays empty.
QString Note::getName() const {
    const QString current = title();
    return isValidUUID(current) ? untitledNote : current;
}

QString Note::getShortTitle() const {
    const QString name = fileName();
    return isValidUUID(name) ? QStringLiteral("\u25BD") : name;
}

// Built from the file's address, not from the stored title; a UUID name gives an empty string.
QString Note::getTitleWithoutLabel() const {
    const QString name = fileNameTitle(url());
    return isValidUUID(name) ? QString() : name;
}
