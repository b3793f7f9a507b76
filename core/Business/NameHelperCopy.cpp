// Names of copies.
#include "core/Business/NameHelper.h"

#include "core/Extensions/ExistsAt.h"
#include "core/Extensions/UrlPaths.h"
#include "core/RegularExpression.h"

namespace {

// "Report Copy 2" and "Report Copy Copy 7" end in a copy suffix; "Report Copy" does not.
QString withoutCopySuffix(const QString &base) {
    // The greedy first group gives up only the last "Copy" and the number, so "Report Copy 2"
    // yields "Report" but "Report Copy Copy 7" yields "Report Copy".
    static const RegularExpression suffix(QStringLiteral("(.+)\\s(?:Copy\\s)+(?:\\d)+$"),
                                          RegularExpression::Option::caseInsensitive);
    if (const auto match = suffix.firstMatch(base, TextRange(0, base.size()))) {
        const TextRange name = match->range(1);
        return base.mid(name.location, name.length);
    }
    return base;
}

} // namespace

QUrl NameHelper::generateCopy(const QUrl &file, const std::optional<QUrl> &dstDir, int number) {
    const QUrl folder = dstDir.value_or(deletingLastPathComponent(file));
    const QString ext = pathExtension(file);
    QString base = withoutCopySuffix(lastPathComponentWithoutExtension(file));
    // A base still ending in " Copy" gets no second one: copied within its own folder, "Report
    // Copy" finds that name taken and goes on to try "Report Copy 2".
    if (!base.endsWith(QLatin1String(" Copy")))
        base += QLatin1String(" Copy");
    // Number 1 stands for the base without a number; a larger starting number skips that form.
    for (;; ++number) {
        QString name = base;
        if (number > 1)
            name += u' ' + QString::number(number);
        const QUrl candidate = appendingPathComponent(folder, name + u'.' + ext);
        if (!existsAt(candidate))
            return candidate;
    }
}
