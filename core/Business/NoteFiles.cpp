// Containers, the TextBundle format and where a note's files are.
#include "core/Business/Note.h"

#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Business/TextBundleInfo.h"
#include "core/DecodingError.h"
#include "core/Extensions/ExistsAt.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Looked up directly inside the bundle by both parseURL() and loadTextBundle().
const QString infoFileName = QStringLiteral("info.json");

// Throws DecodingError when the file cannot be read or decoded.
TextBundleInfo readInfo(const QUrl &infoUrl) {
    QFile file(infoUrl.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        throw DecodingError(QStringLiteral("The file \"%1\" could not be read: %2.")
                                .arg(infoUrl.toLocalFile(), file.errorString()));
    return TextBundleInfo::decode(file.readAll());
}

// A JSON string literal: quotes, backslashes and control characters escaped, nothing else.
QString jsonString(const QString &text) {
    QString result = QStringLiteral("\"");
    // Goes by UTF-16 unit; both halves of a surrogate pair lie above 0x20 and pass through
    // unchanged, so the pair stays whole.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"': result += QStringLiteral("\\\""); break;
        case u'\\': result += QStringLiteral("\\\\"); break;
        case u'\b': result += QStringLiteral("\\b"); break;
        case u'\f': result += QStringLiteral("\\f"); break;
        case u'\n': result += QStringLiteral("\\n"); break;
        case u'\r': result += QStringLiteral("\\r"); break;
        case u'\t': result += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                result += c;
        }
    }
    return result + u'"';
}

// Whole seconds since 1970, cut toward zero.
QString unixSeconds(const QDateTime &date) {
    // Integer division drops the fraction: 1999 ms gives 1, and -1500 ms gives -1.
    return QString::number(date.toMSecsSinceEpoch() / 1000);
}

// Absent for a count of seconds no QDateTime can hold.
std::optional<QDateTime> dateFromUnixSeconds(std::int64_t seconds) {
    // QDateTime counts milliseconds in 64 bits. This many seconds is 9e15 ms, so the conversion
    // below cannot overflow.
    constexpr std::int64_t limit = 9'000'000'000'000LL;
    if (seconds > limit || seconds < -limit)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

QString withoutColonsAndSlashes(QString text) {
    text.remove(u':');
    text.remove(u'/');
    return text;
}

} // namespace

void Note::parseURL(bool loadProject) {
    const QUrl url = this->url();
    if (!url.path().isEmpty()) {
        // The name once; extension and base name follow from it by the rules of UrlPaths.
        const QString name = lastPathComponent(url);
        // A dot in first place starts a hidden name, not an extension: ".plan" keeps its whole
        // name and has no extension, while "Plan.v2.md" splits into "Plan.v2" and "md".
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString baseName = withoutColonsAndSlashes(dot > 0 ? name.left(dot) : name);
        NoteContainer container = noteContainerWithExt(dot > 0 ? name.mid(dot + 1) : QString());
        // Read before the fields change: the disk is not touched under the data lock.
        std::optional<TextBundleInfo> info;
        // The extension alone does not settle the version. The container falls back to textBundle
        // and becomes textBundleV2 again only if info.json can be read and says version 2.
        if (container == NoteContainer::textBundleV2) {
            container = NoteContainer::textBundle;
            const QUrl infoUrl = appendingPathComponent(url, infoFileName);
            if (isDownloaded(url) && isDownloaded(infoUrl)) {
                try {
                    info = readInfo(infoUrl);
                } catch (const DecodingError &error) {
                    // Not fatal: the note is still parsed, as a plain textBundle without stored
                    // dates.
                    Log::line(QStringLiteral("TB loading error ") + error.localizedDescription());
                }
            }
            if (info && info->version == 2)
                container = NoteContainer::textBundleV2;
            else
                info.reset();
        }
        const bool storeDates = UserDefaultsManagement::useTextBundleMetaToStoreDates();
        const bool titleFromName = !project()->settings.isFirstLineAsTitle();
        bool renamed = false;
        bool reordered = false;
        bool known = false;
        {
            const std::lock_guard lock(m_dataLock);
            // Has to be read before m_name is assigned below, or a note being made would look like
            // a renamed one.
            known = !m_name.isEmpty();
            // Assigns a field and remembers whether any value really changed, so that parsing the
            // same address again does not trigger a reordering.
            const auto set = [&reordered](auto &field, const auto &value) {
                reordered = reordered || field != value;
                field = value;
            };
            // An unlocked note keeps the container of its open copy; its pack may move meanwhile.
            if (!decryptedTemporarySrcLocked())
                set(m_container, container);
            m_type = NoteType::Markdown;
            // Notes being made have no name yet; a known note that changes its name tells the
            // registry and the search.
            if (name != m_name) {
                renamed = known;
                m_name = name;
            }
            if (info) {
                // Without a flat extension this writes only where m_seldom already exists, which
                // clears a value left from earlier.
                if (info->flatExtension || m_seldom)
                    seldomLocked().originalExtension = info->flatExtension;
                if (storeDates) {
                    // A date that is missing or out of range leaves the field as it was.
                    if (const auto created = info->created ? dateFromUnixSeconds(*info->created) : std::nullopt)
                        set(m_creationDate, std::optional<QDateTime>(*created));
                    if (const auto modified = info->modified ? dateFromUnixSeconds(*info->modified) : std::nullopt)
                        set(m_modifiedLocalAt, *modified);
                }
            }
            // As loadTitle() does, without deriving the name again.
            if (titleFromName)
                set(m_title, baseName);
            set(m_fileName, baseName);
        }
        // A rename takes precedence over a mere change of order. For a note that had no name
        // before, neither branch runs.
        if (renamed) {
            bumpNoteKeyEpoch();
            searchFieldsChanged();
        } else if (reordered && known) {
            // What the list's order reads changed with the address.
            orderFieldsChanged();
        }
    }
    // Comes after the locked block because loadProject() takes the data lock itself. It also runs
    // when the address has no path.
    if (loadProject)
        this->loadProject();
}

// Where the first line serves as title, the present title is left alone.
void Note::loadTitle() {
    if (!project()->settings.isFirstLineAsTitle())
        setTitle(withoutColonsAndSlashes(lastPathComponentWithoutExtension(url())));
}

// Always writes version 2, the number parseURL() needs to see to keep a bundle as textBundleV2.
QString Note::getTextBundleJsonInfo() const {
    const std::optional<QString> flatExtension = originalExtension();
    QStringList lines = {
        QStringLiteral("    \"transient\" : true"),
        QStringLiteral("    \"type\" : \"net.daringfireball.markdown\""),
        QStringLiteral("    \"creatorIdentifier\" : \"co.dorvek.quirnel\""),
        QStringLiteral("    \"version\" : 2"),
    };
    if (flatExtension)
        lines.append(QStringLiteral("    \"flatExtension\" : ") + jsonString(*flatExtension));
    if (UserDefaultsManagement::useTextBundleMetaToStoreDates()) {
        lines.append(QStringLiteral("    \"created\" : ") +
                     unixSeconds(creationDate().value_or(QDateTime::currentDateTime())));
        lines.append(QStringLiteral("    \"modified\" : ") + unixSeconds(modifiedLocalAt()));
    }
    // Joining puts commas only between entries, so the JSON stays valid whichever optional lines
    // were added.
    return QStringLiteral("{\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n}");
}

// Version 1 gives textBundle, any other number textBundleV2. If reading throws, type and container
// keep their values, since both are set afterwards.
bool Note::loadTextBundle() {
    try {
        const TextBundleInfo info = readInfo(appendingPathComponent(getURL(), infoFileName));
        setType(NoteType::Markdown);
        setContainer(info.version == 1 ? NoteContainer::textBundle : NoteContainer::textBundleV2);
        return true;
    } catch (const DecodingError &error) {
        Log::line(QStringLiteral("Can not load TextBundle: ") + error.localizedDescription());
        return false;
    }
}

// A bundle's text file may have another extension than the one now set: with "md" set, text.md is
// tried first, then any entry such as text.markdown. The listing is unsorted, so among several the
// first one listed wins.
std::optional<QUrl> Note::getContentFileURL() const {
    const QUrl location = getURL();
    if (!isTextBundle()) {
        if (QFileInfo::exists(location.toLocalFile()))
            return location;
        return std::nullopt;
    }
    const QUrl preferred = appendingPathComponent(location, QStringLiteral("text.") + getExtensionForContainer());
    if (QFileInfo::exists(preferred.toLocalFile()))
        return preferred;
    const QDir bundle(location.toLocalFile());
    const QStringList entries =
        bundle.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &entry : entries) {
        if (entry.startsWith(QLatin1String("text.")))
            return appendingPathComponent(location, entry);
    }
    return std::nullopt;
}

bool Note::isDownloaded(const QUrl &url) {
    return existsAt(url);
}

bool Note::isTextBundle() const {
    const NoteContainer current = container();
    return current == NoteContainer::textBundle || current == NoteContainer::textBundleV2;
}

// Holds for a plain note too, as long as its file exists.
bool Note::isFullLoadedTextBundle() const {
    return getContentFileURL().has_value();
}

QString Note::getExtensionForContainer() const {
    return UserDefaultsManagement::noteExtension();
}

bool Note::isUnlocked() const {
    return decryptedTemporarySrc().has_value();
}

// An unlocked note has the container of its open copy, so the container alone would not show that
// it is encrypted. Both are read under one lock to match each other.
bool Note::isEncrypted() const {
    const std::lock_guard lock(m_dataLock);
    return m_container == NoteContainer::encryptedTextPack || decryptedTemporarySrcLocked();
}

bool Note::isEncryptedAndLocked() const {
    const std::lock_guard lock(m_dataLock);
    return m_container == NoteContainer::encryptedTextPack && !decryptedTemporarySrcLocked();
}

// While a note is unlocked this is its decrypted copy, so content and info.json are read from
// there and not from the pack.
QUrl Note::getURL() const {
    const std::lock_guard lock(m_dataLock);
    return decryptedTemporarySrcLocked().value_or(m_url);
}

void Note::loadProject() {
    // Looked up without the data lock: the registry takes its own.
    auto found = Storage::shared().getProjectByNote(url());
    // An address no project claims leaves the note with its present project.
    if (!found)
        return;
    bool moved = false;
    {
        const std::lock_guard lock(m_dataLock);
        // Compared by address, and before found is moved from: another Project object for the same
        // folder is taken over without a new key epoch.
        moved = !m_project || m_project->url != found->url;
        m_project = std::move(found);
    }
    if (moved)
        bumpNoteKeyEpoch();
    searchFieldsChanged();
}

// move() and removeFile() call this with writeLock() already held, so that lock must allow the
// same thread to take it again. The address is set first because parseURL() derives everything
// from it.
void Note::overwrite(const QUrl &url) {
    const std::lock_guard lock(writeLock());
    setUrl(url);
    parseURL(true);
}

QString Note::getRelatedPath() const {
    return project()->getNestedPath() + u'/' + name();
}

// Follows the project, not the path, so after a move it changes only once loadProject() has run.
// removeFile() uses it to choose between deleting for good and moving to the trash.
bool Note::isTrash() const {
    return project()->isTrash;
}
