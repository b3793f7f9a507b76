/*
 * Defines how HTML is coloured, with most of the work done by patterns and not by word lists. Tags
 * are recognised in pieces: the opening bracket with its name, then each attribute name and value,
 * then the closing bracket, each by a mode of its own. The one filled word list adds element and
 * attribute names wherever they occur as words. Everything is assigned in the constructor, and no
 * shared modes are used.
 */
#include "core/highlighter/Languages/HTMLLanguage.h"

// Plain data. The order of the classes and modes decides which match wins where two meet, so
// both stay exactly as listed, words listed twice included.
HTMLLanguage::HTMLLanguage() {
    name = "HTML";
    aliases = QStringList{"html", "htm", "xhtml"};
    // HTML names ignore case, so DIV and div count as the same word. The flag does not reach the
    // modes, which is why the tag, attribute and entity patterns below spell out both a-z and A-Z.
    caseInsensitive = true;
    // The first two classes hold no words; the keyword colour in this language comes from the tag
    // modes instead. Elements and attributes share built_in, so title, style and form, each listed
    // once as an element and once as an attribute, get the same class either way.
    keywords = Keywords{
        {"keyword", {}},
        {"literal", {}},
        {"built_in",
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
    // For <a href="x"> the pieces are <a as keyword, href as meta, ="x" as string and > as
    // keyword. The attribute lookahead leaves the equals sign unclaimed, because the string modes
    // need it to begin; taking it there would break them. The opening-tag pattern stops after the
    // name so that the attributes remain for later modes, whereas a closing tag such as </div> is
    // matched whole. The lone > has to stay last, since -->, ?> and /> all end in that character.
    // Entities come in three forms: &amp; by name, &#169; in decimal and &#xA9; in hexadecimal.
    contains = {
        Mode("comment", "<!--", "-->"),
        Mode("meta", "<!DOCTYPE", ">"),
        Mode("meta", R"re(<\?xml)re", R"re(\?>)re"),
        Mode("string", R"re(<!\[CDATA\[)re", R"re(\]\]>)re"),
        Mode("meta", R"re(<\?)re", R"re(\?>)re"),
        Mode("keyword", "<[a-zA-Z][a-zA-Z0-9-]*"),
        Mode("keyword", "</[a-zA-Z][a-zA-Z0-9-]*>"),
        Mode("keyword", "/>"),
        Mode("meta", R"re(\b[a-zA-Z][a-zA-Z0-9-]*(?==))re"),
        Mode("string", R"re(=")re", R"re(")re"),
        Mode("string", "='", "'"),
        Mode("string", "&[a-zA-Z]+;"),
        Mode("string", "&#[0-9]+;"),
        Mode("string", "&#x[0-9a-fA-F]+;"),
        Mode("keyword", ">"),
    };
}
