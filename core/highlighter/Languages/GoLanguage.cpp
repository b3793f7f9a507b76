/*
 * Provides the Go table: the constructor stores word lists and patterns in the inherited fields
 * and does nothing else. Unlike the C-family tables, it uses no shared modes and spells out its
 * double-quoted string as a begin and end pair. Functions are also treated differently, as the
 * pattern looks for a declaration introduced by func and not for a name before a parenthesis.
 */
#include "core/highlighter/Languages/GoLanguage.h"

// Plain data: the order of the classes and of the modes decides what wins where matches meet,
// so both stay exactly as listed, words listed twice included.
GoLanguage::GoLanguage() {
    name = "Go";
    aliases = QStringList{"go", "golang"};
    // Case carries meaning in these lists: map is a keyword and Map a built_in, and Go itself uses
    // a capital first letter to mark exported names.
    caseInsensitive = false;
    // Library names are listed without their package, so the Now of time.Now and a function of the
    // user's own called Now are the same word to this table. Predeclared names such as len, error
    // and any share the class with them.
    keywords = Keywords{
        {"keyword",
         {
             "break", "case", "chan", "const", "continue", "default", "defer", "else", "fallthrough", "for",
             "func", "go", "goto", "if", "import", "interface", "map", "package", "range", "return",
             "select", "struct", "switch", "type", "var",
         }},
        {"literal",
         {
             "true", "false", "nil", "iota",
         }},
        {"built_in",
         {
             "bool", "byte", "rune", "string", "error", "int", "int8", "int16", "int32", "int64", "uint",
             "uint8", "uint16", "uint32", "uint64", "uintptr", "float32", "float64", "complex64",
             "complex128", "append", "cap", "close", "complex", "copy", "delete", "imag", "len", "make",
             "new", "panic", "print", "println", "real", "recover", "any", "comparable", "Print", "Printf",
             "Println", "Sprint", "Sprintf", "Sprintln", "Fprint", "Fprintf", "Fprintln", "Scan", "Scanf",
             "Scanln", "Fscan", "Fscanf", "Fscanln", "Sscan", "Sscanf", "Sscanln", "Errorf", "New", "Is",
             "As", "Unwrap", "Reader", "Writer", "ReadWriter", "ReadCloser", "WriteCloser",
             "ReadWriteCloser", "Copy", "ReadAll", "ReadFull", "WriteString", "EOF", "Closer", "File",
             "Open", "Create", "OpenFile", "Stdin", "Stdout", "Stderr", "Args", "Getenv", "Setenv", "Exit",
             "Remove", "RemoveAll", "Mkdir", "MkdirAll", "Chdir", "Getwd", "Time", "Duration", "Now",
             "Since", "Until", "Sleep", "After", "Ticker", "Timer", "Parse", "ParseDuration", "Second",
             "Minute", "Hour", "Millisecond", "Microsecond", "Nanosecond", "Contains", "ContainsAny",
             "Count", "HasPrefix", "HasSuffix", "Index", "Join", "Replace", "Split", "ToLower", "ToUpper",
             "Trim", "TrimSpace", "Builder", "Atoi", "Itoa", "ParseBool", "ParseFloat", "ParseInt",
             "ParseUint", "FormatBool", "FormatFloat", "FormatInt", "FormatUint", "Buffer", "Equal",
             "Compare", "Mutex", "RWMutex", "WaitGroup", "Once", "Cond", "Pool", "Map", "Lock", "Unlock",
             "RLock", "RUnlock", "Wait", "Done", "Add", "Context", "Background", "TODO", "WithCancel",
             "WithDeadline", "WithTimeout", "WithValue", "Request", "Response", "Client", "Server",
             "Handler", "HandlerFunc", "Get", "Post", "Head", "ListenAndServe", "Handle", "HandleFunc",
             "StatusOK", "StatusNotFound", "StatusInternalServerError", "Marshal", "Unmarshal", "Encoder",
             "Decoder", "RawMessage", "Regexp", "Compile", "MustCompile", "Match", "MatchString",
             "FindString", "FindAllString", "Sort", "Slice", "Strings", "Ints", "Float64s", "Search", "Abs",
             "Ceil", "Floor", "Max", "Min", "Pow", "Sqrt", "Round", "Sin", "Cos", "Tan", "Pi", "E", "Inf",
             "NaN", "IsNaN", "IsInf",
         }},
    };
    // The optional group in the function pattern skips a method receiver: func (s *Server) Start
    // yields Start as the captured name, just as func main yields main. In type Server struct two
    // class modes apply, one to type Server and the other to the lone word struct. Between
    // backquotes a backslash has no special meaning, which suits Go's raw strings. A single
    // exponent pattern serves 1e9 and 1.5e9, since its fraction is optional, and it stands above
    // the integer pattern, which would fit the leading 1 of 1.5e9. The hexadecimal pattern also
    // admits a fraction and exponent, as in 0x1.8p3.
    contains = {
        Mode("comment", R"re(/\*)re", R"re(\*/)re"),
        Mode("comment", R"re(//)re", "\n"),
        Mode("function", R"re(\bfunc\s+(?:\([^)]*\)\s+)?([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("class", R"re(\btype\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("class", R"re(\b(?:struct|interface)\b)re"),
        Mode("string", R"re(`)re", R"re(`)re"),
        Mode("string", R"re(")re", R"re(")re"),
        Mode("string", R"re('(?:[^'\\]|\\.)+')re"),
        Mode("number", R"re(\b0[xX][0-9a-fA-F]+(?:\.[0-9a-fA-F]+)?[pP]?[+-]?\d*\b)re"),
        Mode("number", R"re(\b0[oO][0-7]+\b)re"),
        Mode("number", R"re(\b0[bB][01]+\b)re"),
        Mode("number", R"re(\b\d+(?:\.\d+)?[eE][+-]?\d+[i]?\b)re"),
        Mode("number", R"re(\b\d+\.\d+[i]?\b)re"),
        Mode("number", R"re(\b\d+(?:_\d+)*[i]?\b)re"),
        Mode("number", R"re(\b\d+i\b)re"),
    };
}
