/*
 * Runs Haskell snippets through the Haskell table and compares the scope on each listed fragment
 * with the one that shows after the matches are laid over each other. Spaces and line feeds decide
 * several rows, so tidying a snippet can change what it tests.
 */
#include "core/highlighter/Languages/HaskellLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

// Spacing decides how an arrow or a dot is coloured: a->b and Data.List give built_in, a -> b and
// f . g give keyword. In the definitions row foo before = is a function, while bar x on the next
// line stays plain.
TEST(HaskellLanguageTest, Scopes) {
    // Block comments do not nest: {- a {- b -} c -} ends at the first -}, so c is plain and the
    // hyphen of the last -} shows as a keyword.
    ScopeProbe::expectScopes(HaskellLanguage(), {
        {"{- a {- b -} c -}", {{"{- a {- b -}", "comment"}, {" c ", ""}, {"-", "keyword"}, {"}", ""}}},
        {"{-# LANGUAGE GADTs #-}", {{"{-# LANGUAGE GADTs #-}", "comment"}}},
        {"x --> y", {{"--> y", "comment"}}},
        {R"(s = "--no")", {{"s ", "function"}, {"=", "keyword"}, {R"( ")", ""}, {R"(--no")", "comment"}}},
        // Class, meta and operator matches show through strings.
        {R"(s = "Hello World if" :: String)",
         {{"s", "meta"}, {" ", "function"}, {"=", "keyword"}, {" ", ""}, {R"(")", "string"}, {"Hello", "class"}, {" ", "string"},
          {"World", "class"}, {" ", "string"}, {"if", "meta"}, {R"(")", "string"}, {" :: ", ""},
          {"String", "built_in"}}},
        {"foo :: Int -> Int", {{"foo", "meta"}, {" ::", "function"}, {"Int", "built_in"}, {"->", "keyword"}}},
        {"foo = 42\nbar x = x + 1",
         {{"foo ", "function"}, {"=", "keyword"}, {"42", "number"}, {"bar x ", ""}, {"=", "keyword"}}},
        {"data P = P { name :: String, age :: Int }",
         {{"data", "keyword"}, {" P", "class"}, {"P", "class"}, {"name", "meta"}, {"age", "meta"}}},
        {"import Data.List\nf . g", {{"Data", "class"}, {".", "built_in"}, {"List", "class"}, {".", "keyword"}}},
        {"x `div` y `myOp` z", {{"`", "keyword"}, {"div", "built_in"}, {"`", "keyword"}, {"`myOp`", "keyword"}}},
        {"a->b\na -> b", {{"->", "built_in"}, {"->", "keyword"}}},
        {"Main Just True", {{"Main", "class"}, {"Just", "built_in"}, {"True", "literal"}}},
        {"0b101 0o17 0x1F 42 1e10 1_000 'x' '\\n'",
         {{"0b101", "number"}, {"0o17", "number"}, {"0x1F", "number"}, {"42", "number"}, {"1e10", "number"},
          {"1_000", ""}, {"'x'", "string"}, {"'", "string"}, {"\\", "keyword"}, {"n'", "string"}}},
    });
}
