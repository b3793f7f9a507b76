/*
 * Supplies the data that describes JavaScript to the code-block highlighter. The constructor
 * assigns the inherited fields and does nothing else, so the table is complete once the object is
 * built. Plain words go into keyword classes, while whatever needs context, such as a comment, a
 * quoted text or a declared name, is given as a regular expression mode.
 */
#include "core/highlighter/Languages/JavaScriptLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data: the order of the classes and of the modes decides what wins where matches meet,
// so both stay exactly as listed, words listed twice included.
JavaScriptLanguage::JavaScriptLanguage() {
    name = "JavaScript";
    aliases = QStringList{"js", "jsx", "mjs", "cjs"};
    // Exact case keeps an ordinary variable called map or date apart from the built_in entries Map
    // and Date.
    caseInsensitive = false;
    // The word this stands under both keyword and built_in, so the class order settles which one
    // it gets.
    keywords = Keywords{
        {"keyword",
         {
             "constructor", "this", "as", "in", "of", "if", "for", "while", "finally", "var", "new",
             "function", "do", "return", "void", "else", "break", "catch", "instanceof", "with", "throw",
             "case", "default", "try", "switch", "continue", "typeof", "delete", "let", "yield", "const",
             "class", "debugger", "async", "await", "static", "import", "from", "export", "extends", "using",
         }},
        {"literal",
         {
             "true", "false", "null", "undefined", "NaN", "Infinity",
         }},
        {"built_in",
         {
             "Object", "Function", "Boolean", "Symbol", "Math", "Date", "Number", "BigInt", "String",
             "RegExp", "Array", "Float32Array", "Float64Array", "Int8Array", "Uint8Array",
             "Uint8ClampedArray", "Int16Array", "Int32Array", "Uint16Array", "Uint32Array", "BigInt64Array",
             "BigUint64Array", "Set", "Map", "WeakSet", "WeakMap", "ArrayBuffer", "SharedArrayBuffer",
             "Atomics", "DataView", "JSON", "Promise", "Generator", "GeneratorFunction", "AsyncFunction",
             "Reflect", "Proxy", "Intl", "WebAssembly", "Error", "EvalError", "InternalError", "RangeError",
             "ReferenceError", "SyntaxError", "TypeError", "URIError", "console", "window", "document",
             "localStorage", "sessionStorage", "module", "global", "this", "arguments", "super",
         }},
    };
    contains = {
        Mode("comment", R"re(//)re", "\n"),
        Mode("comment", R"re(#)re", "\n"),
        Mode("comment", R"re(/\*)re", R"re(\*/)re"),
        Mode("comment.doc", R"re(/\*\*)re", R"re(\*/)re"),
        Mode("function", R"re(\bfunction\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("class", R"re(\bclass\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("class", R"re(\bextends\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        CommonModes::stringDouble(),
        CommonModes::stringSingle(),
        Mode("string", R"re(`)re", R"re(`)re"),
    };
}
