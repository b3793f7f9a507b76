/*
 * Checks that regular expression matching returns one list per match, the whole match first and
 * its groups after, and that a pattern which does not compile yields nothing and prints nothing.
 */
#include "core/Extensions/StringMatching.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

TEST(StringMatching, GroupsPerMatchWithEmptyTextForMissingGroups) {
    // The x group never takes part, yet it keeps its place as an empty string, so the digit is
    // found at index 3.
    const auto result = matchingStrings(QStringLiteral("a1\nb c2"), QStringLiteral("([a-z])(x)?(\\d)?"));
    ASSERT_EQ(result.size(), 3);
    EXPECT_EQ(result[0], (QStringList{"a1", "a", "", "1"}));
    EXPECT_EQ(result[1], (QStringList{"b", "b", "", ""}));
    EXPECT_EQ(result[2], (QStringList{"c2", "c", "", "2"}));
}

TEST(StringMatching, DotCrossesLinesAndBadPatternIsSilent) {
    EXPECT_EQ(matchingStrings(QStringLiteral("a\nb"), QStringLiteral("a.b")),
              (QList<QStringList>{{"a\nb"}}));

    // Nothing may reach standard output for a pattern that does not compile.
    std::fflush(stdout);
    char path[] = "/tmp/quirnel-stdout-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    const auto result = matchingStrings(QStringLiteral("abc"), QStringLiteral("(unclosed"));
    // Flushed while the descriptor still points at the file, or buffered text would escape the
    // count.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    const off_t written = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    ::unlink(path);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(written, 0);
}
