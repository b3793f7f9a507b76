/*
 * Holds the Java colouring rules, assigned once in the constructor to the fields inherited from
 * the common base. Words are sorted into the language's own vocabulary, its constants and
 * well-known library classes, while the modes cover comments, annotations, declarations, calls,
 * strings and numbers. Only the double-quoted string is shared with other tables, so a change to
 * that mode affects them as well.
 */
#include "core/highlighter/Languages/JavaLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data. The order of the classes and modes decides which match wins where two meet, so
// both stay exactly as listed, words listed twice included.
JavaLanguage::JavaLanguage() {
    name = "Java";
    aliases = QStringList{"java", "jsp"};
    // Several primitive types differ from their wrapper classes only by the first letter: boolean,
    // byte and long are keywords, while Boolean, Byte and Long are built_in. Ignoring case would
    // merge the pairs.
    caseInsensitive = false;
    // Words that Java reserves only in certain places, such as to, with, record and yield, are
    // listed like the others; the list has no notion of context. The entry non-sealed is the only
    // keyword here that contains a hyphen.
    keywords = Keywords{
        {"keyword",
         {
             "abstract", "assert", "boolean", "break", "byte", "case", "catch", "char", "class", "const",
             "continue", "default", "do", "double", "else", "enum", "extends", "final", "finally", "float",
             "for", "goto", "if", "implements", "import", "instanceof", "int", "interface", "long", "native",
             "new", "package", "private", "protected", "public", "return", "short", "static", "strictfp",
             "super", "switch", "synchronized", "this", "throw", "throws", "transient", "try", "void",
             "volatile", "while", "module", "requires", "exports", "opens", "to", "uses", "provides", "with",
             "var", "record", "sealed", "permits", "non-sealed", "yield",
         }},
        {"literal",
         {
             "true", "false", "null",
         }},
        {"built_in",
         {
             "Boolean", "Byte", "Character", "Double", "Float", "Integer", "Long", "Short", "Void", "Number",
             "Object", "String", "StringBuffer", "StringBuilder", "Class", "System", "Thread", "Runnable",
             "Throwable", "Exception", "Error", "RuntimeException", "Collection", "List", "ArrayList",
             "LinkedList", "Vector", "Stack", "Set", "HashSet", "LinkedHashSet", "TreeSet", "SortedSet",
             "NavigableSet", "Map", "HashMap", "LinkedHashMap", "TreeMap", "Hashtable", "SortedMap",
             "NavigableMap", "Queue", "Deque", "PriorityQueue", "ArrayDeque", "Collections", "Arrays",
             "Iterator", "ListIterator", "Enumeration", "File", "FileInputStream", "FileOutputStream",
             "FileReader", "FileWriter", "BufferedReader", "BufferedWriter", "InputStreamReader",
             "OutputStreamWriter", "InputStream", "OutputStream", "Reader", "Writer", "PrintStream",
             "PrintWriter", "Scanner", "Console", "Date", "Calendar", "GregorianCalendar", "TimeZone",
             "Locale", "Random", "UUID", "Optional", "Objects", "Math", "StrictMath", "Executor",
             "ExecutorService", "Callable", "Future", "CompletableFuture", "Lock", "ReentrantLock",
             "Semaphore", "CountDownLatch", "CyclicBarrier", "Atomic", "AtomicInteger", "AtomicLong",
             "AtomicBoolean", "AtomicReference", "Stream", "IntStream", "LongStream", "DoubleStream",
             "Collector", "Collectors", "Function", "BiFunction", "Consumer", "BiConsumer", "Supplier",
             "Predicate", "BiPredicate", "UnaryOperator", "BinaryOperator", "IOException",
             "FileNotFoundException", "SQLException", "ClassNotFoundException", "IllegalArgumentException",
             "IllegalStateException", "NullPointerException", "IndexOutOfBoundsException",
             "ArrayIndexOutOfBoundsException", "ConcurrentModificationException",
             "UnsupportedOperationException", "NumberFormatException", "ArithmeticException",
             "ClassCastException", "Override", "Deprecated", "SuppressWarnings", "SafeVarargs",
             "FunctionalInterface", "Method", "Field", "Constructor", "Modifier", "Comparable", "Comparator",
             "Cloneable", "Serializable", "AutoCloseable",
         }},
    };
    contains = {
        Mode("comment.doc", R"re(/\*\*)re", R"re(\*/)re"),
        Mode("comment", R"re(/\*)re", R"re(\*/)re"),
        Mode("comment", "//", "\n"),
        Mode("meta", R"re(@[a-zA-Z_][a-zA-Z0-9_]*(?:\.[a-zA-Z_][a-zA-Z0-9_]*)*)re"),
        Mode("class", R"re(\b(?:class|interface|enum|record)\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("function", R"re(\b[a-zA-Z_][a-zA-Z0-9_]*\s*(?=\())re"),
        Mode("string", R"re(""")re", R"re(""")re"),
        CommonModes::stringDouble(),
        Mode("string", R"re('(?:[^'\\]|\\.)+')re"),
        Mode("number", R"re(\b0[bB][01]+[lLfFdD]?\b)re"),
        Mode("number", R"re(\b0[xX][0-9a-fA-F]+[lLfFdD]?\b)re"),
        Mode("number", R"re(\b0[0-7]+[lL]?\b)re"),
        Mode("number", R"re(\b\d+\.\d+[fFdD]?\b)re"),
        Mode("number", R"re(\b\d+[eE][+-]?\d+[fFdD]?\b)re"),
        Mode("number", R"re(\b\d+\.\d+[eE][+-]?\d+[fFdD]?\b)re"),
        Mode("number", R"re(\b\d+(?:_\d+)*[lLfFdD]?\b)re"),
        Mode("number", R"re(\b\d+[lLfFdD]?\b)re"),
    };
}
