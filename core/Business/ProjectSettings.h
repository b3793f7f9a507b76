#pragma once

#include <QStringList>

#include <optional>

// A folder's own settings. Holds so far what notes read of it; the folder settings work adds
// the rest and its archive.
class ProjectSettings {
public:
    // The folder's own choice; absent: the global setting decides.
    std::optional<bool> firstLineAsTitle;
    // Names of the folder's notes shown as rendered preview.
    QStringList notesPreview;

    bool isFirstLineAsTitle() const;
};
