/*
 * Sets up a note folder from its URL and answers questions about its labels, its place in the
 * tree, its tags and its files. Questions about the folders above follow the parent link and lock
 * one folder at a time, so a chain simply ends where a folder is gone. Questions about the folders
 * below read the child list under the storage's folder tree lock. The file checks, creation and
 * removal go straight to the disk and leave the tree and the registry as they are.
 */
#include "core/Business/Project.h"

#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <filesystem>
#include <system_error>

namespace {
const QString kSeparator = QStringLiteral(" \u203A ");
}

Project::Project(const QUrl &url, const std::optional<QString> &label, bool isTrash, std::shared_ptr<Project> parent,
                 bool isDefault, bool isBookmark, bool isVirtual)
    : storage(Storage::shared()), url(standardized(url)), isTrash(isTrash), parent(std::move(parent)),
      isDefault(isDefault), isVirtual(isVirtual), isBookmark(isBookmark) {
    settingsKey = getSettingsKey();
    loadLabel(label);
    // The archive is read after the label, so the "Welcome" defaults only last without one.
    if (auto archived = getSettings())
        settings = std::move(*archived);
    // Set after the archive has replaced the settings, so a stored record cannot bring the trash
    // back into the common list.
    if (isTrash)
        settings.showInCommon = false;
    // An origin from the archive wins; the general one only fills the gap, and only for a default
    // folder.
    if (!settings.gitOrigin && isDefault) {
        if (const auto origin = UserDefaultsManagement::gitOrigin())
            settings.setOrigin(*origin);
    }
}

void Project::loadLabel(const std::optional<QString> &newLabel) {
    // Folders have no localized display name here: the given label or the folder's own name.
    label = newLabel.value_or(lastPathComponent(url));
    isEncrypted = getEncryptionStatus();
    // A sort order that is already set blocks all three defaults, so calling this again after the
    // user chose one changes only the label and the encryption flag.
    if (settings.sortBy == SortBy::none && label == QLatin1String("Welcome")) {
        settings.sortBy = SortBy::title;
        settings.sortDirection = SortDirection::asc;
        settings.showInCommon = false;
    }
}

// Each step holds the folder above, so a folder unlinked meanwhile is never read after it is gone.
std::shared_ptr<Project> Project::getParent() {
    std::shared_ptr<Project> folder = shared_from_this();
    // Never null: a folder without a living parent is returned as its own root. The folder must
    // already be held by a shared_ptr, so the constructor cannot call this.
    while (!folder->isDefault && !folder->isBookmark) {
        std::shared_ptr<Project> above = folder->parent.lock();
        if (!above)
            break;
        folder = std::move(above);
    }
    return folder;
}

bool Project::isVisibleInCommon() const {
    if (!settings.showInCommon)
        return false;
    // One hidden folder above hides the whole branch, whatever the folders below it have set.
    for (auto folder = parent.lock(); folder; folder = folder->parent.lock()) {
        if (!folder->settings.showInCommon)
            return false;
    }
    return true;
}

QString Project::getNestedLabel() const {
    QString result = label;
    // Built from the inside out: "C" in "B" in "A" becomes "B › C", then "A › B › C".
    for (auto folder = parent.lock(); folder; folder = folder->parent.lock())
        result = result.isEmpty() ? folder->label : folder->label + kSeparator + result;
    return result;
}

QString Project::getFullLabel() const {
    // The order decides for folders with several flags: a bookmark counts before a default folder,
    // and that before the trash.
    if (isBookmark)
        return QStringLiteral("External") + kSeparator + label;
    if (isDefault)
        return label;
    if (isTrash)
        return QStringLiteral("Trash");
    return QStringLiteral("tessivar") + kSeparator + label;
}

bool Project::isExpandable() const {
    const auto tree = storage.lockFolderTree();
    return !child.isEmpty();
}

QList<std::shared_ptr<Project>> Project::getAllChild() {
    const auto tree = storage.lockFolderTree();
    QList<std::shared_ptr<Project>> result{shared_from_this()};
    for (const auto &folder : child) {
        // A leaf is added directly, which saves a call. The recursive call takes the tree lock
        // while this one still holds it, so that lock has to allow the same thread in again.
        if (folder->child.isEmpty())
            result.append(folder);
        else
            result.append(folder->getAllChild());
    }
    return result;
}

QStringList Project::getAllTags() const {
    QSet<QString> seen;
    QStringList tags;
    for (const auto &note : storage.noteList()) {
        const auto project = note->project();
        // The scan covers the notes of the whole library; equal URLs, not equal pointers, make a
        // note belong here.
        if (!project || project->url != url)
            continue;
        const QStringList noteTags = note->tags();
        for (const QString &tag : noteTags) {
            if (!seen.contains(tag)) {
                seen.insert(tag);
                tags.append(tag);
            }
        }
    }
    return tags;
}

QString Project::getNestedPath() const {
    QString path;
    const Project *folder = this;
    std::shared_ptr<Project> held;
    // A label is added only while there is a folder above, so the root's own stays out: "2024" in
    // "Work" under the root gives "2024", then "Work/2024".
    for (auto above = parent.lock(); above; above = folder->parent.lock()) {
        path = path.isEmpty() ? folder->label : folder->label + u'/' + path;
        // Keeps the folder alive while the raw pointer is used for its label and parent.
        held = std::move(above);
        folder = held.get();
    }
    return path;
}

bool Project::fileExist(const QString &fileName, const QString &ext) const {
    const QUrl candidate = appendingPathComponent(url, fileName + u'.' + ext);
    return QFileInfo::exists(candidate.toLocalFile());
}

bool Project::fileExistCaseInsensitive(const QString &fileName, const QString &ext) const {
    const QUrl candidate = appendingPathComponent(url, fileName + u'.' + ext);
    if (const auto note = storage.getBy(candidate, false))
        return QFileInfo::exists(note->url().toLocalFile());
    return QFileInfo::exists(candidate.toLocalFile());
}

void Project::create() const {
    std::error_code error;
    // Missing folders above are created too, and an existing directory is no error.
    std::filesystem::create_directories(QFile::encodeName(folderPath()).toStdString(), error);
    if (error)
        Log::line(QString::fromStdString(error.message()));
}

void Project::remove() const {
    std::error_code error;
    // Deletes the folder with everything in it, for good; a missing folder is no error, and a
    // failure midway can leave part of it behind.
    std::filesystem::remove_all(QFile::encodeName(folderPath()).toStdString(), error);
    if (error)
        Log::line(QString::fromStdString(error.message()));
}

QString Project::folderPath() const {
    // toLocalFile() is empty for a URL that is not a file URL, so its decoded path is used
    // instead.
    return url.isLocalFile() ? url.toLocalFile() : url.path(QUrl::FullyDecoded);
}

size_t qHash(const Project &project, size_t seed) noexcept {
    // Only the URL may go in, because equality compares nothing else.
    return qHash(project.url, seed);
}
