#include "core/Business/NameHelper.h"

#include "core/Business/Project.h"
#include "core/Business/SettingsFilesNaming.h"
#include "core/Extensions/CharacterSets.h"
#include "core/Extensions/ExistsAt.h"
#include "core/Extensions/Graphemes.h"
#include "core/Extensions/StringTrimming.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"

#include <limits>
#include <optional>

namespace {

constexpr qsizetype maxFileNameBytes = 255;

QString cleanName(const QString &name) {
    QString clean = trimSpaces(name);
    clean.remove(u':');
    clean.remove(u'/');
    clean.remove(QChar(u'\0'));
    // A leading dot would hide the file from the library.
    qsizetype dots = 0;
    while (dots < clean.size() && clean[dots] == u'.')
        ++dots;
    return clean.mid(dots);
}

struct NumberedName {
    QString base;
    qint64 number;
};

// "<base><white space><digits>" with at least one character in base; absent when the name has
// no such end or its number does not fit a 64-bit integer.
std::optional<NumberedName> trailingNumber(const QString &name) {
    qsizetype start = name.size();
    while (start > 0 && name[start - 1] >= u'0' && name[start - 1] <= u'9')
        --start;
    if (start == name.size() || start < 2 || !CharacterSets::isWhitespaceOrNewline(name[start - 1].unicode()))
        return std::nullopt;
    bool ok = false;
    const qint64 number = QStringView(name).mid(start).toLongLong(&ok);
    if (!ok || number == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return NumberedName{name.left(start - 1), number};
}

qsizetype utf8Size(const QString &text) {
    return text.toUtf8().size();
}

// Drops whole characters from the end of `base` until base + tail fits.
QString shortened(const QString &base, const QString &tail) {
    const qsizetype budget = maxFileNameBytes - utf8Size(tail);
    if (budget <= 0)
        return base;
    const QList<qsizetype> bounds = Graphemes::boundaries(base);
    for (qsizetype i = bounds.size() - 1; i > 0; --i) {
        const QString prefix = base.left(bounds[i]);
        if (utf8Size(prefix) <= budget)
            return prefix;
    }
    return base.left(bounds.size() > 1 ? bounds[1] : 0);
}

// The file name for `clean`, shortened before its own number so that counting still works.
QString fittedFileName(const QString &clean, const QString &ext) {
    const QString dotExt = u'.' + ext;
    if (utf8Size(clean) + utf8Size(dotExt) <= maxFileNameBytes)
        return clean + dotExt;
    if (const auto numbered = trailingNumber(clean)) {
        const QString tail = clean.mid(numbered->base.size()) + dotExt;
        return shortened(numbered->base, tail) + tail;
    }
    return shortened(clean, dotExt) + dotExt;
}

} // namespace

QUrl NameHelper::getUniqueFileName(const QString &name, int postfix, const Project &project, const QString &ext) {
    QString wanted = name;
    for (;;) {
        QString clean = cleanName(wanted);
        if (clean.isEmpty())
            clean = getName(UserDefaultsManagement::naming());
        const QUrl candidate = appendingPathComponent(project.url, fittedFileName(clean, ext));
        if (!existsAt(candidate))
            return candidate;
        const auto numbered = trailingNumber(clean);
        const QString base = numbered ? numbered->base : clean;
        const qint64 number = numbered ? numbered->number : postfix;
        wanted = base + u' ' + QString::number(number + 1);
    }
}
