#include "core/highlighter/Languages/JsonLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data: the order of the classes and of the modes decides what wins where matches meet,
// so both stay exactly as listed, words listed twice included.
JsonLanguage::JsonLanguage() {
    name = "JSON";
    aliases = QStringList{"json", "jsonc"};
    caseInsensitive = false;
    keywords = Keywords{
        {"literal",
         {
             "true", "false", "null",
         }},
    };
    contains = {
        Mode("comment", R"re(//)re", "\n"),
        Mode("comment", R"re(/\*)re", R"re(\*/)re"),
        Mode("attribute", R"re("(?:[^"\\]|\\.)*"(?=\s*:))re"),
        CommonModes::stringDouble(),
        Mode("number", R"re(-?(?:0|[1-9]\d*)(?:\.\d+)?(?:[eE][+-]?\d+)?)re"),
        Mode("operator", R"re([{}\[\],:])re"),
    };
}
