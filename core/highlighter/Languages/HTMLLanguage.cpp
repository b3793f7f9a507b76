#include "core/highlighter/Languages/HTMLLanguage.h"

HTMLLanguage::HTMLLanguage() {
    name = QStringLiteral("HTML");
    aliases = QStringList{"html", "htm", "xhtml"};
    caseInsensitive = true;
    keywords = Keywords{
        {QStringLiteral("keyword"), {}},
        {QStringLiteral("literal"), {}},
        {QStringLiteral("built_in"),
         {
             "html", "head", "title", "base", "link", "meta", "style", "body", "header", "nav", "main",
             "section", "article", "aside", "footer", "h1", "h2", "h3", "h4", "h5", "h6", "hgroup",
             "address", "p", "hr", "pre", "blockquote", "ol", "ul", "li", "dl", "dt", "dd", "figure",
             "figcaption", "div", "a", "em", "strong", "small", "s", "cite", "q", "dfn", "abbr", "data",
             "time", "code", "var", "samp", "kbd", "sub", "sup", "i", "b", "u", "mark", "ruby", "rt", "rp",
             "bdi", "bdo", "span", "br", "wbr", "ins", "del", "img", "iframe", "embed", "object", "param",
             "video", "audio", "source", "track", "canvas", "map", "area", "svg", "math", "table", "caption",
             "colgroup", "col", "tbody", "thead", "tfoot", "tr", "td", "th", "form", "label", "input",
             "button", "select", "datalist", "optgroup", "option", "textarea", "output", "progress", "meter",
             "fieldset", "legend", "details", "summary", "dialog", "menu", "script", "noscript", "template",
             "slot", "canvas", "template", "slot", "center", "font", "strike", "big", "tt", "frame",
             "frameset", "noframes", "acronym", "applet", "basefont", "dir", "isindex", "listing", "marquee",
             "plaintext", "xmp", "nextid", "rb", "rtc", "article", "aside", "bdi", "command", "details",
             "summary", "figure", "figcaption", "footer", "header", "hgroup", "mark", "meter", "nav",
             "progress", "ruby", "rt", "rp", "section", "time", "wbr", "datalist", "keygen", "output",
             "canvas", "audio", "video", "source", "embed", "track", "main", "picture", "class", "id",
             "style", "title", "lang", "dir", "hidden", "tabindex", "accesskey", "contenteditable",
             "contextmenu", "draggable", "dropzone", "spellcheck", "translate", "role", "aria-label",
             "aria-labelledby", "aria-describedby", "aria-hidden", "data-", "action", "method", "enctype",
             "accept-charset", "novalidate", "autocomplete", "autofocus", "disabled", "readonly", "required",
             "placeholder", "pattern", "min", "max", "step", "minlength", "maxlength", "size", "multiple",
             "checked", "selected", "value", "name", "type", "for", "form", "href", "src", "alt",
             "crossorigin", "rel", "media", "hreflang", "type", "sizes", "async", "defer", "charset",
             "integrity", "width", "height", "loading", "decoding", "srcset", "sizes", "poster", "preload",
             "autoplay", "loop", "muted", "controls", "playsinline", "colspan", "rowspan", "headers",
             "scope", "content", "http-equiv", "charset", "name", "onclick", "ondblclick", "onmousedown",
             "onmouseup", "onmouseover", "onmousemove", "onmouseout", "onkeypress", "onkeydown", "onkeyup",
             "onfocus", "onblur", "onchange", "onsubmit", "onload", "onunload", "onerror", "onresize",
             "onscroll", "onwheel", "oncopy", "oncut", "onpaste", "ondrag", "ondragstart", "ondragend",
             "ondragover", "ondragenter", "ondragleave", "ondrop", "ontouchstart", "ontouchmove",
             "ontouchend", "ontouchcancel",
         }},
    };
    contains = {
        Mode(QStringLiteral("comment"), QStringLiteral("<!--"), QStringLiteral("-->")),
        Mode(QStringLiteral("meta"), QStringLiteral("<!DOCTYPE"), QStringLiteral(">")),
        Mode(QStringLiteral("meta"), QStringLiteral(R"re(<\?xml)re"), QStringLiteral(R"re(\?>)re")),
        Mode(QStringLiteral("string"), QStringLiteral(R"re(<!\[CDATA\[)re"), QStringLiteral(R"re(\]\]>)re")),
        Mode(QStringLiteral("meta"), QStringLiteral(R"re(<\?)re"), QStringLiteral(R"re(\?>)re")),
        Mode(QStringLiteral("keyword"), QStringLiteral("<[a-zA-Z][a-zA-Z0-9-]*")),
        Mode(QStringLiteral("keyword"), QStringLiteral("</[a-zA-Z][a-zA-Z0-9-]*>")),
        Mode(QStringLiteral("keyword"), QStringLiteral("/>")),
        Mode(QStringLiteral("meta"), QStringLiteral(R"re(\b[a-zA-Z][a-zA-Z0-9-]*(?==))re")),
        Mode(QStringLiteral("string"), QStringLiteral(R"re(=")re"), QStringLiteral(R"re(")re")),
        Mode(QStringLiteral("string"), QStringLiteral("='"), QStringLiteral("'")),
        Mode(QStringLiteral("string"), QStringLiteral("&[a-zA-Z]+;")),
        Mode(QStringLiteral("string"), QStringLiteral("&#[0-9]+;")),
        Mode(QStringLiteral("string"), QStringLiteral("&#x[0-9a-fA-F]+;")),
        Mode(QStringLiteral("keyword"), QStringLiteral(">")),
    };
}
