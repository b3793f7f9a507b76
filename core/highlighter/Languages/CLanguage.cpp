/*
 * Fills the highlighter's table for C by assigning the five inherited fields in the constructor;
 * no matching happens here. Colour comes from two separate sources: word lists grouped by class,
 * and modes, which describe text that no word list can, such as comments and numbers. A mode with
 * two arguments matches a single pattern, while a third argument gives the pattern that ends the
 * stretch.
 */
#include "core/highlighter/Languages/CLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data: the order of the classes and of the modes decides what wins where matches meet,
// so both stay exactly as listed, words listed twice included.
CLanguage::CLanguage() {
    name = "C";
    // The word h selects C. The C++ table lists hpp, hh, hxx and h++ but leaves plain h to this
    // one.
    aliases = QStringList{"c", "h"};
    caseInsensitive = false;
    keywords = Keywords{
        {"keyword",
         {
             "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum",
             "extern", "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict",
             "return", "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union",
             "unsigned", "void", "volatile", "while", "_Bool", "_Complex", "_Imaginary", "_Alignas",
             "_Alignof", "_Atomic", "_Generic", "_Noreturn", "_Static_assert", "_Thread_local",
         }},
        {"literal",
         {
             "true", "false", "NULL",
         }},
        {"built_in",
         {
             "printf", "scanf", "fprintf", "fscanf", "sprintf", "sscanf", "fopen", "fclose", "fread",
             "fwrite", "fgets", "fputs", "fgetc", "fputc", "getchar", "putchar", "puts", "gets", "fseek",
             "ftell", "rewind", "feof", "ferror", "malloc", "calloc", "realloc", "free", "exit", "abort",
             "atexit", "atoi", "atof", "atol", "strtol", "strtod", "rand", "srand", "abs", "labs", "div",
             "ldiv", "qsort", "bsearch", "strlen", "strcpy", "strncpy", "strcat", "strncat", "strcmp",
             "strncmp", "strchr", "strrchr", "strstr", "strtok", "memcpy", "memmove", "memset", "memcmp",
             "memchr", "sin", "cos", "tan", "asin", "acos", "atan", "atan2", "sinh", "cosh", "tanh", "exp",
             "log", "log10", "pow", "sqrt", "ceil", "floor", "fabs", "fmod", "time", "clock", "difftime",
             "mktime", "strftime", "gmtime", "localtime", "isalnum", "isalpha", "isdigit", "islower",
             "isupper", "isspace", "toupper", "tolower", "assert", "size_t", "ptrdiff_t", "wchar_t", "FILE",
             "time_t", "clock_t",
         }},
    };
    // The function pattern takes a name and the blanks after it, but its lookahead leaves out the
    // parenthesis: in puts (s) it covers puts and the blank. A quoted character needs at least one
    // character or escape, so '\'' matches whole and an empty pair does not. The last pattern also
    // fits the 3 of 3.14, so the fraction patterns must stay above it; it cannot take the 0 of
    // 0x1F, because no word boundary follows that 0.
    contains = {
        Mode("meta", R"re(^\s*#\s*(?:include|define|undef|if|ifdef|ifndef|else|elif|endif|error|pragma|line)\b.*$)re"),
        Mode("comment", R"re(//)re", "\n"),
        Mode("comment", R"re(/\*)re", R"re(\*/)re"),
        Mode("function", R"re(\b[a-zA-Z_][a-zA-Z0-9_]*\s*(?=\())re"),
        CommonModes::stringDouble(),
        Mode("string", R"re('(?:[^'\\]|\\.)+')re"),
        Mode("number", R"re(\b0[xX][0-9a-fA-F]+[uUlL]*\b)re"),
        Mode("number", R"re(\b0[0-7]+[uUlL]*\b)re"),
        Mode("number", R"re(\b\d+\.\d+[fFlL]?\b)re"),
        Mode("number", R"re(\b\d+[eE][+-]?\d+[fFlL]?\b)re"),
        Mode("number", R"re(\b\d+\.\d+[eE][+-]?\d+[fFlL]?\b)re"),
        Mode("number", R"re(\b\d+[uUlL]*\b)re"),
    };
}
