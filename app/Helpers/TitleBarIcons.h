#pragma once

#include <QColor>
#include <QIcon>

// The icons of the title bars' buttons and the menus' symbols: the desktop's theme icons, else
// the app's own.
struct TitleBarIcons {
    static QIcon share();
    static QIcon preview();
    // The closed lock while the note is locked, else the open one.
    static QIcon lock(bool locked);
    // The subfolder toggle's symbol, drawn in `colour`: indented while subfolders are listed.
    static QIcon subfolders(bool on, const QColor &colour);
    // A menu symbol by its theme name ("go-down"); the app's own is drawn in `colour`.
    static QIcon symbol(const QString &themeName, const QColor &colour);
};
