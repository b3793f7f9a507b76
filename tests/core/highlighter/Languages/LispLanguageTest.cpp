/*
 * Checks how the Lisp table splits symbols, reader syntax, strings and comments into scopes. Many
 * fragments are very short because a name falls apart at characters that are coloured on their
 * own: foo-bar gives meta, built_in, meta. Names also show through strings, so in "hello world"
 * just the quotes and the space look like a string.
 */
#include "core/highlighter/Languages/LispLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

// What follows # decides its colour: it is a number in #x1F and #c(1 2), a keyword in #'car, meta
// in #(1 2) and #*101, and part of a string in #\Space.
TEST(LispLanguageTest, Scopes) {
    // A name and its trailing character can differ: logandc1 is logandc as built_in and 1 as
    // number, and in let* the star stays plain.
    ScopeProbe::expectScopes(LispLanguage(), {
        {"(car x) ; note", {{"(", "keyword"}, {"car", "built_in"}, {" ", ""}, {"x", "meta"}, {")", "keyword"},
                            {"; note", "comment"}}},
        // A block comment holding a semicolon is dropped.
        {"#| a ; b\nc |#", {{"#| ", ""}, {"a", "meta"}, {"; b", "comment"}, {"c", "meta"}, {" |#", ""}}},
        {"#| a\nb |#", {{"#| a\nb |#", "comment"}}},
        {R"("a;b")", {{R"(")", ""}, {"a", "meta"}, {R"(;b")", "comment"}}},
        {R"("hello world")", {{R"(")", "string"}, {"hello", "meta"}, {" ", "string"}, {"world", "meta"}, {R"(")", "string"}}},
        {"foo-bar* *global*", {{"foo", "meta"}, {"-", "built_in"}, {"bar", "meta"}, {"* *", ""}, {"global", "meta"},
                               {"*", ""}}},
        {":keyp 'sym", {{":keyp", "meta"}, {" ", ""}, {"'sym", "meta"}}},
        {"#\\Space #\\( #\\)", {{"#\\", "string"}, {"Space", "meta"}, {"#\\(", "string"}, {"#\\)", "string"}}},
        {"#x1F #c(1 2)", {{"#", "number"}, {"x", "meta"}, {"1", "number"}, {"F", "meta"}, {"#", "number"}, {"c", "meta"},
                          {"(", "keyword"}, {"1", "number"}, {")", "keyword"}}},
        {"logandc1 unwind-protect", {{"logandc", "built_in"}, {"1", "number"}, {"unwind", "keyword"}, {"-", "built_in"},
                                     {"protect", "keyword"}}},
        {"(+ 1 2) (let* ((a 1)))", {{"(", "keyword"}, {"+", ""}, {"1", "number"}, {"let", "keyword"}, {"*", ""}}},
        {"#'car #'(lambda", {{"#", "keyword"}, {"'", "meta"}, {"car", "built_in"}, {"#'", "keyword"}, {"(", "keyword"},
                             {"lambda", "keyword"}}},
        {"#(1 2) #2A #*101", {{"#", "meta"}, {"(", "keyword"}, {"#", "meta"}, {"2", "number"}, {"A", "meta"},
                              {"#*", "meta"}, {"101", "number"}}},
        {"`(a ,b ,@c)", {{"`", "keyword"}, {",", "keyword"}, {",@", "keyword"}}},
        {"NIL T nil values", {{"NIL", "literal"}, {"T", "literal"}, {"nil", "literal"}, {"values", "built_in"}}},
    });
}
