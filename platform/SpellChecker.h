#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <mutex>

class Hunspell;

// Hunspell over one of the system's dictionaries, plus the words the user taught it. Safe to
// call from any thread. Without a dictionary every word passes and nothing is suggested.
class SpellChecker {
public:
    // The dictionary of `localeName` (e.g. "de_DE") in `dictionaryFolder`, else en_US; learned
    // words are read from and appended to `learnedWordsFile`, one per line.
    SpellChecker(const QString &dictionaryFolder, const QString &localeName, const QString &learnedWordsFile);
    ~SpellChecker();
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    // The app's checker: Debian's dictionaries, the locale's language, "dictionary" in the app data folder.
    static SpellChecker &shared();

    bool isAvailable() const { return m_hunspell != nullptr; }
    // "en_US" and the like; empty without a dictionary.
    const QString &dictionaryName() const { return m_dictionaryName; }

    bool isCorrect(QStringView word);
    // Hunspell's suggestions, best first, at most `limit`.
    QStringList suggestions(QStringView word, int limit = 5);
    // Accepted until the app quits.
    void ignore(const QString &word);
    // Accepted from now on, also after a restart.
    void learn(const QString &word);

private:
    std::string encoded(QStringView word) const;
    QString decoded(const std::string &word) const;

    mutable std::mutex m_lock;
    std::unique_ptr<Hunspell> m_hunspell;
    QString m_dictionaryName;
    bool m_utf8 = true;
    QString m_learnedWordsFile;
    QSet<QString> m_ignored;
    // Words already looked up: a page holds the same words many times over.
    QHash<QString, bool> m_known;
};
