/*
 * Exercises a list of visited notes with a current position, along which back and forward move.
 * Entries are URLs, and a lookup passed to each step turns one into a note; a null answer stands
 * for a note that has gone. Going back also records the note it lands on at the end of the list,
 * while going forward records nothing. The list holds at most 100 entries, so recording can drop
 * the oldest and shift the rest below the position, which the position has to follow.
 */
#include "core/Business/NavigationHistory.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

QUrl urlOf(int number) {
    return QUrl::fromLocalFile(QStringLiteral("/notes/%1.md").arg(number));
}

// Notes 0 to 199 exist unless named in `gone`.
NavigationHistory::Lookup library(QList<int> gone = {}) {
    // The returned function holds its own reference to the table, so the notes live as long as the
    // lookup does. For an unknown URL it gives a null pointer.
    auto notes = std::make_shared<QHash<QUrl, std::shared_ptr<Note>>>();
    const auto folder = std::make_shared<Project>(QUrl::fromLocalFile(QStringLiteral("/notes")));
    for (int number = 0; number < 200; ++number) {
        if (!gone.contains(number))
            notes->insert(urlOf(number), std::make_shared<Note>(urlOf(number), folder));
    }
    return [notes](const QUrl &url) { return notes->value(url); };
}

// The upper bound is left out: opened(0, 3) records notes 0, 1 and 2 and leaves the position on
// the last, index 2.
NavigationHistory opened(int from, int to) {
    NavigationHistory history;
    for (int number = from; number < to; ++number)
        history.saveNavigationHistory(urlOf(number));
    return history;
}

// Takes ".md" off the file name, so "49.md" reads as 49.
int numberAt(const NavigationHistory &history, qsizetype index) {
    return history.history.at(index).fileName().chopped(3).toInt();
}

} // namespace

TEST(NavigationHistory, RecordingKeepsAtMostAHundredAndEndsOnTheLastEntry) {
    // The position is forced to positionBefore ahead of the save, and first is the number expected
    // in the oldest entry afterwards.
    struct Case {
        const char *name;
        int opened;
        qsizetype positionBefore;
        int openNext;
        qsizetype size;
        int first;
    };
    // In a full list the entries are 0 to 99. Saving 100 drops 0, so the oldest is 1, the size
    // stays 100 and the position is 99. Saving the last note again adds nothing but still moves
    // the position to the end.
    const Case cases[] = {
        {"the last note again adds nothing", 3, 0, 2, 3, 0},
        {"a new note is appended", 3, 0, 7, 4, 0},
        {"the 101st drops the oldest", 100, 99, 100, 100, 1},
        // The position had been moved back: it still ends on the new note, not one past it.
        {"full, with the position moved back", 100, 40, 100, 100, 1},
    };
    for (const Case &c : cases) {
        NavigationHistory history = opened(0, c.opened);
        history.historyPosition = c.positionBefore;
        history.saveNavigationHistory(urlOf(c.openNext));
        EXPECT_EQ(history.history.size(), c.size) << c.name;
        EXPECT_EQ(numberAt(history, 0), c.first) << c.name;
        EXPECT_EQ(history.historyPosition, history.history.size() - 1) << c.name;
        EXPECT_EQ(history.history.last(), urlOf(c.openNext)) << c.name;
    }
}

TEST(NavigationHistory, BackRecordsItsNoteForwardDoesNotAndNeitherPassesTheEnds) {
    const auto find = library();
    NavigationHistory history = opened(0, 3);

    EXPECT_EQ(history.forward(find), nullptr);
    EXPECT_EQ(history.historyPosition, 2);

    const auto one = history.back(find);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->url(), urlOf(1));
    // Note 1 is appended, yet the position stays at index 1. Were it to follow the new entry to
    // the end, the next step back would not reach note 0.
    EXPECT_EQ(history.history, (QList<QUrl>{urlOf(0), urlOf(1), urlOf(2), urlOf(1)}));
    EXPECT_EQ(history.historyPosition, 1);

    const auto zero = history.back(find);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->url(), urlOf(0));
    EXPECT_EQ(history.historyPosition, 0);
    // At the oldest entry there is nowhere to go: no note is returned and the position does not go
    // below 0.
    EXPECT_EQ(history.back(find), nullptr);
    EXPECT_EQ(history.historyPosition, 0);

    const qsizetype size = history.history.size();
    const auto forward = history.forward(find);
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(forward->url(), urlOf(1));
    EXPECT_EQ(history.history.size(), size);
    EXPECT_EQ(history.historyPosition, 1);

    NavigationHistory empty;
    EXPECT_EQ(empty.back(find), nullptr);
    EXPECT_EQ(empty.forward(find), nullptr);
    EXPECT_EQ(empty.historyPosition, 0);
}

TEST(NavigationHistory, NotesThatHaveGoneOnlyMoveThePosition) {
    // Starting at 2, back meets the missing 1 and stops there with null. Forward then finds 2, and
    // the next step meets the missing 3. The size stays 5, although a step back to an existing
    // note would have added an entry.
    const auto find = library({1, 3});
    NavigationHistory history = opened(0, 5);
    history.historyPosition = 2;

    EXPECT_EQ(history.back(find), nullptr);
    EXPECT_EQ(history.historyPosition, 1);
    EXPECT_NE(history.forward(find), nullptr);
    EXPECT_EQ(history.forward(find), nullptr);
    EXPECT_EQ(history.historyPosition, 3);
    EXPECT_EQ(history.history.size(), 5);
}

TEST(NavigationHistory, BackInAFullHistoryLandsOnTheEntryItMeant) {
    const auto find = library();
    NavigationHistory history = opened(0, 100);
    history.historyPosition = 50;

    // Recording note 49 drops note 0: the entry meant is now one lower.
    const auto note = history.back(find);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->url(), urlOf(49));
    EXPECT_EQ(history.history.size(), 100);
    // Before the step, index and note number are equal. Dropping note 0 puts note 49 at index 48
    // and note 50 at 49, so a position left at 49 would be on the wrong note.
    EXPECT_EQ(numberAt(history, history.historyPosition), 49);
    EXPECT_EQ(numberAt(history, history.historyPosition + 1), 50);

    // Back from the second entry to the oldest one, which recording drops.
    history.historyPosition = 1;
    const auto oldest = history.back(find);
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(oldest->url(), urlOf(1));
    EXPECT_EQ(history.historyPosition, 0);
    EXPECT_EQ(history.history.last(), urlOf(1));
    EXPECT_EQ(history.back(find), nullptr);
}
