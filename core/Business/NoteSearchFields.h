#pragma once

#include "core/Extensions/FoldedText.h"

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
    // With the note's fold made (folded true): the folded name and the folded text. Until then
    // the name and the text as they are, which a search scans folding as it goes.
    QString name;
    QString text;
    FoldedText foldedText;
    bool folded = false;
    bool hasName = false;

    static NoteSearchFields of(const Note &note);
    // The name or the text holds the folded term.
    bool contains(const FoldedTerm &term) const;
    bool contains(const QString &foldedTerm) const { return contains(FoldedTerm(foldedTerm)); }
    // Where contains() reads first, for a scan to fetch a few notes ahead.
    const void *firstRead() const;
};
