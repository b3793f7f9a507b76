/*
 * Pins down which scope each piece of some short assembly texts gets from the assembly table. Each
 * case gives a text and then the pieces to look for in it, each with its expected scope, where an
 * empty scope means that the piece stays plain.
 */
#include "core/highlighter/Languages/AssemblyLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

TEST(AssemblyLanguageTest, Scopes) {
    // Pieces need not cover the whole text: the 2 in MOV EAX, 2 is left out. Ignoring case applies
    // to words but not to every mode, so %DEFINE stays plain while MOV is a keyword. A number with
    // the h suffix must begin with a digit, so 0FFh is a number and FFh is not.
    ScopeProbe::expectScopes(AssemblyLanguage(), {
        {"mov eax, 1 ; set", {{"mov", "keyword"}, {"eax", "built_in"}, {"1", "number"}, {"; set", "comment"}}},
        // Keywords ignore case.
        {"MOV EAX, 2", {{"MOV", "keyword"}, {"EAX", "built_in"}}},
        // An earlier comment mode wins inside a later one's comment.
        {"// x ; y", {{"// x ", ""}, {"; y", "comment"}}},
        {"; x /* y\nz */", {{"; x ", ""}, {"/* y\nz */", "comment"}}},
        {R"(db "a;b", 0)", {{R"( "a)", ""}, {R"(;b", 0)", "comment"}}},
        {"push #5 ; c", {{"push", "keyword"}, {" ", ""}, {"#", ""}, {"5", "number"}, {" ", ""}, {"; c", "comment"}}},
        {"start:\nloop:\n1:\n.L1:\n  indented:",
         {{"start:", "function"}, {"loop", "keyword"}, {":", "function"}, {"1", "number"}, {":", "function"},
          {".L1:", "function"}, {"  indented:", ""}}},
        {".section .data\n.text\nmov .x", {{".", "meta"}, {"section", "built_in"}, {" .data", "meta"}, {".text", "meta"},
                                           {".x", ""}}},
        {"%define X 1\n%macro m 1\n%DEFINE y", {{"%define", "meta"}, {"%", "meta"}, {"macro", "built_in"},
                                                {"%DEFINE y", ""}}},
        {"0x1F 1Fh 0FFh 101b 17o $1F 42 1.5 FFh r8 xmm0",
         {{"0x1F", "number"}, {"1Fh", "number"}, {"0FFh", "number"}, {"101b", "number"}, {"17o", "number"},
          {"$1F", "number"}, {"42", "number"}, {"1.5", "number"}, {"FFh", ""}, {"r8", "built_in"}, {"xmm0", "built_in"}}},
        {"[rbp - 8]", {{"[", "meta"}, {"rbp", "built_in"}, {" - ", "meta"}, {"8", "number"}, {"]", "meta"}}},
        {"[rax ; x\n]", {{"[", ""}, {"rax", "built_in"}, {"; x", "comment"}, {"]", ""}}},
    });
}
