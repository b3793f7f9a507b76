#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

class Note;
class QWidget;

// What the user is told about a note whose text cannot be kept in its file: the line of the bar
// over its editor, and the texts of the windows that name such notes.
namespace NoteNotice {
// The note as the user knows it: its title, else its file name.
QString name(const Note &note);
// "Cannot save “Plan”: No space left on device" while the note's last write failed; a line
// saying its file is read-only while that is so; none otherwise.
std::optional<QString> line(const Note &note);
// One alert over `over`'s window for the notes a lock command could not lock, with the reasons
// ("“Plan”: reason" a line for several); nothing when there are none.
void showLockFailures(QWidget *over, const QList<std::pair<std::shared_ptr<Note>, QString>> &failures);
}
