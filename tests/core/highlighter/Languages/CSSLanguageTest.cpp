/*
 * Checks which scope shows on each piece of short CSS snippets once the CSS table has run over
 * them. Each row pairs a snippet with fragments that the probe looks up from left to right, so
 * they must stand in text order. An empty scope demands that nothing colours the fragment, and
 * text skipped between two fragments goes unchecked.
 */
#include "core/highlighter/Languages/CSSLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

// The hash row shows where a hex colour ends: #fade-in is a number as far as #fade, since f, a, d
// and e are hex digits, then the hyphen is meta and in is built_in. #header starts with h, so it
// is meta as a whole.
TEST(CSSLanguageTest, Scopes) {
    ScopeProbe::expectScopes(CSSLanguage(), {
        // Listed pieces of hyphenated names match on their own.
        {".red-button { margin-top: 0; }",
         {{".", "meta"}, {"red", "literal"}, {"-button", "meta"}, {"margin-top", "built_in"}, {":", ""}, {"0", "number"}}},
        // Keywords ignore case, modes do not.
        {"COLOR: Red; @MEDIA print; 10PX; !IMPORTANT",
         {{"COLOR", "built_in"}, {": ", ""}, {"Red", "literal"}, {"@MEDIA print; 10PX; !IMPORTANT", ""}}},
        {"@media screen and (x) !important",
         {{"@media", "meta"}, {" screen ", ""}, {"and", "keyword"}, {"!important", "keyword"}}},
        {"color: red; foo-bar: 1", {{"color", "built_in"}, {": ", ""}, {"red", "literal"}, {"foo-bar", "keyword"}}},
        {"a:hover li::before", {{"a", "keyword"}, {":hover", "meta"}, {"li", "keyword"}, {"::before", "meta"}}},
        {"font-family:Helvetica; color:red",
         {{"font-family", "built_in"}, {":Helvetica", "meta"}, {"color", "built_in"}, {":", "meta"}, {"red", "literal"}}},
        {R"(url("a.png") url(b.png))",
         {{"url", "built_in"}, {"(", "function"}, {R"("a)", "string"}, {".png", "meta"}, {R"(")", "string"}, {")", ""},
          {"url(b", "string"}, {".png", "meta"}, {")", "string"}}},
        {"src: url(//cdn/a.woff);", {{"url", "built_in"}, {"(", "function"}, {"//cdn/a.woff);", "comment"}}},
        {"// a /* b\nc */ x", {{"// a ", ""}, {"/* b\nc */", "comment"}}},
        {"#fff #deadbeef #fade-in #header",
         {{"#fff", "number"}, {"#deadbeef", "number"}, {"#fade", "number"}, {"-", "meta"}, {"in", "built_in"},
          {"#header", "meta"}}},
        {"calc(1px) foo(2) translateX(3)",
         {{"calc", "built_in"}, {"(", "function"}, {"1px", "number"}, {"foo(", "function"}, {"translateX", "built_in"},
          {"(", ""}}},
        {"600px 1.5em 0.3s 50%; .5", {{"600px", "number"}, {"1.5em", "number"}, {"0.3s", "number"}, {"50", "number"},
                                       {"%", ""}, {".", ""}, {"5", "number"}}},
        {"--main-color: red; var(--w)", {{"--", "meta"}, {"main-", "keyword"}, {"color", "built_in"}, {"var", "built_in"},
                                         {"(", "function"}, {"--w", "meta"}}},
        {R"([data-x="1"])", {{"[data-x=", "meta"}, {R"("1")", "string"}, {"]", "meta"}}},
        {"Background", {{"Background", "built_in"}}},
    });
}
