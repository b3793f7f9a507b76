// Containers, the TextBundle format and where a note's files are.
#include "core/Business/Note.h"

#include "core/Business/Project.h"
#include "core/Business/Storage.h"
#include "core/Business/TextBundleInfo.h"
#include "core/DecodingError.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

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
    return QString::number(date.toMSecsSinceEpoch() / 1000);
}

// Absent for a count of seconds no QDateTime can hold.
std::optional<QDateTime> dateFromUnixSeconds(std::int64_t seconds) {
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
    if (!m_url.path().isEmpty()) {
        // The name once; extension and base name follow from it by the rules of UrlPaths.
        const QString name = lastPathComponent(m_url);
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString baseName = withoutColonsAndSlashes(dot > 0 ? name.left(dot) : name);
        m_container = noteContainerWithExt(dot > 0 ? name.mid(dot + 1) : QString());
        // Notes being made have no name yet; a known note that changes its name tells the
        // registry and the search.
        if (name != m_name) {
            const bool renamed = !m_name.isEmpty();
            m_name = name;
            if (renamed) {
                bumpNoteKeyEpoch();
                searchFieldsChanged();
            }
        }
        if (m_container == NoteContainer::textBundleV2) {
            m_type = NoteType::Markdown;
            m_container = NoteContainer::textBundle;
            const QUrl infoUrl = appendingPathComponent(m_url, infoFileName);
            if (isDownloaded(m_url) && isDownloaded(infoUrl)) {
                try {
                    const TextBundleInfo info = readInfo(infoUrl);
                    if (info.version == 2) {
                        m_type = NoteType::Markdown;
                        m_container = NoteContainer::textBundleV2;
                        m_originalExtension = info.flatExtension;
                        if (UserDefaultsManagement::useTextBundleMetaToStoreDates()) {
                            if (const auto created = info.created ? dateFromUnixSeconds(*info.created) : std::nullopt)
                                m_creationDate = *created;
                            if (const auto modified = info.modified ? dateFromUnixSeconds(*info.modified) : std::nullopt)
                                m_modifiedLocalAt = *modified;
                        }
                    }
                } catch (const DecodingError &error) {
                    Log::line(QStringLiteral("TB loading error ") + error.localizedDescription());
                }
            }
        }
        if (m_container == NoteContainer::none)
            m_type = NoteType::Markdown;
        // As loadTitle() does, without deriving the name again.
        if (!m_project->settings.isFirstLineAsTitle())
            m_title = baseName;
        m_fileName = baseName;
    }
    if (loadProject)
        this->loadProject();
}

void Note::loadTitle() {
    if (!m_project->settings.isFirstLineAsTitle())
        m_title = withoutColonsAndSlashes(lastPathComponentWithoutExtension(m_url));
}

QString Note::getTextBundleJsonInfo() const {
    QStringList lines = {
        QStringLiteral("    \"transient\" : true"),
        QStringLiteral("    \"type\" : \"net.daringfireball.markdown\""),
        QStringLiteral("    \"creatorIdentifier\" : \"co.dorvek.quirnel\""),
        QStringLiteral("    \"version\" : 2"),
    };
    if (m_originalExtension)
        lines.append(QStringLiteral("    \"flatExtension\" : ") + jsonString(*m_originalExtension));
    if (UserDefaultsManagement::useTextBundleMetaToStoreDates()) {
        lines.append(QStringLiteral("    \"created\" : ") +
                     unixSeconds(m_creationDate.value_or(QDateTime::currentDateTime())));
        lines.append(QStringLiteral("    \"modified\" : ") + unixSeconds(m_modifiedLocalAt));
    }
    return QStringLiteral("{\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n}");
}

bool Note::loadTextBundle() {
    try {
        const TextBundleInfo info = readInfo(appendingPathComponent(getURL(), infoFileName));
        m_type = NoteType::Markdown;
        m_container = info.version == 1 ? NoteContainer::textBundle : NoteContainer::textBundleV2;
        return true;
    } catch (const DecodingError &error) {
        Log::line(QStringLiteral("Can not load TextBundle: ") + error.localizedDescription());
        return false;
    }
}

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
    struct stat status {};
    return ::lstat(QFile::encodeName(url.toLocalFile()).constData(), &status) == 0;
}

bool Note::isTextBundle() const {
    return m_container == NoteContainer::textBundle || m_container == NoteContainer::textBundleV2;
}

bool Note::isFullLoadedTextBundle() const {
    return getContentFileURL().has_value();
}

QString Note::getExtensionForContainer() const {
    return UserDefaultsManagement::noteExtension();
}

bool Note::isUnlocked() const {
    return m_decryptedTemporarySrc.has_value();
}

bool Note::isEncrypted() const {
    return m_container == NoteContainer::encryptedTextPack || isUnlocked();
}

bool Note::isEncryptedAndLocked() const {
    return m_container == NoteContainer::encryptedTextPack && !m_decryptedTemporarySrc;
}

QUrl Note::getURL() const {
    return m_decryptedTemporarySrc.value_or(m_url);
}

void Note::loadProject() {
    if (auto project = Storage::shared().getProjectByNote(m_url)) {
        if (!m_project || m_project->url != project->url)
            bumpNoteKeyEpoch();
        m_project = std::move(project);
        searchFieldsChanged();
    }
}

void Note::overwrite(const QUrl &url) {
    m_url = url;
    bumpNoteKeyEpoch();
    parseURL(true);
}

QString Note::getRelatedPath() const {
    return m_project->getNestedPath() + u'/' + m_name;
}

bool Note::isTrash() const {
    return m_project->isTrash;
}
