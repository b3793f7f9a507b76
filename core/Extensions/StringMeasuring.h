#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QTextOption>

#include <optional>

// Drawn width of the text in `font`, the widest line when it holds several. `tabs` are the tab
// stops; without them tab stops fall every 28 units. Uses the font system: GUI thread only.
qreal widthOfString(const QString &text, const QFont &font,
                    const std::optional<QList<QTextOption::Tab>> &tabs = std::nullopt);
