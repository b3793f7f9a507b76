/*
 * Runs short shell snippets through the Shell table and states which scope each piece of the text
 * should get, with an empty scope for plain text. The cases cover comments, here-documents,
 * variables, quoting, functions, numbers and operators, often where two rules compete for the same
 * characters.
 */
#include "core/highlighter/Languages/ShellLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

TEST(ShellLanguageTest, Scopes) {
    // Pieces follow the order of the text and may leave gaps: in "IF Echo true export" the space
    // before export is not listed. That line also shows that case counts, as IF stays plain while
    // if is a keyword in the here-document case. In the last case "&>>" comes out as "&>" and then
    // ">", because the first match takes two characters and the scan goes on behind it.
    ScopeProbe::expectScopes(ShellLanguage(), {
        {"#!/bin/sh\necho hi # done", {{"#!/bin/sh", "comment"}, {"echo", "built_in"}, {" hi ", ""}, {"# done", "comment"}}},
        {R"(echo "a # b")", {{R"( "a )", ""}, {R"(# b")", "comment"}}},
        {"echo $#", {{"$", ""}, {"#", "comment"}}},
        // Here-documents colour their opener only.
        {"cat <<EOF\nif x\nEOF", {{"<<EOF", "string"}, {"if", "keyword"}, {"EOF", ""}}},
        {"cat <<-'EOF'\ncat <<\"EOF'", {{"<<-'EOF'", "string"}, {"<<", "keyword"}}},
        {"$((x<<y))", {{"$((x", ""}, {"<<y", "string"}, {"))", ""}}},
        {"$HOME ${name:-default} $? $$ $1 $(ls -l)",
         {{"$", "meta"}, {"HOME", "built_in"}, {"${name:-default}", "meta"}, {"$?", "meta"}, {"$$", "meta"}, {"$", "meta"},
          {"1", "number"}, {"$(", "meta"}, {"ls", "built_in"}, {" -l)", "meta"}}},
        {R"("$HOME/bin" '$HOME')", {{R"(")", "string"}, {"$HOME", "meta"}, {R"(/bin")", "string"}, {"'", "string"},
                                    {"$HOME", "meta"}, {"'", "string"}}},
        {R"("say \"hi\"")", {{R"("say \")", "string"}, {R"(hi\)", ""}, {R"("")", "string"}}},
        {R"("today: `date`" 'say "hi"' "it's")",
         {{R"("today: )", ""}, {"`date`", "string"}, {R"(" ')", ""}, {R"("hi")", "string"}, {"'", ""},
          {R"("it's")", "string"}}},
        {R"('a\'b' $'a\nb')", {{R"('a\'b')", "string"}, {"$", ""}, {R"('a\nb')", "string"}}},
        {"echo it's", {{"it's", ""}}},
        {"greet() {\n  greet ()\nfunction greet {",
         {{"greet()", "function"}, {" {", ""}, {"  greet ()", "function"}, {"function", "keyword"}, {" greet", "function"}}},
        {"0x1F 0755 42 file2 2>&1", {{"0x1F", "number"}, {"0755", "number"}, {"42", "number"}, {"file2", ""},
                                     {"2>", "keyword"}, {"&", "keyword"}, {"1", "number"}}},
        {"notes.txt [ -f x ] chmod u-x file x=1",
         {{".", "keyword"}, {"[ -f x ] ", ""}, {"chmod", "built_in"}, {"-x", "built_in"}, {"=", "built_in"}, {"1", "number"}}},
        {"IF Echo true export", {{"IF Echo ", ""}, {"true", "built_in"}, {"export", "built_in"}}},
        {"&>> log", {{"&>", "keyword"}, {">", "keyword"}}},
    });
}
