#include "core/highlighter/Languages/SQLLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

TEST(SQLLanguageTest, Scopes) {
    ScopeProbe::expectScopes(SQLLanguage(), {
        // Keywords ignore case.
        {"select * From t;", {{"select", "keyword"}, {"*", "operator"}, {"From", "keyword"}, {" t;", ""}}},
        {"SELECT 'a--b' FROM t", {{"SELECT", "keyword"}, {"'a", ""}, {"--b' FROM t", "comment"}}},
        {"x = 5--3", {{"=", "operator"}, {"5", "number"}, {"--3", "comment"}}},
        {"y # note", {{"# note", "comment"}}},
        // A block comment holding a line comment is dropped; its markers are operators.
        {"/* one -- two\nSELECT */ x",
         {{"/*", "operator"}, {" one ", ""}, {"-- two", "comment"}, {"SELECT", "keyword"},
          {"*/", "operator"}}},
        {"/* a\nb */ SELECT", {{"/* a\nb */", "comment"}, {"SELECT", "keyword"}}},
        // Single-quoted strings are found first.
        {R"(SELECT "it's" FROM t WHERE a = 'b')", {{R"("it)", ""}, {R"('s" FROM t WHERE a = ')", "string"}, {"b", ""}}},
        {R"('say "x"' "from")", {{R"('say "x"')", "string"}, {R"("from")", "string"}}},
        {"'it''s'", {{"'it''s'", "string"}}},
        // A name before a parenthesis is a function unless a class lists it.
        {"COUNT(*) VARCHAR(255) insert into users (id) IN (1) myfn(2)",
         {{"COUNT", "built_in"}, {"(", ""}, {"*", "operator"}, {"VARCHAR", "type"}, {"255", "number"},
          {"users", "function"}, {" (", ""}, {"IN", "keyword"}, {"myfn", "function"}}},
        {"`order` `my table`",
         {{"`", "class"}, {"order", "keyword"}, {"`", "class"}, {"`my ", ""}, {"table", "keyword"}, {"`", ""}}},
        {"@v @@g $p $1", {{"@v", "variable"}, {"@@g", "variable"}, {"$p", "variable"}, {"$", ""}, {"1", "number"}}},
        {"0xFF 0Xff 1.5e3 .5 a1",
         {{"0xFF", "number"}, {"0Xff", "number"}, {"1.5e3", "number"}, {".", ""}, {"5", "number"}, {"a1", ""}}},
        // Words of two classes take the later class.
        {"NULL SET CHAR LEFT", {{"NULL", "literal"}, {"SET", "type"}, {"CHAR", "type"}, {"LEFT", "built_in"}}},
        {"a != b ! c", {{"!=", "operator"}, {" b ", ""}, {"!", ""}}},
    });
}
