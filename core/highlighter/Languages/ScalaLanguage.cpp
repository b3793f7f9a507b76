/*
 * Prepares the Scala table: the constructor stores the name, aliases and case rule, then the word
 * classes, then the modes. The word lists and the modes complement each other, the lists holding
 * fixed names and the modes recognising shapes such as a definition, an annotation or a literal.
 * Where a definition pattern has a capture group, the group holds just the defined name while the
 * full match also includes the introducing word. Changing a pattern therefore means keeping its
 * group around the name.
 */
#include "core/highlighter/Languages/ScalaLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data. The order of the classes and modes decides which match wins where two meet, so
// both stay exactly as listed, words listed twice included.
ScalaLanguage::ScalaLanguage() {
    name = "Scala";
    // The language's own name is among the aliases in lower case, next to the short form used for
    // Scala scripts and worksheets.
    aliases = QStringList{"scala", "sc"};
    // Exact case separates many pairs in the lists below: try is a keyword and Try a type, null is
    // a literal and Null a type, map and product are methods while Map and Product are types.
    // Folding case would make each pair a single word.
    caseInsensitive = false;
    // The words true, false and null are both keywords and literals, and inline is both a keyword
    // and a built_in, so the class order decides how they are seen. The built_in class mixes
    // types, collection methods, mathematical functions, exceptions and annotations, which all
    // share one scope. Entries are bare words with no context attached: end and open are special
    // to Scala 3 only in certain places, yet the list has no way to express that. Numbered
    // families such as Tuple1 to Tuple22 are spelled out because entries are words, not patterns.
    keywords = Keywords{
        {"keyword",
         {
             "abstract", "case", "catch", "class", "def", "do", "else", "extends", "false", "final",
             "finally", "for", "forSome", "if", "implicit", "import", "lazy", "match", "new", "null",
             "object", "override", "package", "private", "protected", "return", "sealed", "super", "this",
             "throw", "trait", "try", "true", "type", "val", "var", "while", "with", "yield", "enum",
             "export", "given", "then", "using", "extension", "inline", "opaque", "open", "transparent",
             "infix", "end", "as", "derives", "macro",
         }},
        {"literal",
         {
             "true", "false", "null",
         }},
        {"built_in",
         {
             "Unit", "Boolean", "Byte", "Short", "Int", "Long", "Float", "Double", "Char", "String",
             "Symbol", "Any", "AnyRef", "AnyVal", "Nothing", "Null", "List", "Vector", "Set", "Map", "Seq",
             "Array", "ArrayBuffer", "IndexedSeq", "LinearSeq", "Queue", "Stack", "Stream", "LazyList",
             "Range", "NumericRange", "Iterator", "Iterable", "Traversable", "HashSet", "TreeSet", "BitSet",
             "ListSet", "HashMap", "TreeMap", "ListMap", "LinkedHashMap", "WeakHashMap", "ArraySeq",
             "ListBuffer", "ArrayBuffer", "StringBuilder", "HashSet", "LinkedHashSet", "TreeSet", "BitSet",
             "HashMap", "LinkedHashMap", "TreeMap", "WeakHashMap", "Queue", "Stack", "PriorityQueue",
             "ArrayDeque", "Option", "Some", "None", "Either", "Left", "Right", "Try", "Success", "Failure",
             "Tuple1", "Tuple2", "Tuple3", "Tuple4", "Tuple5", "Tuple6", "Tuple7", "Tuple8", "Tuple9",
             "Tuple10", "Tuple11", "Tuple12", "Tuple13", "Tuple14", "Tuple15", "Tuple16", "Tuple17",
             "Tuple18", "Tuple19", "Tuple20", "Tuple21", "Tuple22", "Function", "Function0", "Function1",
             "Function2", "Function3", "PartialFunction", "Function22", "BigInt", "BigDecimal", "Numeric",
             "Integral", "Fractional", "Ordering", "Ordered", "map", "flatMap", "filter", "foreach", "fold",
             "foldLeft", "foldRight", "reduce", "reduceLeft", "reduceRight", "collect", "find", "exists",
             "forall", "count", "sum", "product", "min", "max", "minBy", "maxBy", "head", "tail",
             "headOption", "last", "lastOption", "init", "take", "drop", "takeWhile", "dropWhile", "slice",
             "splitAt", "span", "partition", "groupBy", "grouped", "sliding", "zip", "zipWithIndex", "unzip",
             "flatten", "distinct", "sorted", "sortBy", "sortWith", "reverse", "reverseMap", "contains",
             "containsSlice", "corresponds", "startsWith", "endsWith", "indexWhere", "lastIndexWhere",
             "indexOf", "lastIndexOf", "isEmpty", "nonEmpty", "size", "length", "mkString", "toUpperCase",
             "toLowerCase", "trim", "split", "replace", "replaceAll", "replaceFirst", "matches", "substring",
             "charAt", "concat", "toList", "toVector", "toSet", "toMap", "toSeq", "toArray", "toStream",
             "toIterator", "toIndexedSeq", "toBuffer", "toString", "toInt", "toLong", "toDouble", "toFloat",
             "toBoolean", "toByte", "toShort", "toChar", "Future", "Promise", "Await", "ExecutionContext",
             "Executor", "Actor", "ActorRef", "ActorSystem", "Props", "Receive", "Source", "BufferedSource",
             "Codec", "File", "Path", "URL", "URI", "implicitly", "Predef", "App", "Array", "Console",
             "List", "Nil", "StringContext", "Numeric", "Ordering", "Equiv", "Manifest", "ClassTag",
             "TypeTag", "WeakTypeTag", "reflect", "ClassTag", "TypeTag", "Mirror", "Universe", "Elem",
             "Node", "NodeSeq", "Text", "XML", "Serializable", "Cloneable", "Product", "Equals", "Math",
             "abs", "min", "max", "sqrt", "pow", "exp", "log", "log10", "sin", "cos", "tan", "asin", "acos",
             "atan", "atan2", "sinh", "cosh", "tanh", "ceil", "floor", "round", "signum", "random",
             "Exception", "RuntimeException", "Throwable", "Error", "IllegalArgumentException",
             "IllegalStateException", "IndexOutOfBoundsException", "NoSuchElementException",
             "NullPointerException", "ClassCastException", "NumberFormatException",
             "UnsupportedOperationException", "ArithmeticException", "MatchError", "NotImplementedError",
             "deprecated", "inline", "native", "specialized", "tailrec", "throws", "transient", "unchecked",
             "volatile", "SerialVersionUID", "annotation", "implicitNotFound", "implicitAmbiguous",
             "CanEqual", "Matchable", "Singleton", "Selectable", "unapply", "apply", "update", "equals",
             "hashCode", "toString", "clone", "finalize", "getClass", "notify", "notifyAll", "wait",
             "Builder", "CanBuildFrom", "IterableFactory", "par", "ParSeq", "ParSet", "ParMap",
             "ParIterable",
         }},
    };
    contains = {
        Mode("comment.doc", R"re(/\*\*)re", R"re(\*/)re"),
        Mode("comment", R"re(/\*)re", R"re(\*/)re"),
        Mode("comment", "//", "\n"),
        Mode("meta", "@[a-zA-Z_][a-zA-Z0-9_]*"),
        Mode("meta", R"re('[a-zA-Z_][a-zA-Z0-9_]*\b)re"),
        Mode("class", R"re(\b(?:class|object|trait|enum|case class|case object)\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("class", R"re(\bpackage\s+([a-zA-Z_][a-zA-Z0-9_.]*))re"),
        Mode("function", R"re(\bdef\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("meta", R"re(\b(?:val|var)\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("string", R"re(s")re", R"re(")re"),
        Mode("string", R"re(f")re", R"re(")re"),
        Mode("string", R"re(raw")re", R"re(")re"),
        Mode("string", R"re(""")re", R"re(""")re"),
        CommonModes::stringDouble(),
        Mode("string", R"re('(?:[^'\\]|\\.)')re"),
        Mode("number", R"re(\b0[xX][0-9a-fA-F]+[lLfFdD]?\b)re"),
        Mode("number", R"re(\b0[bB][01]+[lL]?\b)re"),
        Mode("number", R"re(\b0[0-7]+[lL]?\b)re"),
        Mode("number", R"re(\b\d+\.\d+(?:[eE][+-]?\d+)?[fFdD]?\b)re"),
        Mode("number", R"re(\b\d+[eE][+-]?\d+[fFdD]?\b)re"),
        Mode("number", R"re(\b\d+[lLfFdD]\b)re"),
        Mode("number", R"re(\b\d+\b)re"),
    };
}
