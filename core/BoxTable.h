#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Tables drawn with characters (box-drawing lines, or "+---+" grids with "|" columns), as
// terminals and text reports print them, turned into Markdown pipe tables. Characters are
// user-perceived characters, compared whole. Stateless; any thread.
class BoxTable {
public:
    BoxTable() = delete;

    // The text with every table replaced; absent when there was none. Lines are split at line
    // feeds only, so text with CRLF line ends is one line and never converted.
    static std::optional<QString> convert(const QString &text);

private:
    static bool isBorder(const QString &line);
    static QStringList cells(const QString &line, const QSet<QString> &verticals);
    static QString md(const QStringList &cells);
};
