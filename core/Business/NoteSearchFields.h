#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class Note;
class Project;

// What the note filter reads of a note, copied out at one moment so that a search tests it
// without touching the note again. The strings share their buffers with the note's own.
struct NoteSearchFields {
    std::shared_ptr<Project> project;
    QStringList tags;
    // The folded name and text; while the note's fold is not made yet (folded false), the name
    // and the text as they are, which a search then scans folding as it goes.
    QString foldedName;
    QString foldedText;
    bool folded = false;
    bool hasName = false;

    static NoteSearchFields of(const Note &note);
    // The name or the text holds the folded term.
    bool contains(const QString &foldedTerm) const;
};
