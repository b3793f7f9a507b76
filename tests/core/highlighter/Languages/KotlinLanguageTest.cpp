#include "core/highlighter/Languages/KotlinLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

TEST(KotlinLanguageTest, Scopes) {
    // An ordinary string ends at the next double quote, even inside a template: "Hi ${map["k"]}"
    // gives two strings with a plain k between them. In 1..10 the dots are not taken as a decimal
    // point, so 1 and 10 are separate numbers.
    ScopeProbe::expectScopes(KotlinLanguage(), {
        {R"(val s = "a // b")", {{"val", "keyword"}, {" s", "function"}, {R"( = "a )", ""}, {R"(// b")", "comment"}}},
        {R"(val glob = "src/*.kt")", {{R"("src)", ""}, {"/*", "comment"}, {R"(.kt")", ""}}},
        {"/* a /* b */ c */", {{"/* a /* b */", "comment"}, {" c */", ""}}},
        {"/**/ x /* y */", {{"/**/ x /* y */", "comment.doc"}}},
        {"/** doc */ /* plain */", {{"/** doc */", "comment.doc"}, {"/* plain */", "comment"}}},
        {R"(x = "a\"b")", {{R"("a\")", "string"}, {"b", ""}, {R"(")", "string"}}},
        {R"("Hi ${map["k"]}")", {{R"("Hi ${map[")", "string"}, {"k", ""}, {R"("]}")", "string"}}},
        {R"("""a "b" c""")", {{R"("""a "b" c""")", "string"}}},
        {"'x' '\\n'", {{"'x'", "string"}, {"'\\n'", "string"}}},
        {"data class User(val id: Int)",
         {{"data", "keyword"}, {" ", "class"}, {"class", "keyword"}, {" User", "class"}, {"(", ""},
          {"val", "keyword"}, {" id", "function"}, {": ", ""}, {"Int", "built_in"}}},
        {"companion object Factory\ncompanion object {",
         {{"object", "keyword"}, {" Factory", "class"}, {"object", "keyword"}, {" {", ""}}},
        {"fun Foo.bar()\nfun String.twice()",
         {{"fun", "keyword"}, {" Foo", "function"}, {".bar()", ""}, {"fun", "keyword"}, {" ", "function"},
          {"String", "built_in"}, {".twice()", ""}}},
        {"@Deprecated @file:JvmName loop@ for break@loop",
         {{"@", "meta"}, {"Deprecated", "built_in"}, {"@", "meta"}, {"file", "keyword"}, {":", ""},
          {"JvmName", "built_in"}, {"loop@", "meta"}, {"for", "keyword"}, {"break", "keyword"}, {"@loop", "meta"}}},
        {R"("see @Fixme")", {{R"("see )", "string"}, {"@Fixme", "meta"}, {R"(")", "string"}}},
        {"1.5f 1e3 0xFFu 0b1010 10L 1_000 1f 1..10",
         {{"1.5f", "number"}, {"1e3", "number"}, {"0xFFu", "number"}, {"0b1010", "number"}, {"10L", "number"},
          {"1_000", "number"}, {"1f", ""}, {"1", "number"}, {"..", ""}, {"10", "number"}}},
        {"import kotlin.math.PI", {{"import", "keyword"}, {"kotlin.math", "built_in"}, {".PI", ""}}},
    });
}
