#include "core/highlighter/Languages/XmlLanguage.h"

XmlLanguage::XmlLanguage() {
    name = QStringLiteral("XML");
    aliases = QStringList{"xml", "xsd", "xsl", "xslt", "svg", "plist"};
    caseInsensitive = false;
    contains = {
        Mode(QStringLiteral("comment"), QStringLiteral("<!--"), QStringLiteral("-->")),
        Mode(QStringLiteral("meta"), QStringLiteral(R"re(<\?xml)re"), QStringLiteral(R"re(\?>)re")),
        Mode(QStringLiteral("meta"), QStringLiteral(R"re(<\?)re"), QStringLiteral(R"re(\?>)re")),
        Mode(QStringLiteral("meta"), QStringLiteral("<!DOCTYPE"), QStringLiteral(">")),
        Mode(QStringLiteral("string"), QStringLiteral(R"re(<!\[CDATA\[)re"), QStringLiteral(R"re(\]\]>)re")),
        Mode(QStringLiteral("tag"), QStringLiteral("</?[A-Za-z_][A-Za-z0-9_.:-]*")),
        Mode(QStringLiteral("attribute"), QStringLiteral(R"re(\b[A-Za-z_][A-Za-z0-9_.:-]*(?=\s*=))re")),
        Mode(QStringLiteral("string"), QStringLiteral(R"re(=\s*")re"), QStringLiteral(R"re(")re")),
        Mode(QStringLiteral("string"), QStringLiteral(R"re(=\s*')re"), QStringLiteral("'")),
        Mode(QStringLiteral("string"), QStringLiteral("&(?:[A-Za-z][A-Za-z0-9]+|#[0-9]+|#x[0-9A-Fa-f]+);")),
        Mode(QStringLiteral("tag"), QStringLiteral("/?>")),
    };
}
