/*
 * Pins the scopes of PHP snippets, from comments and tags to declarations, names and numbers.
 * Snippets need no opening tag: a bare function or variable is coloured as well. #[Attribute]
 * counts as a comment up to the end of its line, the function after it included.
 */
#include "core/highlighter/Languages/PHPLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

TEST(PHPLanguageTest, Scopes) {
    // A digit cannot start a variable name: $a1 is one variable, but $1 is a plain dollar and a
    // number.
    ScopeProbe::expectScopes(PHPLanguage(), {
        // Comments run before strings, and the block comment before the line comments.
        {"/* a // b # c */ x", {{"/* a // b # c */", "comment"}, {"x", ""}}},
        {"# see // here", {{"# see ", ""}, {"// here", "comment"}}},
        {"// if /* echo", {{"// ", ""}, {"if", "keyword"}, {"/*", "comment"}, {"echo", "keyword"}}},
        {R"($u = "http://x.org";)", {{"$u", "variable"}, {R"("http:)", ""}, {R"(//x.org";)", "comment"}}},
        {R"('say "hi"')", {{"'say ", ""}, {R"("hi")", "string"}, {"'", ""}}},
        {R"("a $b ?> c")", {{R"("a $b ?> c")", "string"}}},
        {"#[Attribute] function f() {}", {{"#[Attribute] function f() {}", "comment"}}},
        // Tags.
        {"<?= $x ?>", {{"<?", "meta"}, {"=", ""}, {"$x", "variable"}, {"?>", "meta"}}},
        {"<?php echo 1;", {{"<?php", "meta"}, {"echo", "keyword"}, {"1", "number"}}},
        // Declarations: the keyword recolours the start of the mode's match.
        {"class Foo extends Bar implements A, B {}",
         {{"class", "keyword"}, {" Foo", "class"}, {"extends", "keyword"}, {" Bar", "class"},
          {"implements", "keyword"}, {" A, B", "class"}, {" {}", ""}}},
        {"function greet($n) {}", {{"function", "keyword"}, {" greet", "function"}, {"$n", "variable"}}},
        {"$f = fn($x) => $x;", {{"fn", ""}}},
        {"TRUE true True IF", {{"TRUE", "literal"}, {"true", "literal"}, {"True", ""}, {"IF", ""}}},
        // Listed as keyword and built-in; the class taken last decides.
        {"static", {{"static", "built_in"}}},
        {"0x1F 0b101 0o17 1_000 1.5e3 abc2 $a1",
         {{"0x1F", "number"}, {"0b101", "number"}, {"0o17", "number"}, {"1_000", "number"},
          {"1.5e3", "number"}, {"abc2", ""}, {"$a1", "variable"}}},
        {"$$name $1", {{"$", ""}, {"$name", "variable"}, {"$", ""}, {"1", "number"}}},
    });
}
