/*
 * Defines the Swift table, taking comments, strings and numbers from CommonModes and spelling out
 * the patterns for declarations and type positions. Modifiers have a class of their own, apart
 * from the other keywords.
 */
#include "core/highlighter/Languages/SwiftLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data. The order of the classes and modes decides which match wins where two meet, so
// both stay exactly as listed, words listed twice included.
SwiftLanguage::SwiftLanguage() {
    name = "Swift";
    aliases = QStringList{"swift"};
    caseInsensitive = false;
    // The words self and super are listed as keywords and as literals, so class order matters for
    // them.
    keywords = Keywords{
        {"keyword",
         {
             "class", "struct", "enum", "protocol", "extension", "func", "init", "deinit", "var", "let",
             "if", "else", "switch", "case", "default", "for", "while", "repeat", "break", "continue",
             "return", "throw", "try", "catch", "guard", "defer", "import", "in", "as", "is", "super",
             "self", "Type", "where", "associatedtype", "subscript",
         }},
        {"modifier",
         {
             "public", "private", "internal", "fileprivate", "open", "static", "final", "override", "lazy",
             "weak", "unowned", "required", "convenience", "mutating", "nonmutating", "throws", "rethrows",
         }},
        {"literal",
         {
             "true", "false", "nil", "self", "super",
         }},
        {"built_in",
         {
             "Array", "Dictionary", "Set", "String", "Character", "Int", "UInt", "Double", "Float", "Bool",
             "Optional", "Result", "Error", "Any", "Never", "Void",
         }},
    };
    // The init pattern cannot match inside deinit, where no word boundary precedes the i. Its
    // match includes the following parenthesis or space, as there is no lookahead. After a colon,
    // the first class pattern can take a list such as : Codable, Hashable, and the second a single
    // type with generic arguments or a mark, such as : Array<Int>?.
    contains = {
        CommonModes::comment("//", "\n"),
        CommonModes::comment(R"re(/\*)re", R"re(\*/)re"),
        CommonModes::stringDouble(),
        CommonModes::number(),
        Mode("variable", R"re(\b(?:let|var)\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("function", R"re(\bfunc\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("function", R"re(\binit\s*(?:\(|\s))re"),
        Mode("function", R"re(\bdeinit\s*(?:\{|\s|$))re"),
        Mode("class", R"re(\b(?:class|struct|enum|protocol|extension)\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("class", R"re(:\s*([a-zA-Z_][a-zA-Z0-9_]*(?:\s*,\s*[a-zA-Z_][a-zA-Z0-9_]*)*))re"),
        Mode("class", R"re(:\s*([a-zA-Z_][a-zA-Z0-9_]*(?:<[^>]*>)?(?:\?|!)?))re"),
        Mode("class", R"re(\bas\s+([a-zA-Z_][a-zA-Z0-9_]*(?:<[^>]*>)?(?:\?|!)?))re"),
        Mode("class", R"re(\bis\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
    };
}
