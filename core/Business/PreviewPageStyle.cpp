#include "core/Business/PreviewPage.h"

#include "core/Extensions/ColorExtensions.h"
#include "core/Extensions/DoubleFormatting.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "core/highlighter/EditorThemeStyle.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

struct CodeTheme {
    EditorTheme theme;
    bool isDark;
};

// Print is always light GitHub, a web page the light variant of the chosen theme, the screen
// the chosen theme for the current appearance.
CodeTheme chosenCodeTheme(bool print, bool forceLightTheme) {
    const EditorTheme theme = UserDefaultsManagement::codeTheme();
    if (forceLightTheme)
        return {theme, false};
    if (print)
        return {EditorTheme::github, false};
    return {theme, UserDataService::instance().isDark()};
}

// The background of code blocks and spans. On screen it is the editor's highlighter's, whose
// style is makeStyle for the theme and appearance. Printed and web pages take the light sheet's
// own background: the dark editor's one under a light sheet's text colours would be unreadable.
QColor codeBackground(const CodeTheme &sheet) {
    return makeStyle(sheet.theme, sheet.isDark).backgroundColor;
}

QString themeText(const CodeTheme &sheet) {
    const std::optional<QString> folder = PreviewPage::resourceFolder();
    if (!folder)
        return {};
    QFile file(*folder + QStringLiteral("/styles/") + getCssName(sheet.theme, sheet.isDark) + QStringLiteral(".min.css"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return file.error() == QFileDevice::NoError ? QString::fromUtf8(bytes) : QString();
}

// Settings and sizes hold any number; the page wants whole pixels.
qint64 truncated(double value) {
    return std::isfinite(value) ? qint64(std::clamp(value, -1e9, 1e9)) : 0;
}

// A font as the page draws it: a family the web view finds, and the height of one of its lines
// (ascent, descent and leading) at the page's size.
struct PageFont {
    QString family;
    double lineHeight;
};

const QString pageCodeFamily = QStringLiteral("Source Code Pro");

// The page's sizes are pixels where the settings' are points; the two were the same where the
// sizes were chosen, so faces are measured at a pixel size equal to the point size. The family
// is the one actually matched: the web view knows fontconfig's families, not Qt's aliases
// ("Sans Serif").
PageFont installedFont(QFont font, int size) {
    if (size > 0)
        font.setPixelSize(size);
    const QFontMetricsF metrics(font);
    return {QFontInfo(font).family(), metrics.ascent() + std::abs(metrics.descent()) + metrics.leading()};
}

// The page brings its own code face under the default code font's name (fonts/, Debian's
// DejaVu Sans Mono), so that font is there for the page even when it is not installed.
std::optional<PageFont> bundledCodeFont(int size) {
    if (UserDefaultsManagement::codeFontName() != pageCodeFamily || QFontDatabase::hasFamily(pageCodeFamily))
        return std::nullopt;
    const std::optional<QString> folder = PreviewPage::resourceFolder();
    if (!folder || size <= 0)
        return std::nullopt;
    const QRawFont face(*folder + QStringLiteral("/fonts/SourceCodePro-Regular.ttf"), size);
    if (!face.isValid())
        return std::nullopt;
    return PageFont{pageCodeFamily, face.ascent() + std::abs(face.descent()) + face.leading()};
}

PageFont codeFont() {
    const int size = UserDefaultsManagement::codeFontSize();
    if (const std::optional<PageFont> bundled = bundledCodeFont(size))
        return *bundled;
    return installedFont(UserDefaultsManagement::codeFont(), size);
}

// The full and PostScript names a face's file gives itself in its "name" table (Windows
// records, US English first), by which the web view finds that face installed.
QStringList faceNames(const QByteArray &table) {
    const auto number = [&table](qsizetype at) {
        return at >= 0 && at + 2 <= table.size() ? (uchar(table[at]) << 8) | uchar(table[at + 1]) : -1;
    };
    const int count = number(2);
    const int strings = number(4);
    QStringList names;
    for (const bool english : {true, false}) {
        for (int record = 0; record < count; ++record) {
            const qsizetype at = 6 + 12 * qsizetype(record);
            const int id = number(at + 6);
            const int length = number(at + 8);
            const int offset = number(at + 10);
            if (number(at) != 3 || (id != 4 && id != 6) || length < 0 || offset < 0 || (number(at + 4) == 0x409) != english)
                continue;
            const QByteArray bytes = table.mid(strings + offset, length);
            QString name;
            for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
                name += QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1])));
            if (!name.isEmpty() && !names.contains(name) && !name.contains(u'\'') && !name.contains(u'\\') &&
                !name.contains(u'\n'))
                names.append(name);
        }
    }
    return names;
}

// The page's code face as its sources: the same face installed, by its names, then its file.
// Fetched through the page's scheme, the file comes only after most of a long page, and code
// stays blank until it has.
QString codeFaceSources(const QString &file, bool local) {
    const QString address = QStringLiteral("url('{WEB_PATH}fonts/") + file + QStringLiteral("')");
    const std::optional<QString> folder = PreviewPage::resourceFolder();
    if (!local || !folder)
        return address;
    static std::mutex lock;
    static QHash<QString, QStringList> known;
    const QString path = *folder + QStringLiteral("/fonts/") + file;
    QStringList names;
    {
        const std::lock_guard guard(lock);
        const auto found = known.constFind(path);
        if (found != known.constEnd())
            names = *found;
        else
            names = known.insert(path, faceNames(QRawFont(path, 12).fontTable("name"))).value();
    }
    QString sources;
    for (const QString &name : names)
        sources += QStringLiteral("local('") + name + QStringLiteral("'), ");
    return sources + address;
}

} // namespace

QString PreviewPage::styleFontFamily(const QString &family) {
    return family.startsWith(u'.') ? QStringLiteral("Helvetica Neue") : family;
}

QString PreviewPage::getPreviewStyle(bool print, bool forceLightTheme) {
    const QString imageRule = print ? QString() : QStringLiteral("img { max-height: 90vh; }");
    const CodeTheme sheet = chosenCodeTheme(print, forceLightTheme);
    const double multiple = UserDefaultsManagement::lineHeightMultiple();
    const int fontSize = UserDefaultsManagement::fontSize();
    const PageFont code = codeFont();
    const PageFont note = installedFont(UserDefaultsManagement::noteFont(), fontSize);
    const qint64 margin = print || forceLightTheme ? 0 : truncated(mainEditorInset().value_or(0));
    const QString imageWidth = QString::number(truncated(UserDefaultsManagement::imagesWidth())) + QStringLiteral("px");

    QString style = QStringLiteral("<style>") + imageRule;
    // A published page's reader has fonts of its own.
    const bool local = !forceLightTheme;
    style += QStringLiteral("    @font-face {\n"
                            "        font-family: 'Source Code Pro';\n"
                            "        src: ") +
             codeFaceSources(QStringLiteral("SourceCodePro-Regular.ttf"), local) +
             QStringLiteral("\n"
                            "        format('truetype');\n"
                            "    }\n"
                            "\n"
                            "    @font-face {\n"
                            "        font-family: 'Source Code Pro';\n"
                            "        src: ") +
             codeFaceSources(QStringLiteral("SourceCodePro-Bold.ttf"), local) +
             QStringLiteral(";\n"
                            "        font-weight: bold;\n"
                            "    }\n"
                            "\n"
                            "    body {font: ");
    style += QString::number(fontSize) + QStringLiteral("px '") + styleFontFamily(note.family) +
             QStringLiteral("', '-apple-system'; margin: 0 ") + QString::number(margin + 5) +
             QStringLiteral("px; -webkit-text-size-adjust: none;}\n    code, pre {font: ");
    style += QString::number(UserDefaultsManagement::codeFontSize()) + QStringLiteral("px '") + code.family +
             QStringLiteral("', Courier, monospace, 'Liberation Mono', Menlo; line-height: ") +
             printedDouble(multiple * code.lineHeight + 3.0) +
             QStringLiteral("px; -webkit-text-size-adjust: none; }\n"
                            "    img:not(footer img, .attachment) {display: block; margin: 0 auto; max-width: ");
    style += imageWidth + QStringLiteral("; }\n\n    img.attachment { height: ") + QString::number(fontSize + 5) +
             QStringLiteral("px; max-width: auto }\n    a[href^=\"quirnel://open/?tag=\"] { background: ") +
             hexString(tagColor()) + QStringLiteral("; }\n    p, li, blockquote, dl, ol, ul { line-height: ") +
             printedDouble(multiple * note.lineHeight) + QStringLiteral("px; -webkit-text-size-adjust: none; } ");
    style += themeText(sheet) + u' ' + imageRule;
    style += QStringLiteral("\n\n    code, .hljs { background: ") + hexString(codeBackground(sheet)) +
             QStringLiteral("; }\n\n    #MathJax_Message+* {\n        margin-top: 0 !important;\n    }");
    if (print)
        style += QStringLiteral("    body { -webkit-text-size-adjust: none; font-size: 1.0em;}\n"
                                "    pre, code { border: 1px solid #c0c4ce; border-radius: 3px; }\n"
                                "    pre, pre code { word-wrap: break-word; }");
    return style + QStringLiteral("</style>");
}
