/*
 * Checks the scopes the JSON table gives to keys, values, comments and numbers, including input
 * that strict JSON does not allow, such as comments and single quotes.
 */
#include "core/highlighter/Languages/JsonLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

// A minus joins a number only when the digits follow at once: -3.5e+2 is one number, while in - 5
// the minus stays plain.
TEST(JsonLanguageTest, Scopes) {
    // Literals match in lower case only, so NULL and True stay plain.
    ScopeProbe::expectScopes(JsonLanguage(), {
        // A key is found as attribute and again as string; the string wins.
        {R"({"key": "value"})", {{"{", "operator"}, {R"("key")", "string"}, {":", "operator"}, {R"("value")", "string"}}},
        {R"("u": "http://x.org",)", {{R"("u")", "string"}, {R"( "http)", ""}, {":", "operator"}, {R"(//x.org",)", "comment"}}},
        {"/* a // b\n*/ 1", {{"/* a ", ""}, {"// b", "comment"}, {"*/ ", ""}, {"1", "number"}}},
        {"/* a\nb */ 2", {{"/* a\nb */", "comment"}, {"2", "number"}}},
        {R"([true, NULL, True, "true"])",
         {{"[", "operator"}, {"true", "literal"}, {",", "operator"}, {"NULL", ""}, {"True", ""}, {R"("true")", "string"}}},
        {"{'a': 1}", {{"'a'", ""}, {":", "operator"}, {"1", "number"}}},
        {"abc12 007 - 5 -3.5e+2", {{"abc", ""}, {"12", "number"}, {"007", "number"}, {"- ", ""}, {"5", "number"},
                                   {"-3.5e+2", "number"}}},
    });
}
