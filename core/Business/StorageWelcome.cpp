#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/FileCreationDate.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

// The notes live in a resource file of the static core library; nothing else refers to it, so
// it has to be pulled in by name.
static void initWelcomeResources() {
    Q_INIT_RESOURCE(WelcomeNotes);
}

namespace {

const QString kWelcomeResource = QStringLiteral(":/Welcome.bundle");

// Resource files come out read-only; the copies are the user's notes to edit.
void copyEntry(const QString &from, const QString &to) {
    const QFileInfo source(from);
    if (source.isDir()) {
        QDir().mkpath(to);
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                      QFileDevice::ExeOther);
        for (const QString &name : QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            copyEntry(from + u'/' + name, to + u'/' + name);
        return;
    }
    if (QFile::copy(from, to))
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                      QFileDevice::ReadOther);
}

} // namespace

void Storage::checkWelcome() {
    const std::shared_ptr<Project> folder = getDefault();
    if (!folder || !UserDefaultsManagement::showWelcome())
        return;
    initWelcomeResources();
    if (!QFileInfo(kWelcomeResource).isDir())
        return;
    const QString root = QDir(folder->url.toLocalFile()).absolutePath();
    const QString destination = root + QStringLiteral("/Welcome");
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
        return;
    QDir().mkpath(destination);

    QStringList names = QDir(kWelcomeResource).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (names.isEmpty() && !QDir(kWelcomeResource).isReadable()) {
        Log::line(QStringLiteral("Initial copy error: the welcome notes cannot be listed"));
    } else {
        // The file browser's order, reversed: the first note ends up the newest.
        QCollator collator;
        collator.setNumericMode(true);
        std::sort(names.begin(), names.end(),
                  [&](const QString &a, const QString &b) { return collator.compare(a, b) > 0; });
        int k = 1;
        for (const QString &name : names) {
            const QString copy = destination + u'/' + name;
            copyEntry(kWelcomeResource + u'/' + name, copy);
            const QUrl text = QUrl::fromLocalFile(copy + QStringLiteral("/text.markdown"));
            // Not every Linux file system keeps a birth time: the copy's modification time then
            // stands in, so the order still holds.
            std::optional<QDateTime> created = fileCreationDate(text);
            if (!created && QFileInfo::exists(text.toLocalFile()))
                created = QFileInfo(text.toLocalFile()).lastModified();
            if (created) {
                try {
                    setFileCreationDate(text, created->addSecs(k));
                } catch (const std::exception &) {
                }
            }
            ++k;
        }
    }

    auto project = std::make_shared<Project>(QUrl::fromLocalFile(destination + u'/'), QStringLiteral("Welcome"));
    insertProject(project);
    // The first list shows this folder until the sidebar's selection changes.
    welcomeProject = project;
    welcomeNote = nullptr;
    const QList<std::shared_ptr<Note>> notes = project->loadNotes(false);
    for (const auto &note : notes)
        note->load(true);
    for (const auto &note : notes) {
        if (note->fileName() == QLatin1String("1. Introduction")) {
            welcomeNote = note;
            break;
        }
    }
}
