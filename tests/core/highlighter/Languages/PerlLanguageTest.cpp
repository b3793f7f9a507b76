/*
 * Checks what the Perl table makes of documentation blocks, quote-like operators, sigils,
 * here-documents and numbers. The probe puts a line feed before the snippet, so =head1 and =pod
 * stand at the start of a line. A block closed by =cut is comment.doc through that marker; without
 * it just =pod is coloured and the code below keeps its own scopes.
 */
#include "core/highlighter/Languages/PerlLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

// A delimited operator ends at the first closing delimiter: q{a{b}c} is a string as far as b} and
// leaves c} plain.
TEST(PerlLanguageTest, Scopes) {
    // A variable whose name is a listed word is split: $x gives $ as meta and x as keyword, while
    // $name is meta throughout. Here-document markers match in capitals only, so <<EOt is coloured
    // as far as <<EO and <<eot not at all.
    ScopeProbe::expectScopes(PerlLanguage(), {
        {"=head1 NAME\n# x \"y\"\n=cut\nmy", {{"=head1 NAME\n# x \"y\"\n=cut", "comment.doc"}, {"my", "built_in"}}},
        {"=pod\nmy $x;", {{"=pod", "comment.doc"}, {"\n", ""}, {"my", "built_in"}}},
        {"print 'Total: #1';", {{"print", "built_in"}, {" 'Total: ", ""}, {"#1';", "comment"}}},
        {"$n = $#list;", {{"$n", "meta"}, {" = ", ""}, {"$", ""}, {"#list;", "comment"}}},
        {"#!/usr/bin/perl -w", {{"#!/usr/bin/perl -w", "comment"}}},
        // Here-documents colour their opener only.
        {"print <<END;\nbody\nEND\n<<eot <<EOt",
         {{"<<END", "string"}, {";\nbody\n", ""}, {"END", "keyword"}, {"<<eot ", ""}, {"<<EO", "string"}, {"t", ""}}},
        {"$v = $w / 2; # a/b", {{"$v", "meta"}, {" = ", ""}, {"$w", "meta"}, {" / ", ""}, {"2", "number"}, {"# a/b", "comment"}}},
        {"s/foo/bar/g;", {{"s", "built_in"}, {"/foo/", "string"}, {"bar", ""}, {"/", "string"}, {"g;", ""}}},
        {"m/foo/i qr/x/", {{"m/foo/i", "string"}, {" ", ""}, {"qr/x/", "string"}}},
        {"s{a}{b}g q{a{b}c}", {{"s{a}", "string"}, {"{b}g ", ""}, {"q{a{b}", "string"}, {"c}", ""}}},
        {R"("a \"b\" c" 'it\'s' 'say "hi"')",
         {{R"("a \")", "string"}, {R"(b\)", ""}, {R"(" c")", "string"}, {R"('it\'s')", "string"}, {"'", ""}, {"say", "built_in"},
          {R"("hi")", "string"}}},
        {"$name @list %hash ${name} $^W $$ *STDOUT",
         {{"$name", "meta"}, {"@list", "meta"}, {"%hash", "meta"}, {"${name}", "meta"}, {"$^W", "meta"}, {"$$", "meta"},
          {"*STDOUT", "meta"}}},
        {"$x @keys $0", {{"$", "meta"}, {"x", "keyword"}, {"@", "meta"}, {"keys", "built_in"}, {"$", "meta"}, {"0", "number"}}},
        {"sub total {\npackage Foo::Bar;",
         {{"sub", "built_in"}, {" total", "function"}, {"package", "built_in"}, {" Foo::Bar", "class"}}},
        {"-e $file", {{"-e ", ""}, {"$file", "meta"}}},
        {"0b101 0o17 0777 0x1F 1_000 3.14 3.14e-2 1e10 08 v5.36.0 1..10",
         {{"0b101", "number"}, {"0o17", "number"}, {"0777", "number"}, {"0x1F", "number"}, {"1_000", "number"},
          {"3.14", "number"}, {"3.14e-2", "number"}, {"1e10", "number"}, {"08", "number"}, {"v5.36.0", "number"},
          {"1", "number"}, {"..", ""}, {"10", "number"}}},
        {"undef", {{"undef", "built_in"}}},
    });
}
