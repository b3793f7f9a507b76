/*
 * Sets up colouring for C# source as word lists plus an ordered list of patterns, all assigned
 * once while the table is constructed. The word lists cover the language's own words, its
 * constants, and a broad set of type names from the .NET library. The modes handle what depends on
 * shape and not on spelling: comments, directives, declarations, calls, the several string forms
 * and numbers. The ordinary double-quoted string comes from the shared modes; the other patterns
 * are written out here.
 */
#include "core/highlighter/Languages/CSharpLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data. The order of the classes and modes decides which match wins where two meet, so
// both stay exactly as listed, words listed twice included.
CSharpLanguage::CSharpLanguage() {
    name = "C#";
    aliases = QStringList{"csharp", "cs"};
    // Matching has to respect case here, because some words differ only by it and belong to
    // different classes: file and group are keywords, while File and Group are built-in types.
    // Ignoring case would make each pair compete for one colour.
    caseInsensitive = false;
    // The names of simple types such as int, bool and string sit in built_in next to Int32,
    // Boolean and String, so both spellings get the same class. The C table differs: there int is
    // a keyword.
    keywords = Keywords{
        {"keyword",
         {
             "abstract", "as", "base", "break", "case", "catch", "checked", "class", "const", "continue",
             "default", "delegate", "do", "else", "enum", "event", "explicit", "extern", "finally", "fixed",
             "for", "foreach", "goto", "if", "implicit", "in", "interface", "internal", "is", "lock",
             "namespace", "new", "operator", "out", "override", "params", "private", "protected", "public",
             "readonly", "ref", "return", "sealed", "sizeof", "stackalloc", "static", "struct", "switch",
             "this", "throw", "try", "typeof", "unchecked", "unsafe", "using", "virtual", "void", "volatile",
             "while", "add", "alias", "ascending", "async", "await", "by", "descending", "dynamic", "equals",
             "from", "get", "global", "group", "init", "into", "join", "let", "nameof", "notnull", "on",
             "orderby", "partial", "record", "remove", "select", "set", "unmanaged", "value", "var", "when",
             "where", "with", "yield", "and", "not", "or", "nint", "nuint", "file", "required", "scoped",
         }},
        {"literal",
         {
             "true", "false", "null",
         }},
        {"built_in",
         {
             "bool", "byte", "sbyte", "char", "decimal", "double", "float", "int", "uint", "long", "ulong",
             "short", "ushort", "object", "string", "String", "Object", "Boolean", "Byte", "SByte", "Char",
             "Decimal", "Double", "Single", "Int16", "Int32", "Int64", "UInt16", "UInt32", "UInt64",
             "DateTime", "DateTimeOffset", "TimeSpan", "Guid", "Uri", "Version", "Array", "List",
             "Dictionary", "HashSet", "Queue", "Stack", "LinkedList", "SortedList", "SortedDictionary",
             "SortedSet", "Collection", "ObservableCollection", "IEnumerable", "ICollection", "IList",
             "IDictionary", "ISet", "IReadOnlyCollection", "IReadOnlyList", "IReadOnlyDictionary",
             "Exception", "SystemException", "ArgumentException", "ArgumentNullException",
             "InvalidOperationException", "NotImplementedException", "NotSupportedException",
             "NullReferenceException", "IndexOutOfRangeException", "OverflowException",
             "DivideByZeroException", "FormatException", "IOException", "OutOfMemoryException", "Nullable",
             "Action", "Func", "Predicate", "EventHandler", "EventArgs", "Task", "ValueTask",
             "CancellationToken", "CancellationTokenSource", "Enumerable", "Queryable", "IQueryable",
             "Attribute", "Obsolete", "Serializable", "DllImport", "StructLayout", "MethodImpl",
             "CallerMemberName", "CallerFilePath", "CallerLineNumber", "StringBuilder", "Regex", "Match",
             "MatchCollection", "Group", "Capture", "File", "Directory", "Path", "FileStream",
             "StreamReader", "StreamWriter", "MemoryStream", "BinaryReader", "BinaryWriter", "FileInfo",
             "DirectoryInfo", "Type", "Assembly", "MethodInfo", "PropertyInfo", "FieldInfo",
             "ConstructorInfo", "MemberInfo", "ParameterInfo", "IComparable", "IEquatable", "IDisposable",
             "IAsyncDisposable", "ICloneable", "IConvertible", "IFormattable", "IFormatProvider", "Thread",
             "ThreadPool", "Monitor", "Mutex", "Semaphore", "AutoResetEvent", "ManualResetEvent",
             "ReaderWriterLock", "ReaderWriterLockSlim", "Console", "Environment", "Convert", "BitConverter",
             "Encoding", "Math", "Random", "Tuple", "ValueTuple",
         }},
    };
    // A line starting with /// also fits the // pattern, so the comment.doc mode must stay above
    // the plain one or documentation comments would lose their own class. The triple quote
    // likewise precedes the shared double-quoted mode, because it begins with the same character.
    // A declaration match covers the introducing word and the name, as in record Point; the
    // namespace pattern also accepts dots and so takes App.Core whole. In the number patterns an
    // underscore may stand among the digits: 0xFF_FFu fits the hexadecimal one, and 1_000.5e3 fits
    // the fraction one, whose exponent is optional.
    contains = {
        Mode("comment.doc", "///", "\n"),
        Mode("comment", R"re(/\*)re", R"re(\*/)re"),
        Mode("comment", "//", "\n"),
        Mode("meta", R"re(^\s*#\s*(?:if|else|elif|endif|define|undef|warning|error|line|region|endregion|pragma)\b.*$)re"),
        Mode("meta", R"re(\[)re", R"re(\])re"),
        Mode("class", R"re(\b(?:class|interface|struct|enum|record)\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("class", R"re(\bnamespace\s+([a-zA-Z_][a-zA-Z0-9_.]*))re"),
        Mode("function", R"re(\b[a-zA-Z_][a-zA-Z0-9_]*\s*(?=\())re"),
        Mode("string", R"re(@")re", R"re(")re"),
        Mode("string", R"re(\$")re", R"re(")re"),
        Mode("string", R"re(\$@")re", R"re(")re"),
        Mode("string", R"re(@\$")re", R"re(")re"),
        Mode("string", R"re(""")re", R"re(""")re"),
        CommonModes::stringDouble(),
        Mode("string", R"re('(?:[^'\\]|\\.)+')re"),
        Mode("number", R"re(\b0[bB][01_]+(?:[uUlLfFdDmM]+)?\b)re"),
        Mode("number", R"re(\b0[xX][0-9a-fA-F_]+(?:[uUlL]+)?\b)re"),
        Mode("number", R"re(\b\d[0-9_]*\.[0-9_]+(?:[eE][+-]?[0-9_]+)?[fFdDmM]?\b)re"),
        Mode("number", R"re(\b\d[0-9_]*[eE][+-]?[0-9_]+[fFdDmM]?\b)re"),
        Mode("number", R"re(\b\d[0-9_]*(?:[uUlLfFdDmM]+)?\b)re"),
    };
}
