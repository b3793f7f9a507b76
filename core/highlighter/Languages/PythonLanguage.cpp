/*
 * Sets up the Python table for the code-block highlighter in a single constructor. Words that can
 * be recognised by spelling alone are listed by class; comments, decorators, definitions, strings
 * and numbers are described by patterns. Strings take up the largest share of the modes, because
 * Python combines two quote characters with triple quoting and letter prefixes.
 */
#include "core/highlighter/Languages/PythonLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data: the order of the classes and of the modes decides what wins where matches meet,
// so both stay exactly as listed, words listed twice included.
PythonLanguage::PythonLanguage() {
    name = "Python";
    aliases = QStringList{"py", "gyp", "ipython"};
    // Python tells True, False and None from true, false and none, so folding case would mark
    // ordinary names as literals.
    caseInsensitive = false;
    // The names self and cls are conventions, not real built-ins, but are styled with them. In
    // Python match and case are also valid identifiers, which a word list cannot distinguish.
    keywords = Keywords{
        {"keyword",
         {
             "and", "as", "assert", "async", "await", "break", "case", "class", "continue", "def", "del",
             "elif", "else", "except", "finally", "for", "from", "global", "if", "import", "in", "is",
             "lambda", "match", "nonlocal", "not", "or", "pass", "raise", "return", "try", "while", "with",
             "yield",
         }},
        {"literal",
         {
             "True", "False", "None",
         }},
        {"built_in",
         {
             "abs", "all", "any", "ascii", "bin", "bool", "breakpoint", "bytearray", "bytes", "callable",
             "chr", "classmethod", "compile", "complex", "delattr", "dict", "dir", "divmod", "enumerate",
             "eval", "exec", "filter", "float", "format", "frozenset", "getattr", "globals", "hasattr",
             "hash", "help", "hex", "id", "input", "int", "isinstance", "issubclass", "iter", "len", "list",
             "locals", "map", "max", "memoryview", "min", "next", "object", "oct", "open", "ord", "pow",
             "print", "property", "range", "repr", "reversed", "round", "set", "setattr", "slice", "sorted",
             "staticmethod", "str", "sum", "super", "tuple", "type", "vars", "zip", "BaseException",
             "Exception", "ArithmeticError", "AssertionError", "AttributeError", "BlockingIOError",
             "BrokenPipeError", "BufferError", "BytesWarning", "ChildProcessError", "ConnectionError",
             "EOFError", "EnvironmentError", "FileExistsError", "FileNotFoundError", "FloatingPointError",
             "FutureWarning", "GeneratorExit", "IOError", "ImportError", "ImportWarning", "IndentationError",
             "IndexError", "InterruptedError", "IsADirectoryError", "KeyError", "KeyboardInterrupt",
             "LookupError", "MemoryError", "ModuleNotFoundError", "NameError", "NotADirectoryError",
             "NotImplementedError", "OSError", "OverflowError", "PendingDeprecationWarning",
             "PermissionError", "ProcessLookupError", "RecursionError", "ReferenceError", "ResourceWarning",
             "RuntimeError", "RuntimeWarning", "StopAsyncIteration", "StopIteration", "SyntaxError",
             "SyntaxWarning", "SystemError", "SystemExit", "TabError", "TimeoutError", "TypeError",
             "UnboundLocalError", "UnicodeDecodeError", "UnicodeEncodeError", "UnicodeError",
             "UnicodeTranslateError", "UnicodeWarning", "UserWarning", "ValueError", "Warning",
             "ZeroDivisionError", "__import__", "__name__", "__doc__", "__file__", "__dict__", "__class__",
             "self", "cls",
         }},
    };
    // Triple quotes precede single ones because each also begins with the single form, which could
    // otherwise read the first two quotes as an empty string. The f modes include the prefix in
    // their opener. The r modes match a whole string in one pattern: a backslash consumes the next
    // character, so r"a\"b" stays one match. A decorator such as @app.route is taken with its
    // dotted parts. Each raw literal closes only at )re followed by a quote, so the quotes inside
    // these patterns need no C++ escaping.
    contains = {
        Mode("comment", R"re(#)re", "\n"),
        Mode("meta", R"re(@[a-zA-Z_][a-zA-Z0-9_]*(?:\.[a-zA-Z_][a-zA-Z0-9_]*)*)re"),
        Mode("function", R"re(\bdef\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("class", R"re(\bclass\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("string", R"re(""")re", R"re(""")re"),
        Mode("string", R"re(''')re", R"re(''')re"),
        Mode("string", R"re(f")re", R"re(")re"),
        Mode("string", R"re(f')re", R"re(')re"),
        CommonModes::stringDouble(),
        CommonModes::stringSingle(),
        Mode("string", R"re(r"(?:[^"\\]|\\.)*")re"),
        Mode("string", R"re(r'(?:[^'\\]|\\.)*')re"),
        CommonModes::number(),
        Mode("number", R"re(\b0[xX][0-9a-fA-F]+\b)re"),
        Mode("number", R"re(\b0[oO][0-7]+\b)re"),
        Mode("number", R"re(\b0[bB][01]+\b)re"),
    };
}
