/*
 * Builds the Rust table in the constructor: identity first, then fixed words grouped by class,
 * then patterns for pieces that a word list cannot describe, such as comments, strings, macros and
 * numbers. The result lives in members inherited from LanguageDefinition and nothing is matched
 * here. A Mode compiles its patterns on construction, and one that fails to compile leaves that
 * mode without a regex, so a typing slip in a pattern shows up as missing colour.
 */
#include "core/highlighter/Languages/RustLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data. The order of the classes and modes decides which match wins where two meet, so
// both stay exactly as listed, words listed twice included.
RustLanguage::RustLanguage() {
    name = "Rust";
    aliases = QStringList{"rs"};
    // Folding case would merge words that differ in Rust: fn is a keyword and Fn a trait, box is a
    // reserved word and Box a type, self is a value and Self a type.
    caseInsensitive = false;
    // The words true and false appear under keyword as well as literal, so the order of these two
    // classes matters for them. Macro names such as println and assert_eq are listed without their
    // exclamation mark; the form with the mark is covered by a function pattern in the modes.
    keywords = Keywords{
        {"keyword",
         {
             "as", "async", "await", "break", "const", "continue", "crate", "dyn", "else", "enum", "extern",
             "false", "fn", "for", "if", "impl", "in", "let", "loop", "match", "mod", "move", "mut", "pub",
             "ref", "return", "self", "Self", "static", "struct", "super", "trait", "true", "type", "unsafe",
             "use", "where", "while", "abstract", "become", "box", "do", "final", "macro", "override",
             "priv", "typeof", "unsized", "virtual", "yield", "try",
         }},
        {"literal",
         {
             "true", "false",
         }},
        {"built_in",
         {
             "bool", "char", "str", "i8", "i16", "i32", "i64", "i128", "isize", "u8", "u16", "u32", "u64",
             "u128", "usize", "f32", "f64", "String", "Vec", "Box", "Option", "Result", "Some", "None", "Ok",
             "Err", "HashMap", "HashSet", "BTreeMap", "BTreeSet", "LinkedList", "VecDeque", "BinaryHeap",
             "Rc", "Arc", "Cell", "RefCell", "Cow", "Mutex", "RwLock", "Path", "PathBuf", "OsString",
             "OsStr", "Copy", "Clone", "Debug", "Display", "Default", "Drop", "Eq", "PartialEq", "Ord",
             "PartialOrd", "Hash", "Iterator", "IntoIterator", "FromIterator", "Extend", "From", "Into",
             "AsRef", "AsMut", "Deref", "DerefMut", "Add", "Sub", "Mul", "Div", "Rem", "Not", "BitAnd",
             "BitOr", "BitXor", "Shl", "Shr", "Index", "IndexMut", "Fn", "FnMut", "FnOnce", "Read", "Write",
             "Seek", "BufRead", "Send", "Sync", "Sized", "Unpin", "println", "print", "eprintln", "eprint",
             "format", "panic", "assert", "assert_eq", "assert_ne", "debug_assert", "debug_assert_eq",
             "debug_assert_ne", "vec", "concat", "include", "include_str", "include_bytes", "env",
             "option_env", "cfg", "line", "column", "file", "stringify", "module_path", "compile_error",
             "unimplemented", "unreachable", "todo", "matches", "dbg", "write", "writeln", "unwrap",
             "expect", "unwrap_or", "unwrap_or_else", "unwrap_or_default", "map", "and_then", "or_else",
             "filter", "collect", "iter", "into_iter", "iter_mut", "len", "is_empty", "push", "pop",
             "insert", "remove", "clear", "get", "get_mut", "contains", "split", "join", "trim", "to_string",
             "to_owned", "clone", "chars", "bytes", "lines", "parse", "replace", "std", "core", "alloc",
             "collections", "sync", "thread", "io", "fs", "net", "process", "time", "env", "path", "fmt",
             "mem", "ptr", "slice", "convert", "ops", "cmp", "any", "marker",
         }},
    };
    contains = {
        Mode("comment.doc", "///", "\n"),
        Mode("comment.doc", "//!", "\n"),
        Mode("comment.doc", R"re(/\*\*)re", R"re(\*/)re"),
        Mode("comment.doc", R"re(/\*!)re", R"re(\*/)re"),
        Mode("comment", R"re(/\*)re", R"re(\*/)re"),
        Mode("comment", "//", "\n"),
        Mode("meta", R"re(#!?\[)re", R"re(\])re"),
        Mode("meta", R"re('[a-zA-Z_][a-zA-Z0-9_]*\b)re"),
        Mode("function", R"re(\b[a-zA-Z_][a-zA-Z0-9_]*!)re"),
        Mode("function", R"re(\bfn\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("class", R"re(\b(?:struct|enum|trait|type|union)\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("string", R"re(r#+")re", R"re("#+)re"),
        Mode("string", R"re(r")re", R"re(")re"),
        Mode("string", R"re(b")re", R"re(")re"),
        Mode("string", R"re(br#+")re", R"re("#+)re"),
        Mode("string", R"re(br")re", R"re(")re"),
        CommonModes::stringDouble(),
        Mode("string", R"re('(?:[^'\\]|\\.)+')re"),
        Mode("string", R"re(b'(?:[^'\\]|\\.)+')re"),
        Mode("number", R"re(\b0b[01_]+(?:[ui](?:8|16|32|64|128|size))?\b)re"),
        Mode("number", R"re(\b0o[0-7_]+(?:[ui](?:8|16|32|64|128|size))?\b)re"),
        Mode("number", R"re(\b0x[0-9a-fA-F_]+(?:[ui](?:8|16|32|64|128|size))?\b)re"),
        Mode("number", R"re(\b\d[0-9_]*(?:\.[0-9_]+)?[eE][+-]?[0-9_]+(?:f(?:32|64))?\b)re"),
        Mode("number", R"re(\b\d[0-9_]*\.[0-9_]+(?:f(?:32|64))?\b)re"),
        Mode("number", R"re(\b\d[0-9_]*(?:[ui](?:8|16|32|64|128|size)|f(?:32|64))\b)re"),
        Mode("number", R"re(\b\d[0-9_]*\b)re"),
    };
}
