/*
 * Describes PHP to the code-block highlighter through fields set in the constructor. Word lists
 * cover the language and its standard classes and interfaces. The modes cover comments, strings,
 * numbers, variables, the tags that switch between PHP and surrounding markup, and the names in
 * declarations. A variable has its own mode because the dollar sign is what separates it from a
 * listed word.
 */
#include "core/highlighter/Languages/PHPLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data: the order of the classes and of the modes decides what wins where matches meet,
// so both stay exactly as listed, words listed twice included.
PHPLanguage::PHPLanguage() {
    name = "PHP";
    aliases = QStringList{"php"};
    // Matching by exact case is the reason the literal list spells out both true and TRUE, and
    // likewise for false and null.
    caseInsensitive = false;
    // The word static is a modifier under keyword and also appears under built_in beside self and
    // parent, which PHP uses as class references. The class order decides which of the two it
    // gets.
    keywords = Keywords{
        {"keyword",
         {
             "abstract", "bool", "boolean", "class", "final", "public", "private", "protected", "static",
             "interface", "trait", "and", "as", "break", "callable", "case", "catch", "continue", "declare",
             "default", "do", "double", "else", "elseif", "empty", "enddeclare", "endfor", "endforeach",
             "endif", "endswitch", "endwhile", "enum", "eval", "extends", "finally", "for", "foreach",
             "from", "function", "global", "goto", "if", "implements", "instanceof", "insteadof", "int",
             "integer", "isset", "iterable", "list", "match", "mixed", "new", "never", "object", "or",
             "readonly", "real", "return", "string", "switch", "throw", "try", "unset", "use", "var", "void",
             "while", "xor", "yield", "die", "echo", "exit", "include", "include_once", "print", "require",
             "require_once", "var_dump",
         }},
        {"literal",
         {
             "true", "false", "null", "TRUE", "FALSE", "NULL",
         }},
        {"built_in",
         {
             "ArrayAccess", "BackedEnum", "Closure", "Error", "AppendIterator", "ArgumentCountError",
             "ArithmeticError", "ArrayIterator", "ArrayObject", "AssertionError", "BadFunctionCallException",
             "BadMethodCallException", "CachingIterator", "CallbackFilterIterator", "CompileError",
             "Countable", "DirectoryIterator", "DivisionByZeroError", "DomainException", "EmptyIterator",
             "ErrorException", "Exception", "FilesystemIterator", "FilterIterator", "GlobIterator",
             "InfiniteIterator", "InvalidArgumentException", "IteratorIterator", "LengthException",
             "LimitIterator", "LogicException", "MultipleIterator", "NoRewindIterator",
             "OutOfBoundsException", "OutOfRangeException", "OuterIterator", "OverflowException",
             "ParentIterator", "ParseError", "RangeException", "RecursiveArrayIterator",
             "RecursiveCachingIterator", "RecursiveCallbackFilterIterator", "RecursiveDirectoryIterator",
             "RecursiveFilterIterator", "RecursiveIterator", "RecursiveIteratorIterator",
             "RecursiveRegexIterator", "RecursiveTreeIterator", "RegexIterator", "RuntimeException",
             "SeekableIterator", "SplDoublyLinkedList", "SplFileInfo", "SplFileObject", "SplFixedArray",
             "SplHeap", "SplMaxHeap", "SplMinHeap", "SplObjectStorage", "SplObserver", "SplPriorityQueue",
             "SplQueue", "SplStack", "SplSubject", "SplTempFileObject", "TypeError", "UnderflowException",
             "UnexpectedValueException", "UnhandledMatchError", "Stringable", "Throwable", "Traversable",
             "UnitEnum", "WeakReference", "WeakMap", "Directory", "__PHP_Incomplete_Class", "parent",
             "php_user_filter", "self", "static", "stdClass",
         }},
    };
    // In the line comments three adjacent literals join into one pattern, //[^ plus a real newline
    // plus ]*, so the match stops before the line end and also works on a last line without one.
    // On <?php both tag patterns fit, but the shorter covers just <?. The variable mode takes
    // $list whole, although list is a keyword. In 1_000.50 the underscore group takes _000 and the
    // fraction .50; an underscore must have digits on both sides. For "implements A, B" group 1 is
    // the full text "A, B", not one name.
    contains = {
        Mode("comment", R"re(/\*)re", R"re(\*/)re"),
        Mode("comment", R"re(//[^)re" "\n" R"re(]*)re"),
        Mode("comment", R"re(#[^)re" "\n" R"re(]*)re"),
        CommonModes::stringDouble(),
        CommonModes::stringSingle(),
        Mode("number", R"re(\b(0[xX][0-9a-fA-F]+|0[bB][01]+|0[oO][0-7]+|\d+(?:_\d+)*(?:\.\d+(?:_\d+)*)?(?:[eE][+-]?\d+)?)\b)re"),
        Mode("variable", R"re(\$[a-zA-Z_][a-zA-Z0-9_]*\b)re"),
        Mode("meta", R"re(<\?php\b)re"),
        Mode("meta", R"re(<\?(?!=\?))re"),
        Mode("meta", R"re(\?>)re"),
        Mode("class", R"re(\b(?:class|interface|trait)\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("class", R"re(\bextends\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("class", R"re(\bimplements\s+([a-zA-Z_][a-zA-Z0-9_]*(?:\s*,\s*[a-zA-Z_][a-zA-Z0-9_]*)*))re"),
        Mode("function", R"re(\b(?:fn|function)\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
    };
}
