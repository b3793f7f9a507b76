/*
 * Checks comments, strings, assignments, calls and numbers under the R table. Line feeds are
 * checked like other characters, so a row can demand that one is coloured or plain.
 */
#include "core/highlighter/Languages/RLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

// A name assigned a function with <- or = is coloured together with the operator; h -> function
// leaves h plain. A name before a parenthesis is coloured as a call, even the if inside a string.
TEST(RLanguageTest, Scopes) {
    // Raw strings need the parenthesis: r"(...)" is one string over inner quotes and line feeds,
    // while r"[x]" is a plain r before an ordinary string.
    ScopeProbe::expectScopes(RLanguage(), {
        // A documentation comment takes its line feed along; a plain comment does not.
        {"#' doc\n#' more\n# plain", {{"#' doc\n#' more\n", "comment.doc"}, {"# plain", "comment"}, {"\n", ""}}},
        {"# a #' b", {{"# a ", ""}, {"#' b", "comment.doc"}}},
        {R"(x <- "a # b")", {{R"(x <- "a )", ""}, {R"(# b")", "comment"}}},
        {"f <- function(x) x\ng = function(y) y\nh -> function",
         {{"f <- ", "function"}, {"function", "keyword"}, {"(x) x", ""}, {"g = ", "function"}, {"function", "keyword"},
          {"h -> ", ""}}},
        {"obj$method (1)", {{"obj$", ""}, {"method ", "function"}, {"(", ""}, {"1", "number"}}},
        {"print (x) paste0(y)", {{"print", "built_in"}, {" ", "function"}, {"paste0", "built_in"}}},
        {R"c(s <- "if(x)")c", {{R"(")", "string"}, {"if", "function"}, {R"c((x)")c", "string"}}},
        {"r\"(a \"b\"\nc)\"", {{"r\"(a \"b\"\nc)\"", "string"}}},
        {"r\"[x]\"", {{"r", ""}, {"\"[x]\"", "string"}}},
        {R"('say "hi"')", {{"'say ", ""}, {R"("hi")", "string"}}},
        {"`my\nvar`", {{"`my\nvar`", "string"}}},
        {"0x1FL 1e5 1.5e-3L 1.5 10L 42 Inf NaN .5",
         {{"0x1FL", "number"}, {"1e5", "number"}, {"1.5e-3L", "number"}, {"1.5", "number"}, {"10L", "number"},
          {"42", "number"}, {"Inf", "literal"}, {"NaN", "literal"}, {".", ""}, {"5", "number"}}},
        {"df$t", {{"df", "built_in"}, {"$", ""}, {"t", "built_in"}}},
        {"library(x)", {{"library", "built_in"}}},
    });
}
