#include "core/highlighter/Languages/XmlLanguage.h"

// Plain data. The order of the classes and modes decides which match wins where two meet, so
// both stay exactly as listed, words listed twice included.
XmlLanguage::XmlLanguage() {
    name = "XML";
    aliases = QStringList{"xml", "xsd", "xsl", "xslt", "svg", "plist"};
    caseInsensitive = false;
    contains = {
        Mode("comment", "<!--", "-->"),
        Mode("meta", R"re(<\?xml)re", R"re(\?>)re"),
        Mode("meta", R"re(<\?)re", R"re(\?>)re"),
        Mode("meta", "<!DOCTYPE", ">"),
        Mode("string", R"re(<!\[CDATA\[)re", R"re(\]\]>)re"),
        Mode("tag", "</?[A-Za-z_][A-Za-z0-9_.:-]*"),
        Mode("attribute", R"re(\b[A-Za-z_][A-Za-z0-9_.:-]*(?=\s*=))re"),
        Mode("string", R"re(=\s*")re", R"re(")re"),
        Mode("string", R"re(=\s*')re", "'"),
        Mode("string", "&(?:[A-Za-z][A-Za-z0-9]+|#[0-9]+|#x[0-9A-Fa-f]+);"),
        Mode("tag", "/?>"),
    };
}
