#include "core/highlighter/Languages/PythonLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

// A closed docstring is one string across its line feed. Without the closing quotes just the three
// opening ones are a string, the text after them is plain and an if on the next line is a keyword.
TEST(PythonLanguageTest, Scopes) {
    // 3.14 and 0xFF are whole numbers, but 1_000, 1e5 and 2j stay plain and 1.5e3 colours just the
    // 1. A lower-case f belongs to its string, while F, r and b before a quote stay plain.
    ScopeProbe::expectScopes(PythonLanguage(), {
        {R"(s = "a # b")", {{R"(s = "a )", ""}, {R"(# b")", "comment"}}},
        // A docstring with a comment in it falls apart into two empty strings.
        {R"("""doc # x)" "\n" R"(more""")",
         {{R"(«""»)", "string"}, {R"("doc )", ""}, {"# x", "comment"}, {"more\"", ""}, {R"("")", "string"}}},
        {"\"\"\"doc\nif x\"\"\"", {{"\"\"\"doc\nif x\"\"\"", "string"}}},
        {"\"\"\"doc\nif x:", {{"\"\"\"", "string"}, {"doc", ""}, {"if", "keyword"}}},
        {R"(@app.route("/"))", {{"@app.route", "meta"}, {"(", ""}, {R"("/")", "string"}}},
        {R"("me@mail.com def g")", {{R"("me)", "string"}, {"@mail.com", "meta"}, {" ", "string"}, {"def g", "function"}}},
        // "f" before a quote opens an f-string even at the end of a word.
        {R"("def f")", {{R"(")", ""}, {"def", "keyword"}, {" ", "function"}, {R"(f")", "string"}}},
        {"@property", {{"@", "meta"}, {"property", "built_in"}}},
        {"def greet(name):\nclass Foo(Base):",
         {{"def", "keyword"}, {" greet", "function"}, {"(name):", ""}, {"class", "keyword"}, {" Foo", "class"}}},
        // f-strings: no escapes, lower-case prefix only.
        {R"(f'it\'s here')", {{R"(f'it\')", "string"}, {"s here'", ""}}},
        {R"(rf"x" F"y")", {{"r", ""}, {R"(f"x")", "string"}, {"F", ""}, {R"("y")", "string"}}},
        {R"(r"raw" b'x')", {{"r", ""}, {R"("raw")", "string"}, {"b", ""}, {"'x'", "string"}}},
        {R"('say "hi"' "it's")", {{"'say ", ""}, {R"("hi")", "string"}, {"'", ""}, {R"("it's")", "string"}}},
        {"0xFF 0o17 0B101 3.14 1_000 1e5 2j 1.5e3 .5",
         {{"0xFF", "number"}, {"0o17", "number"}, {"0B101", "number"}, {"3.14", "number"}, {"1_000", ""},
          {"1e5", ""}, {"2j", ""}, {"1", "number"}, {".5e3", ""}, {".", ""}, {"5", "number"}}},
        {"re.match(x) self cls true none",
         {{"match", "keyword"}, {"self", "built_in"}, {"cls", "built_in"}, {"true", ""}, {"none", ""}}},
    });
}
