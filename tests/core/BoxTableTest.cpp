/*
 * Runs drawn tables, framed with box characters or with plus and minus signs, through
 * BoxTable::convert and compares the result with the expected Markdown. One table of cases feeds a
 * single loop; a case without Markdown expects the converter to return nothing, which is different
 * from returning the text unchanged.
 */
#include "core/BoxTable.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Case {
    const char *name;
    const char *text;
    std::optional<const char *> markdown;
};

// Borders decide what a row is. With a single body section each line is a row, but when borders
// separate the body rows, the lines between two borders join cell by cell: "long" above "name"
// gives "long name", and "x" above an empty cell stays "x".
const Case cases[] = {
    {"header and one body section: one line, one row",
     "┌───┬───┐\n│ a │ b │\n├───┼───┤\n│ 1 │ 2 │\n│ 3 │ 4 │\n└───┴───┘",
     "| a | b |\n| --- | --- |\n| 1 | 2 |\n| 3 | 4 |"},
    {"bordered body rows merge their lines",
     "+------+-----+\n| key  | val |\n+------+-----+\n| long | x   |\n| name |     |\n+------+-----+\n| b    | y   |\n+------+-----+",
     "| key | val |\n| --- | --- |\n| long name | x |\n| b | y |"},
    {"Chinese lines join without a space",
     "╔════╦════╗\n║ 名 ║ 值 ║\n╠════╬════╣\n║ 中文 ║ 一 ║\n║ 表格 ║    ║\n╠════╬════╣\n║ 二 ║ 三 ║\n╚════╩════╝",
     "| 名 | 值 |\n| --- | --- |\n| 中文表格 | 一 |\n| 二 | 三 |"},
    {"a +===+ header line ends the block",
     "+---+---+\n| a | b |\n+===+===+\n| 1 | 2 |\n+---+---+",
     "| a | b |\n| --- | --- |\n+===+===+\n| 1 | 2 |\n+---+---+"},
    {"a lone border", "+-----+", std::nullopt},
    {"one-cell rows", "+---+\n| a |\n| b |\n+---+", std::nullopt},
    {"a border followed by text", "+---+---+\nplain text", std::nullopt},
    {"a bar inside a cell", "┌───┬───┐\n│ a|b │ c │\n└───┴───┘", "| a\\|b | c |\n| --- | --- |"},
    {"no border at all", "| a | b |\n| 1 | 2 |", std::nullopt},
    {"CRLF line ends", "+---+---+\r\n| a | b |\r\n+---+---+", std::nullopt},
    {"lines around a table stay in place",
     "before\n\n+---+---+\n| a | b |\n+---+---+\n\nafter",
     "before\n\n| a | b |\n| --- | --- |\n\nafter"},
    {"short rows are padded in the body",
     "+---+---+---+\n| a | b | c |\n+---+---+---+\n| 1 |\n+---+---+---+",
     "| a | b | c |\n| --- | --- | --- |\n| 1 |  |  |"},
};

} // namespace

TEST(BoxTableTest, ConvertsDrawnTablesAndLeavesTheRest) {
    for (const Case &c : cases) {
        const std::optional<QString> result = BoxTable::convert(QString::fromUtf8(c.text));
        if (!c.markdown) {
            EXPECT_FALSE(result.has_value()) << c.name << ": " << result.value_or(QString()).toStdString();
            continue;
        }
        // Ends the whole loop on failure, because the next line dereferences the result.
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(result->toStdString(), std::string(*c.markdown)) << c.name;
    }
}
