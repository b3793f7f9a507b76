/*
 * Empties the shared inbox into the library's default folder. An entry with the extension qrclip
 * becomes a text bundle note with its attachments stored inside, and one with another accepted
 * extension is copied byte for byte into a file. Helpers report failure by throwing
 * FileWriteError, and importSharedClips catches it for each entry, so one bad entry does not hold
 * up the rest. An entry leaves the inbox only after its note has been written.
 */
#include "share/SharedInboxImport.h"

#include "core/AttributedString.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Extensions/PercentEncoding.h"
#include "platform/AtomicFile.h"
#include "platform/DirectoryEntries.h"
#include "platform/Log.h"
#include "share/FileWriteError.h"
#include "share/SharedInbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <string>

namespace {

[[noreturn]] void fail(const std::string &description) {
    throw FileWriteError(FileWriteError::Code::fileWriteUnknown, description);
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("The file \"" + QFileInfo(path).fileName().toStdString() + "\" couldn't be opened.");
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail("The file \"" + QFileInfo(path).fileName().toStdString() + "\" couldn't be read.");
    return data;
}

// A link to a folder takes the QFile::remove branch, so only the link goes. isDir() follows links,
// and removing recursively on its word alone could empty the folder behind one.
void removeEntry(const QString &path) {
    const bool removed = QFileInfo(path).isDir() && !QFileInfo(path).isSymLink() ? QDir(path).removeRecursively()
                                                                                  : QFile::remove(path);
    if (!removed)
        fail("The shared clip couldn't be removed from the inbox.");
}

// "+12", "-3", "7" as numbers; anything else, and numbers beyond 64 bits, count as 0.
qint64 subfolderNumber(const QString &name) {
    std::string text = name.toStdString();
    // std::from_chars accepts a minus but no plus, so the plus is cut off first. "+-3" would then
    // read as -3; the inner check makes it 0.
    if (!text.empty() && text.front() == '+') {
        text.erase(0, 1);
        if (!text.empty() && text.front() == '-')
            return 0;
    }
    if (text.empty() || text.front() == '+')
        return 0;
    qint64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit without an error: "12a" yields 12 with end before
    // the "a". Comparing end with the text's end turns that into 0, and overflow arrives through
    // error.
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}

QString encodedForLink(const QString &text) {
    std::optional<QString> encoded = addingPercentEncoding(text, PercentEncodingSet::urlPathAllowed);
    if (!encoded)
        return text;
    // A ")" in the address would end the Markdown link early: "plan(1).png" becomes
    // "plan%281%29.png". Text that cannot be encoded is returned as it came, parentheses included.
    return encoded->replace(u'(', QStringLiteral("%28")).replace(u')', QStringLiteral("%29"));
}

// Tries "Title", "Title 2", "Title 3" and so on until a name is free or its file holds the same
// bytes. If an earlier run wrote the note but could not remove the entry, the next run finds the
// equal file and only has the removal left to do.
void importText(const QString &entry, const QString &title, const QString &extension, const Project &folder) {
    const QByteArray bytes = readAll(entry);
    const QString base = folder.url.toLocalFile();
    const QString root = base.endsWith(u'/') ? base : base + u'/';
    for (int number = 1;; ++number) {
        const QString name = number == 1 ? title : title + u' ' + QString::number(number);
        const QString target = root + name + u'.' + extension;
        QFileInfo info(target);
        // exists() follows links and is false for a dangling one, so isSymLink() is needed to
        // count that name as taken.
        if (!info.exists() && !info.isSymLink()) {
            AtomicFile::write(target, bytes);
            break;
        }
        QFile existing(target);
        if (info.isFile() && existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
            break; // imported before
    }
    removeEntry(entry);
}

// A clip is a folder of numbered subfolders holding the attachment files. Each file is stored in
// the note's bundle first, and the text linking to them is saved last.
void importClip(const QString &entry, const QString &title, const std::shared_ptr<Project> &folder) {
    auto note = std::make_shared<Note>(title, folder, NoteType::Markdown, NoteContainer::textBundleV2);
    try {
        struct Subfolder {
            QString name;
            qint64 number;
        };
        QList<Subfolder> subfolders;
        for (const QString &name : directoryEntries(entry))
            subfolders.append({name, subfolderNumber(name)});
        // By number, "2" comes before "10", which sorting by name would reverse. Names that count
        // as 0 tie, and the stable sort keeps them in listed order.
        std::stable_sort(subfolders.begin(), subfolders.end(),
                         [](const Subfolder &a, const Subfolder &b) { return a.number < b.number; });

        QStringList lines;
        for (const Subfolder &subfolder : subfolders) {
            const QString path = entry + u'/' + subfolder.name;
            for (const QString &file : directoryEntries(path)) {
                // Names come from outside the library: only a plain base name reaches the bundle.
                const QString plain = SharedInbox::plainBaseName(file);
                if (plain.isEmpty())
                    throw FileWriteError(FileWriteError::Code::fileWriteInvalidFileName,
                                         "The file name \"" + file.toStdString() + "\" is invalid.");
                const auto stored = note->save(readAll(path + u'/' + file), plain);
                if (!stored)
                    fail("The attachment \"" + plain.toStdString() + "\" couldn't be stored.");
                // The link must use the path that save() returned; the plain name serves only as
                // its label.
                const QString &relative = stored->first;
                lines.append(QStringLiteral("![") + encodedForLink(plain) + QStringLiteral("](") +
                             encodedForLink(relative) + u')');
            }
        }
        // For the title "Trip" and two files the text is the title, a blank line, the first link,
        // a blank line, the second link and a newline.
        note->setContent(AttributedString(title + QStringLiteral("\n\n") + lines.join(QStringLiteral("\n\n")) + u'\n'));
        if (!note->saveSimple())
            fail("The file couldn't be saved.");
        // Inside the try block, so a failed removal also discards the new note. There is no check
        // for an earlier import here, and a later run would add a second note.
        removeEntry(entry);
    } catch (...) {
        QDir(note->url().toLocalFile()).removeRecursively();
        throw;
    }
}

} // namespace

void SharedInboxImport::importSharedClips() {
    const std::shared_ptr<Project> folder = Storage::shared().getDefault();
    if (!folder || folder->isEncrypted)
        return;
    QString inbox;
    QStringList entries;
    try {
        inbox = SharedInbox::directory().toLocalFile();
        entries = directoryEntries(inbox);
    } catch (const std::exception &) {
        return;
    }
    for (const QString &name : entries) {
        if (name.startsWith(u'.'))
            continue;
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString extension = dot >= 0 ? name.mid(dot + 1) : QString();
        if (dot < 0 || !SharedInbox::fileExtensions().contains(extension))
            continue;
        // No separator is added, so the inbox path has to end in a slash.
        const QString entry = inbox + name;
        const QString title = SharedInbox::noteTitle(QUrl::fromLocalFile(entry));
        try {
            if (extension == QStringLiteral("qrclip"))
                importClip(entry, title, folder);
            else
                importText(entry, title, extension, *folder);
        } catch (const std::exception &error) {
            Log::system(QStringLiteral("Could not import shared page: ") + QString::fromUtf8(error.what()));
        }
    }
}
