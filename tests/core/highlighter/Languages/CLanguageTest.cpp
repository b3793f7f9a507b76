/*
 * Pins down the scopes that the C table gives to short pieces of C, above all where two rules
 * claim the same characters. Cases pair a text with the pieces expected in it, and an empty scope
 * marks a piece that stays plain.
 */
#include "core/highlighter/Languages/CLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

TEST(CLanguageTest, Scopes) {
    // A keyword wins over the call rule only for its own letters: in if (x) the word is a keyword,
    // while the blank before the bracket keeps the function scope. A // inside quotes still starts
    // a comment, which breaks up the string around it. In .5 only the 5 is a number, and 0b101 is
    // none.
    ScopeProbe::expectScopes(CLanguage(), {
        {R"(#include "stdio.h")", {{"#include ", "meta"}, {R"("stdio.h")", "string"}}},
        {"#define MAX(a, b) 10 // top",
         {{"#define ", "meta"}, {"MAX", "function"}, {"(a, b) ", "meta"}, {"10", "number"}, {"// top", "comment"}}},
        {"#if DEBUG\n#ifdef X\n  #  endif", {{"#", "meta"}, {"if", "keyword"}, {" DEBUG", "meta"}, {"#ifdef X", "meta"},
                                            {"  #  endif", "meta"}}},
        // Directive lines stay meta inside block comments, with nothing else coloured on them.
        {"/*\n#define X 1\n*/", {{"/*", "comment"}, {"#define X 1", "meta"}, {"*/", "comment"}}},
        {"#import <x>\n#warning y", {{"#import <x>", ""}, {"#warning y", ""}}},
        {R"(char *u = "http://x";)", {{"char", "keyword"}, {R"( *u = "http:)", ""}, {R"(//x";)", "comment"}}},
        {"/* a // b\nint x; */", {{"/* a ", ""}, {"// b", "comment"}, {"int", "keyword"}, {" x; */", ""}}},
        {"// a /* b\nint y;", {{"// a /* b", "comment"}, {"int", "keyword"}}},
        {"if (x) printf(\"%d\", y); foo (1); sizeof(int)",
         {{"if", "keyword"}, {" ", "function"}, {"(x) ", ""}, {"printf", "built_in"}, {"foo ", "function"}, {"sizeof", "keyword"}}},
        // An empty pair of quotes is no literal; its second quote pairs with the next one.
        {"c = ''; d = 'x';", {{"c = '", ""}, {"'; d = '", "string"}, {"x", ""}}},
        {R"('a' '\n')", {{"'a'", "string"}, {R"('\n')", "string"}}},
        {"0x1Fu 017 1.5f 2e10 3.0e-2 42UL 0b101 .5",
         {{"0x1Fu", "number"}, {"017", "number"}, {"1.5f", "number"}, {"2e10", "number"}, {"3.0e-2", "number"},
          {"42UL", "number"}, {"0b101", ""}, {".", ""}, {"5", "number"}}},
        {"NULL true size_t", {{"NULL", "literal"}, {"true", "literal"}, {"size_t", "built_in"}}},
    });
}
