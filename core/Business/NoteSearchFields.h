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
    QString foldedName;
    QString foldedText;
    bool hasName = false;

    static NoteSearchFields of(const Note &note);
};
