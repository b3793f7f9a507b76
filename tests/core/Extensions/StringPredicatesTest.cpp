/*
 * Runs predicates on strings over tables of UTF-8 input and expected answers. One-argument
 * predicates go through a shared helper that converts each entry and compares the result, while
 * those with a prefix or a list of terms are called directly. The entries sit mostly at the
 * borders: empty input, characters outside ASCII, and near misses that differ by one character.
 */
#include "core/Extensions/StringPredicates.h"

#include <gtest/gtest.h>

namespace {
// Takes any callable that accepts a QString and gives a result comparable to bool. A failing entry
// is printed in quotes, so that leading and trailing blanks can be seen.
template <typename Fn>
void expectTable(Fn fn, std::initializer_list<std::pair<const char *, bool>> table) {
    for (const auto &[utf8, expected] : table)
        EXPECT_EQ(fn(QString::fromUtf8(utf8)), expected) << '"' << utf8 << '"';
}
}

TEST(StringPredicates, IsValidEmail) {
    // The whole text has to be an address. The entry ending in \n matters because a regular
    // expression's $ also matches just before a final line break. A host without a dot, as in
    // x@localhost, is accepted.
    expectTable(isValidEmail, {
                                  {"jane.doe@example.com", true},
                                  {"A+b_c!#$%&'*/=?^`{|}~-@Mail.Example.ORG", true},
                                  {"x@localhost", true},
                                  {"x@a-b.c", true},
                                  {"x@-ab.com", false}, // label begins with a hyphen
                                  {"x@ab-.com", false},
                                  {"x@example.com ", false},
                                  {"x@example.com\n", false},
                                  {" x@example.com", false},
                                  {"@example.com", false},
                                  {"x@", false},
                                  {"x@example..com", false},
                                  {"x@example.com.", false},
                                  {"x@y@example.com", false},
                                  {"jäne@example.com", false},
                                  {"x@\xe2\x84\xaa" "elvin.com", false}, // Kelvin sign, not a k
                                  {"", false},
                              });
    // A host label may have 63 characters but not 64.
    EXPECT_TRUE(isValidEmail(QStringLiteral("x@") + QString(63, u'a') + QStringLiteral(".com")));
    EXPECT_FALSE(isValidEmail(QStringLiteral("x@") + QString(64, u'a') + QStringLiteral(".com")));
}

TEST(StringPredicates, IsValidUUIDAndIsNumber) {
    // QUuid's own parser also takes the braced form, so the third entry shows that this predicate
    // is stricter. Letter case does not matter, but the hyphens are required.
    expectTable(isValidUUID, {
                                 {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", true},
                                 {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", true},
                                 {"{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}", false},
                                 {"e621e1f8c36c495a93fc0c247a3e6e5f", false},
                                 {"e621e1f8-c36c-495a-93fc-0c247a3e6e5g", false},
                                 {"", false},
                             });
    // Decimal digits of other scripts count, so true does not promise ASCII. A decimal point
    // fails, and so does empty text.
    expectTable(isNumber, {
                              {"0123", true},
                              {"\xd9\xa3\xd9\xa4", true}, // Arabic-Indic digits
                              {"", false},
                              {"12a", false},
                              {"1.5", false},
                              {"\xc2\xbd", false}, // vulgar fraction: a number, not a decimal digit
                          });
}

TEST(StringPredicates, IsHexColor) {
    // Exactly six hex digits without a leading mark: "#12345" has the right length and fails only
    // because of the #.
    expectTable(isHexColor, {
                                {"a1B2c3", true},
                                {"FFFFFF", true},
                                {"\xef\xbc\xa6\xef\xbc\xa6\xef\xbd\x86" "000", true}, // full-width F F f
                                {"#12345", false},
                                {"1234567", false},
                                {"12345", false},
                                {"12345g", false},
                                {"", false},
                            });
}

TEST(StringPredicates, LettersAndWhitespace) {
    // A combining accent on its own counts as a letter.
    expectTable(isContainsLetters, {{"123 a", true}, {"ж", true}, {"\xcc\x81", true}, {"123 !?", false}, {"", false}});
    // Empty text counts as white space, although isNumber and isContainsLetters answer false for
    // it.
    expectTable(isWhitespace, {
                                  {"", true},
                                  {" \t\n\r\n ", true},
                                  {"\xc2\xa0\xe2\x80\xa8", true}, // no-break space, line separator
                                  {"  a  ", false},
                                  {"\xe2\x80\x8b", false}, // zero-width space is no white space
                              });
}

TEST(StringPredicates, StartsWithIgnoresCaseAndDiacritics) {
    // Case and accents are ignored on both sides, so the plain text "ela" starts with "Él". An
    // empty prefix gives false, unlike QString::startsWith, which would give true.
    const std::tuple<const char *, const char *, bool> table[] = {
        {"Hello world", "hello", true},
        {"Élan vital", "ela", true},
        {"ela", "Él", true},
        {"say hello", "hello", false},
        {"hello", "", false},
        {"", "a", false},
    };
    for (const auto &[text, prefix, expected] : table)
        EXPECT_EQ(startsWith(QString::fromUtf8(text), QString::fromUtf8(prefix)), expected) << text << " / " << prefix;
}

TEST(StringPredicates, LocalizedStandardContainsAnyTerm) {
    const QString text = QStringLiteral("Crème Brûlée recipe");
    EXPECT_TRUE(localizedStandardContains(text, {QStringLiteral("BRULEE")}));
    EXPECT_TRUE(localizedStandardContains(text, {QStringLiteral("nothing"), QStringLiteral("creme")}));
    EXPECT_FALSE(localizedStandardContains(text, {QStringLiteral("nothing"), QStringLiteral("else")}));
    // With no terms, or only an empty one, nothing is found; a plain substring test would find the
    // empty term in every text.
    EXPECT_FALSE(localizedStandardContains(text, {}));
    EXPECT_FALSE(localizedStandardContains(text, {QString()}));
}

TEST(StringPredicates, LocalizedCaseInsensitiveContainsTermsLowercasesOnlyTheText) {
    const QString text = QStringLiteral("Shopping List: Milk");
    EXPECT_TRUE(localizedCaseInsensitiveContainsTerms(text, {QStringLiteral("milk"), QStringLiteral("list")}));
    // Terms are compared as given, so callers must pass them in lower case: "Milk" misses even
    // though the text contains it.
    EXPECT_FALSE(localizedCaseInsensitiveContainsTerms(text, {QStringLiteral("Milk")}));
    // Here every term has to occur, which is why an empty list is true, the reverse of
    // localizedStandardContains.
    EXPECT_FALSE(localizedCaseInsensitiveContainsTerms(text, {QStringLiteral("milk"), QStringLiteral("bread")}));
    EXPECT_TRUE(localizedCaseInsensitiveContainsTerms(text, {}));
}
