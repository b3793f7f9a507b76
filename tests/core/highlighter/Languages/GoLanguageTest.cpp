/*
 * Feeds Go snippets to the Go table and pins the scope that must win where several modes match the
 * same text. Each row is rendered separately, so none depends on the one before. Case matters for
 * listed words: nil is a literal, while Nil and True stay plain.
 */
#include "core/highlighter/Languages/GoLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

// A receiver does not stop the function mode: in func (s *Server) serve it runs from the space
// after func to the end of serve, with Server showing as built_in on top. In func(x int) there is
// no name to find, so the parenthesis stays plain.
TEST(GoLanguageTest, Scopes) {
    // A sign can be part of a hex number: 0x1p-2 is one number, and 0xFF+x is coloured up to and
    // including the plus.
    ScopeProbe::expectScopes(GoLanguage(), {
        {R"(s := "http://x")", {{R"(s := "http:)", ""}, {R"(//x")", "comment"}}},
        {"// a /* b", {{"// a ", ""}, {"/*", "comment"}, {" b", ""}}},
        {"x := 1 /* a\nb */ y", {{"1", "number"}, {"/* a\nb */", "comment"}, {" y", ""}}},
        // A backslash does not escape a quote.
        {R"(x := "a\"b")", {{R"("a\")", "string"}, {"b", ""}, {R"(")", "string"}}},
        {"r := `a \"b\"\nc`", {{"`a \"b\"\nc`", "string"}}},
        {"c := 'x' + '\\n' + ''", {{"'x'", "string"}, {"'\\n'", "string"}}},
        {"func (s *Server) serve() {",
         {{"func", "keyword"}, {" (s *", "function"}, {"Server", "built_in"}, {") serve", "function"}, {"() {", ""}}},
        {"f := func(x int) {}", {{"func", "keyword"}, {"(x ", ""}, {"int", "built_in"}}},
        {"type Point struct {", {{"type", "keyword"}, {" Point", "class"}, {" ", ""}, {"struct", "keyword"}}},
        // Declaration modes run before the string modes.
        {R"(s := "type T")", {{"s := ", ""}, {R"(")", "string"}, {"type T", "class"}, {R"(")", "string"}}},
        {"0x1p-2 0xFF+x 0o17 0b101 1_000i 1.5i 2e3 0x1Fi",
         {{"0x1p-2", "number"}, {"0xFF+", "number"}, {"x", ""}, {"0o17", "number"}, {"0b101", "number"},
          {"1_000i", "number"}, {"1.5i", "number"}, {"2e3", "number"}, {"0x1Fi", ""}}},
        {"E x.Get() Nil True nil", {{"E", "built_in"}, {"Get", "built_in"}, {"Nil", ""}, {"True", ""}, {"nil", "literal"}}},
    });
}
