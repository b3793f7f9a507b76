/*
 * Describes C++ to the highlighter: the constructor assigns word lists and patterns to the
 * inherited fields, and the object then serves as a lookup table. Much of the C vocabulary is
 * repeated here, since this table derives directly from the common base and takes nothing from the
 * C table. A change to a word or pattern that both languages share therefore has to be made in
 * both places.
 */
#include "core/highlighter/Languages/CppLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data. The order of the classes and modes decides which match wins where two meet, so
// both stay exactly as listed, words listed twice included.
CppLanguage::CppLanguage() {
    name = "C++";
    // These are mostly file endings used as fence words. The words c and h are absent because the
    // C table claims them, and a word claimed twice goes to just one table, by registration order.
    aliases = QStringList{"cpp", "cc", "cxx", "c++", "hpp", "hh", "hxx", "h++"};
    caseInsensitive = false;
    // The words true, false and nullptr stand in both keyword and literal, so the order of these
    // two classes matters for them; NULL is listed as a literal only. Note that wchar_t is a
    // keyword here but a built_in in the C table, matching its status in each language.
    keywords = Keywords{
        {"keyword",
         {
             "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum",
             "extern", "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict",
             "return", "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union",
             "unsigned", "void", "volatile", "while", "alignas", "alignof", "and", "and_eq", "asm", "bitand",
             "bitor", "bool", "catch", "class", "compl", "concept", "const_cast", "consteval", "constexpr",
             "constinit", "co_await", "co_return", "co_yield", "decltype", "delete", "dynamic_cast",
             "explicit", "export", "false", "friend", "mutable", "namespace", "new", "noexcept", "not",
             "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
             "reinterpret_cast", "requires", "static_assert", "static_cast", "template", "this",
             "thread_local", "throw", "true", "try", "typeid", "typename", "using", "virtual", "wchar_t",
             "xor", "xor_eq",
         }},
        {"literal",
         {
             "true", "false", "nullptr", "NULL",
         }},
        {"built_in",
         {
             "std", "string", "wstring", "vector", "list", "deque", "set", "multiset", "map", "multimap",
             "unordered_set", "unordered_multiset", "unordered_map", "unordered_multimap", "stack", "queue",
             "priority_queue", "array", "bitset", "valarray", "unique_ptr", "shared_ptr", "weak_ptr",
             "auto_ptr", "iostream", "istream", "ostream", "fstream", "ifstream", "ofstream", "stringstream",
             "istringstream", "ostringstream", "cin", "cout", "cerr", "clog", "wcin", "wcout", "wcerr",
             "wclog", "sort", "find", "find_if", "count", "count_if", "transform", "copy", "remove",
             "remove_if", "replace", "replace_if", "fill", "reverse", "rotate", "unique", "lower_bound",
             "upper_bound", "binary_search", "max", "min", "swap", "accumulate", "for_each", "iterator",
             "const_iterator", "reverse_iterator", "const_reverse_iterator", "begin", "end", "rbegin",
             "rend", "cbegin", "cend", "crbegin", "crend", "pair", "make_pair", "tuple", "make_tuple",
             "optional", "variant", "any", "move", "forward", "declval", "allocator", "make_unique",
             "make_shared", "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t",
             "uint64_t", "size_t", "ptrdiff_t", "nullptr_t", "printf", "scanf", "malloc", "calloc",
             "realloc", "free", "strlen", "strcpy", "strcmp", "memcpy", "memset", "exception",
             "runtime_error", "logic_error", "out_of_range", "invalid_argument", "bad_alloc", "bad_cast",
             "bad_typeid",
         }},
    };
    // The raw string mode ends only at a parenthesis followed by a quote, so the inner quotes of
    // R"(a "b" c)" do not close it. Prefixed strings use a star and accept an empty L"", while the
    // character forms use a plus and need at least one character or escape. In enum class Color
    // the class pattern starts at class and takes the name with it. Binary literals need their own
    // pattern: in 0b1011u the decimal one fails after the 0, where no word boundary follows. All
    // number modes share one class, so an overlap such as 017, octal and decimal alike, does not
    // change the colour.
    contains = {
        Mode("meta", R"re(^\s*#\s*(?:include|define|undef|if|ifdef|ifndef|else|elif|endif|error|pragma|line|warning)\b.*$)re"),
        Mode("comment", "//", "\n"),
        Mode("comment", R"re(/\*)re", R"re(\*/)re"),
        Mode("meta", R"re(template\s*<)re", ">"),
        Mode("class", R"re(\b(?:class|struct)\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("class", R"re(\bnamespace\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("function", R"re(\b[a-zA-Z_][a-zA-Z0-9_]*\s*(?=\())re"),
        Mode("string", R"re(R"\()re", R"re(\)")re"),
        CommonModes::stringDouble(),
        Mode("string", R"re('(?:[^'\\]|\\.)+')re"),
        Mode("string", R"re(L'(?:[^'\\]|\\.)+')re"),
        Mode("string", R"re(u'(?:[^'\\]|\\.)+')re"),
        Mode("string", R"re(U'(?:[^'\\]|\\.)+')re"),
        Mode("string", R"re(L"(?:[^"\\]|\\.)*")re"),
        Mode("string", R"re(u8"(?:[^"\\]|\\.)*")re"),
        Mode("string", R"re(u"(?:[^"\\]|\\.)*")re"),
        Mode("string", R"re(U"(?:[^"\\]|\\.)*")re"),
        Mode("number", R"re(\b0[bB][01]+[uUlL]*\b)re"),
        Mode("number", R"re(\b0[xX][0-9a-fA-F]+[uUlL]*\b)re"),
        Mode("number", R"re(\b0[0-7]+[uUlL]*\b)re"),
        Mode("number", R"re(\b\d+\.\d+[fFlL]?\b)re"),
        Mode("number", R"re(\b\d+[eE][+-]?\d+[fFlL]?\b)re"),
        Mode("number", R"re(\b\d+\.\d+[eE][+-]?\d+[fFlL]?\b)re"),
        Mode("number", R"re(\b\d+(?:'\d+)*[uUlL]*\b)re"),
        Mode("number", R"re(\b\d+[uUlL]*\b)re"),
    };
}
