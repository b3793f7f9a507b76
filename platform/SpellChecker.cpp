/*
 * Checks words and offers corrections through Hunspell, with words the user ignored or taught on
 * top. The constructor settles the dictionary and its encoding and loads the learned words; if
 * that fails, m_hunspell stays null and the checker lets words pass. Lookups are answered from a
 * cache first, so ignore() and learn() must drop the word's cached verdict. One lock covers the
 * Hunspell object, the cache and the ignored words.
 */
#include "platform/SpellChecker.h"

#include "platform/Log.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <hunspell/hunspell.hxx>

#include <algorithm>

namespace {

constexpr auto fallbackDictionary = "en_US";
// Bounds the memory of the lookup cache on huge notes full of distinct words.
constexpr qsizetype knownWordsLimit = 200000;

// Hunspell needs both files, the .aff with the affix rules and the .dic with the words; a lone one
// does not count as a dictionary.
bool hasDictionary(const QString &folder, const QString &name) {
    return !name.isEmpty() && QFileInfo::exists(folder + u'/' + name + QStringLiteral(".aff")) &&
           QFileInfo::exists(folder + u'/' + name + QStringLiteral(".dic"));
}

} // namespace

SpellChecker::SpellChecker(const QString &dictionaryFolder, const QString &localeName, const QString &learnedWordsFile)
    : m_learnedWordsFile(learnedWordsFile) {
    QString name = localeName;
    // With "de_DE" and just one of its two files present, the name becomes "en_US" and the next
    // test decides whether that one exists.
    if (!hasDictionary(dictionaryFolder, name))
        name = QString::fromLatin1(fallbackDictionary);
    if (!hasDictionary(dictionaryFolder, name)) {
        Log::line(QStringLiteral("Spelling is off: no Hunspell dictionary for %1 or %2 in %3")
                      .arg(localeName, QString::fromLatin1(fallbackDictionary), dictionaryFolder));
        return;
    }
    const QByteArray aff = QFile::encodeName(dictionaryFolder + u'/' + name + QStringLiteral(".aff"));
    const QByteArray dic = QFile::encodeName(dictionaryFolder + u'/' + name + QStringLiteral(".dic"));
    // Kept in a local until its encoding is accepted, so that a refused dictionary leaves
    // m_hunspell null and isAvailable() false.
    auto hunspell = std::make_unique<Hunspell>(aff.constData(), dic.constData());
    const QByteArray encoding = QByteArray(hunspell->get_dic_encoding()).toUpper();
    // Debian's dictionaries are UTF-8 or Latin-1; any other one could not be talked to rightly.
    if (encoding != "UTF-8" && encoding != "ISO8859-1" && encoding != "ISO-8859-1") {
        Log::line(QStringLiteral("Spelling is off: the dictionary %1 is in %2").arg(name, QString::fromLatin1(encoding)));
        return;
    }
    // Must be set before the learned words are added below, since encoded() depends on it.
    m_utf8 = encoding == "UTF-8";
    m_hunspell = std::move(hunspell);
    m_dictionaryName = name;

    QFile learned(m_learnedWordsFile);
    // A file that cannot be opened, as before the first learned word, simply means there is
    // nothing to add.
    if (learned.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The file is UTF-8 whatever the dictionary uses. "one\ntwo\n" splits into "one", "two"
        // and an empty piece, which is skipped.
        for (const QByteArray &line : learned.readAll().split('\n')) {
            const QString word = QString::fromUtf8(line).trimmed();
            if (!word.isEmpty())
                m_hunspell->add(encoded(word));
        }
    }
}

SpellChecker::~SpellChecker() = default;

SpellChecker &SpellChecker::shared() {
    // Built on the first call, and the language cannot change afterwards. C++ guarantees that
    // concurrent first calls build it once.
    static SpellChecker checker(QStringLiteral("/usr/share/hunspell"), QLocale().name(),
                                StandardFolders::applicationSupport() + QStringLiteral("/dictionary"));
    return checker;
}

// Hunspell compares bytes in the dictionary's own encoding: "é" is two bytes in UTF-8 and one in
// Latin-1.
std::string SpellChecker::encoded(QStringView word) const {
    return m_utf8 ? word.toUtf8().toStdString() : word.toLatin1().toStdString();
}

QString SpellChecker::decoded(const std::string &word) const {
    return m_utf8 ? QString::fromStdString(word) : QString::fromLatin1(word.data(), qsizetype(word.size()));
}

bool SpellChecker::isCorrect(QStringView word) {
    const std::lock_guard lock(m_lock);
    if (!m_hunspell || word.isEmpty())
        return true;
    const QString key = word.toString();
    if (const auto known = m_known.constFind(key); known != m_known.cend())
        return known.value();
    // A word the dictionary's code page cannot hold is no word of its language.
    const bool unencodable =
        !m_utf8 && std::any_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() > 0xFF; });
    const bool correct = m_ignored.contains(key) || unencodable || m_hunspell->spell(encoded(word));
    // At 200000 entries the whole cache is emptied and the new word becomes its single entry. This
    // costs repeated lookups but never changes a verdict.
    if (m_known.size() >= knownWordsLimit)
        m_known.clear();
    m_known.insert(key, correct);
    return correct;
}

QStringList SpellChecker::suggestions(QStringView word, int limit) {
    const std::lock_guard lock(m_lock);
    QStringList found;
    if (!m_hunspell || word.isEmpty())
        return found;
    for (const std::string &suggestion : m_hunspell->suggest(encoded(word))) {
        // The limit is tested before appending, so a limit of 0 gives an empty list.
        if (found.size() >= limit)
            break;
        found.append(decoded(suggestion));
    }
    return found;
}

void SpellChecker::ignore(const QString &word) {
    const std::lock_guard lock(m_lock);
    m_ignored.insert(word);
    // The cached verdict may be false, and isCorrect() reads the cache before it looks at
    // m_ignored.
    m_known.remove(word);
}

void SpellChecker::learn(const QString &word) {
    const std::lock_guard lock(m_lock);
    // A line break would turn one word into two lines when the file is next read.
    if (!m_hunspell || word.trimmed().isEmpty() || word.contains(u'\n'))
        return;
    // Added in memory before the file is written, so the word is accepted for this run even if it
    // cannot be kept.
    m_hunspell->add(encoded(word));
    m_known.remove(word);
    // Opening a file for writing does not create its folder, which may not exist yet.
    QDir().mkpath(QFileInfo(m_learnedWordsFile).absolutePath());
    QFile learned(m_learnedWordsFile);
    if (!learned.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text) ||
        learned.write(word.toUtf8() + '\n') < 0)
        Log::line(QStringLiteral("Could not keep the learned word in %1: %2").arg(m_learnedWordsFile, learned.errorString()));
}
