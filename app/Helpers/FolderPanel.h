#pragma once

#include <QString>

#include <optional>

class QWidget;

// The panel in which the user picks one folder (new folders may be made there, files are not
// offered). Qt's own dialog, the same on every desktop.
namespace FolderPanel {
// The chosen folder; nullopt when the panel was cancelled or gave none.
std::optional<QString> chooseFolder(QWidget *parent, const QString &startFolder);
}
