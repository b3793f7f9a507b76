/*
 * Checks SpellChecker against the installed American English hunspell dictionary, and once against
 * an empty folder. Each checker is built from a dictionary folder, a locale and a file for learned
 * words. That file lies in the fixture's temporary folder, which is new for each test, so words
 * learned in one test do not reach another.
 */
#include "platform/SpellChecker.h"
#include "tests/support/StandardOutputCapture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString systemDictionaries = QStringLiteral("/usr/share/hunspell");

class SpellCheckerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running.
        if (!QFileInfo::exists(systemDictionaries + QStringLiteral("/en_US.dic")))
            GTEST_SKIP() << "hunspell-en-us is not installed (scripts/install-deps installs it)";
    }
    // The data folder does not exist at first, so learning a word has to create it.
    QString learnedFile() const { return m_folder.filePath(QStringLiteral("data/dictionary")); }
    QTemporaryDir m_folder;
};

TEST_F(SpellCheckerTest, AnUnknownLocaleFallsBackToAmericanEnglish) {
    SpellChecker checker(systemDictionaries, QStringLiteral("xx_YY"), learnedFile());
    ASSERT_TRUE(checker.isAvailable());
    EXPECT_EQ(checker.dictionaryName(), QStringLiteral("en_US"));
    EXPECT_TRUE(checker.isCorrect(u"the"));
    EXPECT_TRUE(checker.isCorrect(u"don't"));
    EXPECT_FALSE(checker.isCorrect(u"teh"));
    EXPECT_FALSE(checker.isCorrect(u"teh")) << "a cached answer stays the same";
    const QStringList guesses = checker.suggestions(u"teh");
    ASSERT_FALSE(guesses.isEmpty());
    EXPECT_EQ(guesses.constFirst(), QStringLiteral("the"));
    EXPECT_LE(checker.suggestions(u"xqzt").size(), 5);
}

TEST_F(SpellCheckerTest, LearnedWordsOutliveTheCheckerIgnoredOnesDoNot) {
    {
        SpellChecker checker(systemDictionaries, QStringLiteral("en_US"), learnedFile());
        // Asked before learning, so a cached "wrong" answer that outlived learn() would show up
        // below.
        EXPECT_FALSE(checker.isCorrect(u"Quirnelish"));
        checker.learn(QStringLiteral("Quirnelish"));
        checker.ignore(QStringLiteral("blorptastic"));
        EXPECT_TRUE(checker.isCorrect(u"Quirnelish"));
        EXPECT_TRUE(checker.isCorrect(u"blorptastic"));
    }
    QFile file(learnedFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One word per line, and the ignored word is not among them.
    EXPECT_EQ(file.readAll(), QByteArray("Quirnelish\n"));

    SpellChecker restarted(systemDictionaries, QStringLiteral("en_US"), learnedFile());
    EXPECT_TRUE(restarted.isCorrect(u"Quirnelish"));
    EXPECT_FALSE(restarted.isCorrect(u"blorptastic"));
}

TEST_F(SpellCheckerTest, WithoutADictionaryEveryWordPassesAndOneLineSaysWhy) {
    const QTemporaryDir empty;
    StandardOutputCapture output;
    SpellChecker checker(empty.path(), QStringLiteral("de_DE"), learnedFile());
    // Read right after construction, so the single line must come from the constructor and not
    // from the calls below.
    const QString log = output.text();
    EXPECT_FALSE(checker.isAvailable());
    EXPECT_TRUE(checker.isCorrect(u"teh"));
    EXPECT_TRUE(checker.suggestions(u"teh").isEmpty());
    checker.learn(QStringLiteral("word"));
    // Without a dictionary, learn() leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(learnedFile()));
    EXPECT_EQ(log.count(u'\n'), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Spelling is off"))) << log.toStdString();
}

} // namespace
