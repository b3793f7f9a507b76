/*
 * Words the messages about notes that cannot be saved or locked. line() gives the text for one
 * note's state, showLockFailures() posts a single alert for a batch, and both name notes through
 * name().
 */
#include "app/Helpers/NoteNotice.h"

#include "app/Helpers/Alert.h"
#include "core/Business/Note.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString reasons(const QList<std::pair<std::shared_ptr<Note>, QString>> &failures) {
    QStringList lines;
    // Both values go into one arg() call, so a title that contains “%2” does not have that part
    // replaced by the reason.
    for (const auto &[note, reason] : failures)
        lines.append(QStringLiteral("“%1”: %2").arg(NoteNotice::name(*note), reason));
    return lines.join(u'\n');
}

} // namespace

namespace NoteNotice {

QString name(const Note &note) {
    const QString title = note.getName();
    return title.isEmpty() ? note.fileName() : title;
}

std::optional<QString> line(const Note &note) {
    // A failed save is tested first, so it wins over the read-only line when both hold.
    if (const std::optional<QString> error = note.lastSaveError())
        return QCoreApplication::translate("NoteNotice", "Cannot save “%1”: %2").arg(name(note), *error);
    if (note.isFileReadOnly())
        return QCoreApplication::translate("NoteNotice", "“%1” is read-only: its file cannot be changed").arg(name(note));
    return std::nullopt;
}

void showLockFailures(QWidget *over, const QList<std::pair<std::shared_ptr<Note>, QString>> &failures) {
    if (failures.isEmpty())
        return;
    const bool one = failures.size() == 1;
    const QString text = one ? QCoreApplication::translate("NoteNotice", "Cannot lock “%1”").arg(name(*failures.first().first))
                             : QCoreApplication::translate("NoteNotice", "Cannot lock %1 notes").arg(failures.size());
    // A single failure shows its bare reason, since the main text already names the note; several
    // show a count there and one line each here.
    QMessageBox *alert = Alert::post(QMessageBox::Critical, over, text, one ? failures.first().second : reasons(failures));
    alert->setObjectName(QStringLiteral("lockFailure"));
}

} // namespace NoteNotice
