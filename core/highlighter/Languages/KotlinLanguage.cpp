/*
 * Describes Kotlin to the code-block highlighter as data set up in a constructor; no text is
 * scanned here. Reserved words, literals and common library names are given as word lists, and
 * constructs with a shape of their own, such as comments, annotations, declarations, strings and
 * numbers, as regular expressions. The two parts overlap on purpose-built words like class and
 * fun, which appear in the keyword list and also open a declaration pattern that takes in the name
 * after them.
 */
#include "core/highlighter/Languages/KotlinLanguage.h"

// Plain data: the order of the classes and of the modes decides what wins where matches meet,
// so both stay exactly as listed, words listed twice included.
KotlinLanguage::KotlinLanguage() {
    name = "Kotlin";
    aliases = QStringList{"kt", "kts"};
    // Case carries meaning across the classes: set is a keyword while Set is a built_in, and flow
    // and Flow are separate entries. Folding case would make set and Set collide in two classes.
    caseInsensitive = false;
    // The names async, launch, delay and yield are under built_in because in Kotlin they are
    // library functions, whereas suspend is part of the language. The lists carry no context:
    // data, get and file are also legal identifiers in Kotlin, and a list entry cannot tell the
    // two uses apart. The word value is in no list and is covered only by the "value class"
    // pattern below.
    keywords = Keywords{
        {"keyword",
         {
             "abstract", "actual", "annotation", "as", "break", "by", "catch", "class", "companion", "const",
             "constructor", "continue", "crossinline", "data", "do", "dynamic", "else", "enum", "expect",
             "external", "final", "finally", "for", "fun", "get", "if", "import", "in", "infix", "init",
             "inline", "inner", "interface", "internal", "is", "lateinit", "noinline", "object", "open",
             "operator", "out", "override", "package", "private", "protected", "public", "reified", "return",
             "sealed", "set", "super", "suspend", "tailrec", "this", "throw", "try", "typealias", "typeof",
             "val", "var", "vararg", "when", "where", "while", "by", "catch", "constructor", "delegate",
             "dynamic", "field", "file", "finally", "get", "import", "init", "param", "property", "receiver",
             "set", "setparam", "where", "actual", "abstract", "annotation", "companion", "const",
             "crossinline", "data", "enum", "expect", "external", "final", "infix", "inline", "inner",
             "internal", "lateinit", "noinline", "open", "operator", "out", "override", "private",
             "protected", "public", "reified", "sealed", "suspend", "tailrec", "vararg",
         }},
        {"literal",
         {
             "true", "false", "null",
         }},
        {"built_in",
         {
             "Boolean", "Byte", "Char", "Double", "Float", "Int", "Long", "Short", "String", "Unit",
             "Nothing", "Any", "UByte", "UShort", "UInt", "ULong", "Array", "BooleanArray", "ByteArray",
             "CharArray", "DoubleArray", "FloatArray", "IntArray", "LongArray", "ShortArray", "UByteArray",
             "UShortArray", "UIntArray", "ULongArray", "List", "MutableList", "Set", "MutableSet", "Map",
             "MutableMap", "ArrayList", "HashMap", "HashSet", "LinkedHashMap", "LinkedHashSet", "Collection",
             "MutableCollection", "Iterable", "MutableIterable", "Sequence", "Iterator", "MutableIterator",
             "ListIterator", "MutableListIterator", "IntRange", "LongRange", "CharRange", "ClosedRange",
             "OpenEndRange", "IntProgression", "LongProgression", "CharProgression", "Result", "Pair",
             "Triple", "print", "println", "readLine", "readln", "TODO", "require", "requireNotNull",
             "check", "checkNotNull", "error", "assert", "repeat", "run", "with", "let", "also", "apply",
             "takeIf", "takeUnless", "lazy", "runCatching", "listOf", "mutableListOf", "arrayListOf",
             "setOf", "mutableSetOf", "hashSetOf", "linkedSetOf", "sortedSetOf", "mapOf", "mutableMapOf",
             "hashMapOf", "linkedMapOf", "sortedMapOf", "emptyList", "emptySet", "emptyMap", "listOfNotNull",
             "arrayOf", "arrayOfNulls", "emptyArray", "buildString", "StringBuilder", "launch", "async",
             "runBlocking", "withContext", "coroutineScope", "supervisorScope", "delay", "yield", "Job",
             "Deferred", "CoroutineScope", "CoroutineContext", "Dispatchers", "Flow", "flow", "flowOf",
             "StateFlow", "SharedFlow", "Channel", "Lazy", "ObservableProperty", "Delegates", "KClass",
             "KFunction", "KProperty", "KType", "KCallable", "Deprecated", "Suppress", "SuppressWarnings",
             "JvmStatic", "JvmField", "JvmOverloads", "JvmName", "Throws", "Synchronized", "Volatile",
             "Transient", "Exception", "RuntimeException", "IllegalArgumentException",
             "IllegalStateException", "IndexOutOfBoundsException", "NoSuchElementException",
             "NullPointerException", "ClassCastException", "NumberFormatException",
             "UnsupportedOperationException", "ArithmeticException", "Comparable", "Comparator", "Regex",
             "MatchResult", "MatchGroup", "kotlin.math", "maxOf", "minOf", "coerceIn", "coerceAtLeast",
             "coerceAtMost",
         }},
    };
    contains = {
        Mode("comment.doc", R"re(/\*\*)re", R"re(\*/)re"),
        Mode("comment", R"re(/\*)re", R"re(\*/)re"),
        Mode("comment", R"re(//)re", "\n"),
        Mode("meta", R"re(@[a-zA-Z_][a-zA-Z0-9_]*(?:::[a-zA-Z_][a-zA-Z0-9_]*)?)re"),
        Mode("meta", R"re([a-zA-Z_][a-zA-Z0-9_]*@)re"),
        Mode("class", R"re(\b(?:class|interface|object|enum class|data class|sealed class|sealed interface|value class|annotation class)\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("function", R"re(\bfun\s+(?:<[^>]*>\s+)?([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("function", R"re(\b(?:val|var)\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("string", R"re(""")re", R"re(""")re"),
        Mode("string", R"re(")re", R"re(")re"),
        Mode("string", R"re('(?:[^'\\]|\\.)+')re"),
        Mode("number", R"re(\b0[bB][01_]+[uU]?[lL]?\b)re"),
        Mode("number", R"re(\b0[xX][0-9a-fA-F_]+[uU]?[lL]?\b)re"),
        Mode("number", R"re(\b\d[0-9_]*\.[0-9_]+(?:[eE][+-]?[0-9_]+)?[fFdD]?\b)re"),
        Mode("number", R"re(\b\d[0-9_]*[eE][+-]?[0-9_]+[fFdD]?\b)re"),
        Mode("number", R"re(\b\d[0-9_]*[uU]?[lL]?\b)re"),
    };
}
