/*
 * Works out a new path from the typed title and moves the note's file there. The typed text is
 * cleaned, checked and compared with what is on disk before anything is touched, and each early
 * exit returns an outcome that the caller turns into an alert or a refresh.
 */
#include "app/View/TitleRename.h"

#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/UserDataService.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Two names of one file: the note's own file under another case on a case-insensitive disk.
bool isSameFile(const QString &a, const QString &b) {
    // Inode numbers are unique only within one device, so both must match; if either path cannot
    // be read, the answer is false.
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
           && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

QString tr(const char *text) {
    return QCoreApplication::translate("TitleTextField", text);
}

} // namespace

// A typed "\t a/b: " is first trimmed to "a/b:" and then becomes "ab". The result can be empty, so
// check it with isValidName.
QString TitleRename::cleanName(const QString &typed) {
    qsizetype begin = 0;
    qsizetype end = typed.size();
    while (begin < end && (typed.at(begin) == u' ' || typed.at(begin) == u'\t'))
        ++begin;
    while (end > begin && (typed.at(end - 1) == u' ' || typed.at(end - 1) == u'\t'))
        --end;
    QString name = typed.mid(begin, end - begin);
    name.remove(u':');
    name.remove(u'/');
    return name;
}

// True when the name has at least one character, no leading dot and no control character; a tab in
// the middle, which cleanName leaves in, is refused here.
bool TitleRename::isValidName(const QString &name) {
    if (name.isEmpty() || name.startsWith(u'.'))
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

TitleRename::Result TitleRename::rename(Note &note, const QString &typed, const std::function<void()> &beforeMove) {
    if (typed.isEmpty())
        return {Outcome::keepEditing, {}};
    // Compared before cleaning, so a file whose own name holds a ":" keeps it when the edit ends
    // untouched.
    if (typed == note.getFileName())
        return {Outcome::unchanged, {}};
    const QString name = cleanName(typed);
    // An empty name would make a hidden file the list never shows.
    if (!isValidName(name))
        return {Outcome::invalid, tr("\"%1\" is not a valid note name.").arg(typed)};
    if (name == note.getFileName())
        return {Outcome::unchanged, {}};

    const QString from = note.url().toLocalFile();
    // The user types no extension, so the old one is put back: "New" typed for Old.md gives
    // New.md.
    const QString extension = QFileInfo(from).suffix();
    const std::shared_ptr<Project> project = note.project();
    const QString folder = project ? project->url.toLocalFile() : QFileInfo(from).absolutePath();
    const QString to = folder + u'/' + name + (extension.isEmpty() ? QString() : u'.' + extension);

    // On Linux a name that differs only in case is another file, unless it is this very one.
    const bool taken = QFileInfo::exists(to);
    const bool caseOnly = taken && isSameFile(from, to);
    if (taken && !caseOnly)
        return {Outcome::exists, tr("Note with name \"%1\" already exists in selected directory.").arg(typed)};

    // Runs after every refusal above, so a rejected name has no side effects; the move itself can
    // still fail afterwards.
    if (beforeMove)
        beforeMove();
    QString failure;
    const QUrl destination = QUrl::fromLocalFile(to);
    if (!note.move(destination, nullptr, caseOnly, &failure))
        return {Outcome::failed, failure.isEmpty() ? tr("The note could not be renamed.") : failure};
    UserDataService::instance().setFocusOnImport(destination);
    return {Outcome::renamed, {}};
}
