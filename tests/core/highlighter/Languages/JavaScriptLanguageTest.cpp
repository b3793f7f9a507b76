#include "core/highlighter/Languages/JavaScriptLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

// A # opens a comment to the end of the line, even in this.#count. Inside a block comment it makes
// the block fall apart: the text before # is plain and an if on the next line is a keyword again.
TEST(JavaScriptLanguageTest, Scopes) {
    // A fragment that is not found fails its case and skips the fragments after it.
    ScopeProbe::expectScopes(JavaScriptLanguage(), {
        {"let n = 42; /x/g", {{"let", "keyword"}, {" n = 42; /x/g", ""}}},
        {"/** doc */ x", {{"/** doc */", "comment"}, {" x", ""}}},
        // The documentation mode only finds what the block comment mode dropped.
        {"/* x // y\n/** doc */", {{"/* x ", ""}, {"// y", "comment"}, {"/** doc */", "comment.doc"}}},
        {"this.#count = 1;", {{"this", "built_in"}, {".", ""}, {"#count = 1;", "comment"}}},
        {R"(s = "http://x";)", {{R"("http:)", ""}, {R"(//x";)", "comment"}}},
        {"/* note # x\nif (y) {}\n*/",
         {{"/* note ", ""}, {"# x", "comment"}, {"if", "keyword"}, {"*/", ""}}},
        {"// a /* b\n*/", {{"// a /* b", "comment"}, {"*/", ""}}},
        {R"('say "hi"')", {{"'say ", ""}, {R"("hi")", "string"}}},
        {"t = `a\nb`;", {{"`a\nb`", "string"}}},
        // An apostrophe in a template literal pairs with the next single quote.
        {"t = `it's`;\nu = 'x';", {{"`it", ""}, {"'s`;\nu = '", "string"}, {"x", ""}}},
        {"class A extends B {}",
         {{"class", "keyword"}, {" A", "class"}, {"extends", "keyword"}, {" B", "class"}, {" {}", ""}}},
        {"function greet() {} function* gen() {}",
         {{"function", "keyword"}, {" greet", "function"}, {"function", "keyword"}, {"* gen", ""}}},
        {"el.classList.add(x)", {{"el.classList.add(x)", ""}}},
        {"Function function", {{"Function", "built_in"}, {"function", "keyword"}}},
    });
}
