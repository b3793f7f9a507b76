/*
 * Fills the inherited LanguageDefinition members with R's name, aliases, word classes and match
 * patterns when an RLanguage is constructed. No code is searched here, but each Mode compiles its
 * patterns as it is built, so constructing the table has a real cost. A Mode given one pattern
 * describes a whole piece in a single match, while one given two patterns names where the piece
 * opens and where it closes. The raw literals use the delimiter re because some patterns
 * themselves contain a parenthesis followed by a quote, which would end an undelimited raw literal
 * early.
 */
#include "core/highlighter/Languages/RLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data: the order of the classes and of the modes decides what wins where matches meet,
// so both stay exactly as listed, words listed twice included.
RLanguage::RLanguage() {
    name = "R";
    // Both letter cases of the one-letter alias are listed, so neither spelling relies on folding
    // when a name is compared.
    aliases = QStringList{"r", "R"};
    // R tells letter cases apart: TRUE is a constant while true is an ordinary name, and View is
    // spelled with a capital. The words below must therefore keep their exact spelling.
    caseInsensitive = false;
    // Some entries hold a dot, such as data.frame, t.test and which.max, because a dot is an
    // ordinary character in R names; splitting words at dots would lose them. The words library
    // and require stand under both keyword and built_in, so moving a class changes which one they
    // meet first. Inf and NaN are literals here and also have a number pattern among the modes.
    keywords = Keywords{
        {"keyword",
         {
             "if", "else", "repeat", "while", "function", "for", "in", "next", "break", "return", "switch",
             "function", "library", "require", "source",
         }},
        {"literal",
         {
             "TRUE", "FALSE", "NULL", "NA", "NA_integer_", "NA_real_", "NA_complex_", "NA_character_", "Inf",
             "NaN",
         }},
        {"built_in",
         {
             "c", "list", "vector", "matrix", "array", "data.frame", "factor", "length", "dim", "nrow",
             "ncol", "names", "colnames", "rownames", "class", "typeof", "mode", "str", "summary", "head",
             "tail", "View", "abs", "sign", "sqrt", "floor", "ceiling", "trunc", "round", "signif", "exp",
             "log", "log10", "log2", "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh",
             "min", "max", "sum", "prod", "mean", "median", "var", "sd", "range", "quantile", "cumsum",
             "cumprod", "cummin", "cummax", "cor", "cov", "lm", "glm", "anova", "aov", "t.test",
             "chisq.test", "wilcox.test", "fisher.test", "shapiro.test", "ks.test", "var.test", "prop.test",
             "binom.test", "poisson.test", "rnorm", "dnorm", "pnorm", "qnorm", "runif", "dunif", "punif",
             "qunif", "rbinom", "dbinom", "pbinom", "qbinom", "rpois", "dpois", "ppois", "qpois", "rexp",
             "dexp", "pexp", "qexp", "rgamma", "dgamma", "pgamma", "qgamma", "rbeta", "dbeta", "pbeta",
             "qbeta", "rt", "dt", "pt", "qt", "rchisq", "dchisq", "pchisq", "qchisq", "rf", "df", "pf", "qf",
             "subset", "merge", "aggregate", "apply", "lapply", "sapply", "tapply", "mapply", "vapply",
             "replicate", "by", "split", "unsplit", "stack", "unstack", "reshape", "transform", "within",
             "attach", "detach", "with", "all", "any", "which", "which.max", "which.min", "ifelse", "paste",
             "paste0", "cat", "print", "sprintf", "format", "toString", "substr", "substring", "strsplit",
             "grep", "grepl", "sub", "gsub", "regexpr", "gregexpr", "regmatches", "nchar", "tolower",
             "toupper", "chartr", "trimws", "as.numeric", "as.integer", "as.logical", "as.character",
             "as.factor", "as.Date", "as.POSIXct", "as.POSIXlt", "as.matrix", "as.data.frame", "as.list",
             "as.vector", "is.numeric", "is.integer", "is.logical", "is.character", "is.factor", "is.na",
             "is.null", "is.nan", "is.infinite", "is.finite", "is.matrix", "is.data.frame", "is.list",
             "is.vector", "is.array", "read.csv", "read.table", "read.delim", "readLines", "readRDS",
             "write.csv", "write.table", "writeLines", "saveRDS", "save", "load", "scan", "file", "open",
             "close", "readChar", "writeChar", "seq", "seq_along", "seq_len", "rep", "rep_len", "gl",
             "expand.grid", "sample", "set.seed", "sort", "order", "rank", "rev", "unique", "duplicated",
             "match", "na.omit", "na.exclude", "na.fail", "na.pass", "complete.cases", "plot", "points",
             "lines", "abline", "polygon", "rect", "arrows", "hist", "barplot", "boxplot", "pie", "pairs",
             "matplot", "curve", "par", "layout", "mfrow", "mfcol", "legend", "title", "axis", "grid",
             "text", "mtext", "points", "segments", "polygon", "pdf", "png", "jpeg", "tiff", "svg",
             "dev.new", "dev.off", "dev.cur", "dev.list", "dev.set", "ls", "rm", "exists", "get", "assign",
             "environment", "parent.frame", "sys.call", "sys.frame", "getwd", "setwd", "dir", "list.files",
             "file.exists", "file.info", "dir.create", "file.create", "file.remove", "Sys.time", "Sys.Date",
             "Sys.getenv", "Sys.setenv", "system", "system2", "install.packages", "library", "require",
             "loaded.packages", "search", "sessionInfo", "debug", "undebug", "browser", "trace", "untrace",
             "traceback", "stop", "warning", "message", "stopifnot", "apply", "lapply", "sapply", "vapply",
             "mapply", "tapply", "rapply", "tryCatch", "try", "withCallingHandlers", "suppressWarnings",
             "suppressMessages", "invisible", "cbind", "rbind", "t", "solve", "det", "eigen", "svd", "qr",
             "chol", "diag", "crossprod", "tcrossprod", "outer", "Sys.time", "Sys.Date", "as.Date",
             "strptime", "strftime", "difftime", "ISOdate", "ISOdatetime", "ggplot", "aes", "geom_point",
             "geom_line", "geom_bar", "geom_histogram", "facet_wrap", "facet_grid", "theme", "labs",
             "scale_x_continuous", "dplyr", "select", "filter", "mutate", "arrange", "group_by", "summarize",
             "summarise", "left_join", "right_join", "inner_join", "full_join", "tidyr", "gather", "spread",
             "pivot_longer", "pivot_wider", "data.table", "fread", "fwrite",
         }},
    };
    // At #' both comment patterns fit, so the documentation form stands first. A raw string such
    // as r"(a "b" c)" closes only at a parenthesis plus quote, so its inner quotes do not end it.
    // For x <- function(a), the first function pattern spans from x through the word function; the
    // second takes a called name and leaves the parenthesis outside through its lookahead. Numbers
    // run from special to plain: 3.14 needs the decimal pattern, since the last integer pattern
    // would take just the 3, and 10L needs the suffix pattern, since L leaves no word boundary
    // after 10.
    contains = {
        Mode("comment.doc", R"re(#')re", "\n"),
        Mode("comment", R"re(#)re", "\n"),
        Mode("function", R"re(\b([a-zA-Z_][a-zA-Z0-9._]*)\s*(?:=|<-)\s*function)re"),
        Mode("function", R"re(\b[a-zA-Z_][a-zA-Z0-9._]*\s*(?=\())re"),
        Mode("string", R"re([rR]"\()re", R"re(\)")re"),
        Mode("string", R"re([rR]'\()re", R"re(\)')re"),
        CommonModes::stringDouble(),
        CommonModes::stringSingle(),
        Mode("string", R"re(`)re", R"re(`)re"),
        Mode("number", R"re(\b0[xX][0-9a-fA-F]+[Ll]?\b)re"),
        Mode("number", R"re(\b\d+\.?\d*[eE][+-]?\d+[Ll]?\b)re"),
        Mode("number", R"re(\b\d+\.\d+[Ll]?\b)re"),
        Mode("number", R"re(\b\d+[Ll]\b)re"),
        Mode("number", R"re(\b\d+\b)re"),
        Mode("number", R"re(\b(?:Inf|NaN)\b)re"),
    };
}
