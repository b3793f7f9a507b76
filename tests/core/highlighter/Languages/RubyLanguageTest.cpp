/*
 * Pins where the Ruby table lets literals, symbols, variables and comments begin and end. A #
 * inside quotes opens a comment to the end of the line, so after "Hello #{name}" the trailing if
 * is part of the comment too.
 */
#include "core/highlighter/Languages/RubyLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

// %w(a (b) c) ends at the first closing parenthesis and leaves c) plain. In Foo::Bar the second
// colon opens :Bar as meta, and the first stays plain.
TEST(RubyLanguageTest, Scopes) {
    // =begin counts only at the start of a line: the indented one gives a plain = and begin as a
    // keyword. After def, listed words keep their own scope, so to_s is built_in and self a
    // keyword, while .parse! is a function.
    ScopeProbe::expectScopes(RubyLanguage(), {
        // A here-document colours its opener only.
        {"sql = <<~END\n  if x\nEND", {{"<<~END", "string"}, {"if", "keyword"}, {"END", "keyword"}}},
        {"x << value\na<<B", {{"x << value", ""}, {"a", ""}, {"<<B", "string"}}},
        {R"(puts "Hello #{name}" if x)", {{"puts", "built_in"}, {R"( "Hello )", ""}, {R"(#{name}" if x)", "comment"}}},
        // A slash opens a literal up to the next slash, lines later.
        {"x = a / b\nz = c / 2", {{"x = a ", ""}, {"/ b\nz = c /", "string"}, {" ", ""}, {"2", "number"}}},
        {R"("a/b/c")", {{R"("a)", ""}, {"/b/", "string"}, {R"(c")", ""}}},
        {"%w(a (b) c)", {{"%w(a (b)", "string"}, {" c)", ""}}},
        {R"("mail @home and $HOME")", {{R"("mail )", "string"}, {"@home", "meta"}, {" and ", "string"}, {"$HOME", "meta"}}},
        {"@count def to_s\ndef self.parse!",
         {{"@", "meta"}, {"count", "built_in"}, {"def", "keyword"}, {" ", "function"}, {"to_s", "built_in"},
          {"def", "keyword"}, {" ", "function"}, {"self", "keyword"}, {".parse!", "function"}}},
        {"Foo::Bar", {{"Foo:", ""}, {":Bar", "meta"}}},
        {"defined?(x) y.exit!", {{"defined?(x) y.", ""}, {"exit", "built_in"}, {"!", ""}}},
        {R"("say \"hi\" now" 'it\'s')",
         {{R"("say \")", "string"}, {R"(hi\)", ""}, {R"(" now")", "string"}, {R"('it\'s')", "string"}}},
        {"=begin\nif x \"s\" # c\n=end\n  =begin",
         {{"=begin\nif x \"s\" # c\n=end", "comment.doc"}, {"  =", ""}, {"begin", "keyword"}}},
        {"0x1F 0b101 0o17 0755 1_000 1.5 1.5e3",
         {{"0x1F", "number"}, {"0b101", "number"}, {"0o17", "number"}, {"0755", "number"}, {"1_000", "number"},
          {"1.5", "number"}, {"1.5e3", "number"}}},
    });
}
