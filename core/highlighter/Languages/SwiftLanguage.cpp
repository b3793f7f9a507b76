#include "core/highlighter/Languages/SwiftLanguage.h"

#include "core/highlighter/CommonModes.h"

SwiftLanguage::SwiftLanguage() {
    name = QStringLiteral("Swift");
    aliases = QStringList{"swift"};
    caseInsensitive = false;
    keywords = Keywords{
        {QStringLiteral("keyword"),
         {
             "class", "struct", "enum", "protocol", "extension", "func", "init", "deinit", "var", "let",
             "if", "else", "switch", "case", "default", "for", "while", "repeat", "break", "continue",
             "return", "throw", "try", "catch", "guard", "defer", "import", "in", "as", "is", "super",
             "self", "Type", "where", "associatedtype", "subscript",
         }},
        {QStringLiteral("modifier"),
         {
             "public", "private", "internal", "fileprivate", "open", "static", "final", "override", "lazy",
             "weak", "unowned", "required", "convenience", "mutating", "nonmutating", "throws", "rethrows",
         }},
        {QStringLiteral("literal"),
         {
             "true", "false", "nil", "self", "super",
         }},
        {QStringLiteral("built_in"),
         {
             "Array", "Dictionary", "Set", "String", "Character", "Int", "UInt", "Double", "Float", "Bool",
             "Optional", "Result", "Error", "Any", "Never", "Void",
         }},
    };
    contains = {
        CommonModes::comment(QStringLiteral("//"), QStringLiteral("\n")),
        CommonModes::comment(QStringLiteral(R"re(/\*)re"), QStringLiteral(R"re(\*/)re")),
        CommonModes::stringDouble(),
        CommonModes::number(),
        Mode(QStringLiteral("variable"), QStringLiteral(R"re(\b(?:let|var)\s+([a-zA-Z_][a-zA-Z0-9_]*))re")),
        Mode(QStringLiteral("function"), QStringLiteral(R"re(\bfunc\s+([a-zA-Z_][a-zA-Z0-9_]*))re")),
        Mode(QStringLiteral("function"), QStringLiteral(R"re(\binit\s*(?:\(|\s))re")),
        Mode(QStringLiteral("function"), QStringLiteral(R"re(\bdeinit\s*(?:\{|\s|$))re")),
        Mode(QStringLiteral("class"), QStringLiteral(R"re(\b(?:class|struct|enum|protocol|extension)\s+([a-zA-Z_][a-zA-Z0-9_]*))re")),
        Mode(QStringLiteral("class"), QStringLiteral(R"re(:\s*([a-zA-Z_][a-zA-Z0-9_]*(?:\s*,\s*[a-zA-Z_][a-zA-Z0-9_]*)*))re")),
        Mode(QStringLiteral("class"), QStringLiteral(R"re(:\s*([a-zA-Z_][a-zA-Z0-9_]*(?:<[^>]*>)?(?:\?|!)?))re")),
        Mode(QStringLiteral("class"), QStringLiteral(R"re(\bas\s+([a-zA-Z_][a-zA-Z0-9_]*(?:<[^>]*>)?(?:\?|!)?))re")),
        Mode(QStringLiteral("class"), QStringLiteral(R"re(\bis\s+([a-zA-Z_][a-zA-Z0-9_]*))re")),
    };
}
