#include "app/View/SearchCompletion.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <gtest/gtest.h>

using namespace SearchCompletion;

namespace {

const QString apple = QStringLiteral("\U0001F34E");
// "e" and a combining acute accent: one character, two units.
const QString eAcute = QStringLiteral("e\u0301");

std::optional<Shown> shown(const QString &text, qsizetype location, qsizetype length) {
    return Shown{text, TextRange(location, length)};
}

std::string describe(const std::optional<Shown> &value) {
    if (!value)
        return "none";
    return value->text.toStdString() + " [" + std::to_string(value->selection.location) + ", " +
           std::to_string(value->selection.length) + "]";
}

} // namespace

TEST(SearchCompletion, ARestoredCompletionKeepsTheTypedCharactersAndSelectsTheRest) {
    const struct {
        QString typed, lastQuery;
        std::optional<Shown> expected;
    } cases[] = {
        {"sho", "Shopping list", shown("shopping list", 3, 10)},
        // The typed characters stay as typed: case and diacritics only decide what matches.
        {"SHOP", "SHOpping list", shown("SHOPping list", 4, 9)},
        {"cafe", "Caf\u00E9 au lait", shown("cafe au lait", 4, 8)},
        {"zu", "Z\u00FCrich notes", shown("zurich notes", 2, 10)},
        {"zu", "Zu\u0308rich", shown("zurich", 2, 4)}, // the accent of the "u" typed goes with it
        {"1. in", "1. Introduction", shown("1. introduction", 5, 10)},
        {"shx", "Shopping list", std::nullopt},
        {"", "Shopping list", std::nullopt},                   // an empty text never matches
        {"abc", "", std::nullopt},
        {"list", "Shopping list", std::nullopt},               // only from the first character
        // Characters, not units, decide where the selection starts.
        {apple + " A", apple + " Apples", shown(apple + " Apples", 4, 5)},
        {"Caf" + eAcute + " m", "Caf" + eAcute + " menu", shown("Caf" + eAcute + " menu", 7, 3)},
        {"Caf\u00E9 m", "Caf" + eAcute + " menu", shown("Caf\u00E9 menu", 6, 3)},
    };
    for (const auto &c : cases) {
        const auto restoredShown = restored(c.typed, c.lastQuery);
        EXPECT_EQ(restoredShown, c.expected) << c.typed.toStdString() << " over " << c.lastQuery.toStdString()
                                             << ": " << describe(restoredShown);
    }
}

TEST(SearchCompletion, ACompletionKeepsTheTypedCaseAndSelectsWhatTheNameAdds) {
    const struct {
        QString field, filter, title, fileName;
        std::optional<QString> text;
        std::optional<TextRange> selection;
    } cases[] = {
        {"sho", "sho", "Shopping list", "Shopping list", "shopping list", TextRange(3, 10)},
        {"SHO", "SHO", "Shopping list", "Shopping list", "SHOpping list", TextRange(3, 10)},
        // The title does not fit, the file name does.
        {"zeb", "zeb", "Animals", "Zebra facts", "zebra facts", TextRange(3, 8)},
        // The field already shows the name (a restored completion): only the selection moves.
        {"SHOpping list", "SHOp", "Shopping list", "Shopping list", std::nullopt, TextRange(4, 9)},
        {apple + " A", apple + " A", apple + " Apples", "Fruit", apple + " Apples", TextRange(4, 5)},
        {"Caf" + eAcute, "Caf" + eAcute, "Caf" + eAcute + " menu", "menu", "Caf" + eAcute + " menu", TextRange(5, 5)},
        // Case and diacritics only decide what matches: the typed characters stay as typed.
        {"zu", "zu", "Z\u00FCrich notes", "Z\u00FCrich notes", "zurich notes", TextRange(2, 10)},
        {"1. i", "1. i", "1. Introduction", "1. Introduction", "1. introduction", TextRange(4, 11)},
        {"1. introduction", "1. in", "1. Introduction", "1. Introduction", std::nullopt, TextRange(5, 10)},
        // Nothing fits.
        {"xy", "xy", "Animals", "Zebra facts", std::nullopt, std::nullopt},
        // Lower-casing makes each "İ" two units: the name begins with the filter once lower-cased,
        // yet is shorter than it, so there is nothing to add.
        {"i\u0307i", "i\u0307i", "\u0130\u0130", "\u0130\u0130", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto completion = complete(c.field, c.filter, c.title, c.fileName);
        ASSERT_TRUE(completion) << c.filter.toStdString();
        EXPECT_EQ(completion->text, c.text) << c.filter.toStdString();
        ASSERT_EQ(completion->selection.has_value(), c.selection.has_value()) << c.filter.toStdString();
        if (c.selection) {
            EXPECT_EQ(completion->selection->location, c.selection->location) << c.filter.toStdString();
            EXPECT_EQ(completion->selection->length, c.selection->length) << c.filter.toStdString();
        }
    }
    // A title that is the filter in another case leaves the field alone.
    EXPECT_FALSE(complete("shopping LIST", "shopping LIST", "Shopping list", "Shopping list"));
}

TEST(SearchCompletion, TheResultOfASearchSelectsCompletesOrClears) {
    using enum ResultAction;
    const struct {
        QString typed, lastSearchQuery, title, fileName;
        bool autoSelection, skip;
        ResultAction expected;
    } cases[] = {
        {"ab", "abc", "abc", "abc", false, false, ignore}, // a newer search has started
        {"sho", "sho", "Shopping", "Shopping", false, false, selectAndComplete},
        {"zeb", "zeb", "Animals", "Zebra", false, false, selectAndComplete},
        {"zu", "zu", "Z\u00FCrich", "Z\u00FCrich", false, false, selectAndComplete}, // diacritics aside
        {"SHOPPING", "SHOPPING", "Shopping", "x", false, true, select}, // the title, in another case
        {"sho", "sho", "Other", "Other", true, false, select},
        {"sho", "sho", "Shopping", "Shopping", false, true, clearEditor},
        {"qq", "qq", "Shopping", "Shopping", false, false, clearEditor},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resultAction(c.typed, c.lastSearchQuery, c.title, c.fileName, c.autoSelection, c.skip), c.expected)
            << c.typed.toStdString() << " with " << c.title.toStdString();
}

TEST(SearchCompletion, ReturnAcceptsTheSelectedNotesOwnNameOrMakesANote) {
    const NoteNames shopping{"Shopping list", "Shopping list"};
    const NoteNames animals{"Animals", "zebra Facts"};
    const struct {
        QString text;
        std::optional<NoteNames> selected;
        std::optional<QString> expected;
    } cases[] = {
        {"shopping LIST", shopping, "Shopping list"},
        {"Shopping list", shopping, "Shopping list"},
        {"ZEBRA FACTS", animals, "zebra Facts"},
        {"animals", animals, "Animals"},
        {"Shopping", shopping, std::nullopt},
        {"", shopping, std::nullopt},
        {"Shopping list", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(acceptedText(c.text, c.selected), c.expected) << c.text.toStdString();
}

TEST(SearchCompletion, TheTypedPartIsWhatPrecedesTheSelection) {
    EXPECT_EQ(typedPart("Shopping list", TextRange(3, 10)), QString("Sho"));
    EXPECT_EQ(typedPart("Shop", TextRange(4, 0)), QString("Shop"));
    EXPECT_EQ(typedPart(apple + " Apples", TextRange(4, 5)), apple + " A");
    EXPECT_FALSE(typedPart("Shop", TextRange(0, 4)));
    EXPECT_FALSE(typedPart("", TextRange(0, 0)));

    // Down drops a selected completion, and only that.
    EXPECT_EQ(withoutCompletion("Shopping list", TextRange(3, 10)), QString("Sho"));
    EXPECT_FALSE(withoutCompletion("Shop", TextRange(4, 0)));
    EXPECT_FALSE(withoutCompletion("Shop", TextRange(0, 4)));
}
