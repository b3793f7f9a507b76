#pragma once

#include <QString>

#include <functional>

class Note;

// Renaming a note's file to the name typed into the title field. No widgets: the field shows
// the outcome.
class TitleRename {
public:
    enum class Outcome {
        // An empty field: nothing happens, the edit goes on.
        keepEditing,
        unchanged,
        renamed,
        // Refused: the alert says why and the edit goes on.
        invalid,
        failed,
        // Another file has that name: the alert says so and the edit ends.
        exists,
    };
    struct Result {
        Outcome outcome = Outcome::keepEditing;
        QString alert;
    };

    // Spaces and tabs trimmed at both ends; ":" and "/" removed.
    static QString cleanName(const QString &typed);
    // Empty, hidden or holding a control character.
    static bool isValidName(const QString &name);
    // Moves the note's file when the typed name calls for it; `beforeMove` runs just before.
    static Result rename(Note &note, const QString &typed, const std::function<void()> &beforeMove = {});
};
