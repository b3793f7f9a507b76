/*
 * Gives the highlighter its data for Mermaid diagrams, all assigned in the constructor. One table
 * serves many diagram kinds at once, so the lists mix words and symbols from flowcharts, sequence,
 * class, state and other diagrams without recording which kind an entry belongs to. Much of the
 * syntax is punctuation, and the same characters serve several constructs: a pipe can start a
 * label or a relation, and a bracket a node text or a state marker. That makes the mode list
 * unusually dependent on its order.
 */
#include "core/highlighter/Languages/MermaidLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data. The order of the classes and modes decides which match wins where two meet, so
// both stay exactly as listed, words listed twice included.
MermaidLanguage::MermaidLanguage() {
    name = "Mermaid";
    aliases = QStringList{"mermaid", "mmd"};
    // The direction words TB, TD, BT, RL and LR are upper case. Folding case would also mark a
    // node whose id is td or lr.
    caseInsensitive = false;
    // Entries are literal text, not patterns. Read as regular expressions, [*] would match a lone
    // star and + would be invalid, so special characters stay unescaped here, unlike in the modes.
    // C++ escapes still apply: "[/\\]" holds the four characters [/\]. Some entries contain spaces
    // or hyphens, such as "right of" and "x-axis", so they are not single identifiers. Words like
    // class, style, click, fill and title are under both keyword and built_in, and the class order
    // settles them. The digits 1 to 5 are also covered by the number modes.
    keywords = Keywords{
        {"keyword",
         {
             "graph", "flowchart", "sequenceDiagram", "classDiagram", "stateDiagram", "stateDiagram-v2",
             "erDiagram", "journey", "gantt", "pie", "quadrantChart", "requirementDiagram", "gitGraph",
             "mindmap", "timeline", "zenuml", "sankey-beta", "xyChart", "TB", "TD", "BT", "RL", "LR",
             "subgraph", "end", "participant", "actor", "activate", "deactivate", "note", "loop", "alt",
             "else", "opt", "par", "and", "rect", "autonumber", "over", "right of", "left of", "link",
             "links", "class", "namespace", "direction", "link", "click", "callback", "cssClass", "style",
             "state", "note right of", "note left of", "fork", "join", "choice", "concurrency", "entity",
             "relationship", "title", "dateFormat", "axisFormat", "todayMarker", "excludes", "includes",
             "section", "after", "active", "done", "crit", "milestone", "commit", "branch", "checkout",
             "merge", "reset", "cherry-pick", "tag", "type", "id", "msg", "REVERSE", "HIGHLIGHT", "title",
             "section", "title", "showData", "requirement", "functionalRequirement", "interfaceRequirement",
             "performanceRequirement", "physicalRequirement", "designConstraint", "element", "contains",
             "copies", "derives", "satisfies", "verifies", "refines", "traces", "classDef", "class", "style",
             "linkStyle", "fill", "stroke", "stroke-width", "color", "stroke-dasharray", "%%{init:", "theme",
             "themeVariables", "logLevel", "securityLevel", "startOnLoad", "arrowMarkerAbsolute",
             "flowchart", "sequence", "gantt", "x-axis", "y-axis", "quadrant-1", "quadrant-2", "quadrant-3",
             "quadrant-4", "title", "section", "x-axis", "y-axis", "line", "bar",
         }},
        {"literal",
         {
             "true", "false", "null",
         }},
        {"built_in",
         {
             "-->", "---", "-.->", "-.-", "==>", "===", "~~>", "~~~", "-- text -->", "-. text .->",
             "== text ==>", "->>", "-->>", "->", "-->", "-x", "--x", "-)", "--)", "<<->>", "<<-->>", "<|--",
             "*--", "o--", "-->", "..|>", "..", "<--", "--|>", "-->", ":-->", "||--o{", "}o--||", "||--|{",
             "}|--||", "o{--||", "||--{o", "||..o{", "}o..||", "||..|{", "}|..||", "o{..||", "||..{o",
             "|text|", "---|text|", "-->|text|", "()", "[]", "[()]", "[[]]", "[()]", "[([])]", "((()))",
             ">]", "{}", "{{}}", "[//]", "[\\\\]", "[/\\]", "[\\/]", "#quot;", "#9829;", "#9830;", "#9827;",
             "#9824;", "#nbsp;", "#lt;", "#gt;", "fill", "stroke", "stroke-width", "color", "fill-opacity",
             "stroke-opacity", "class", "cssClass", "style", "classDef", "linkStyle", "default", "forest",
             "dark", "neutral", "base", "strict", "loose", "antiscript", "sandbox", "debug", "info", "warn",
             "error", "fatal", "NORMAL", "REVERSE", "HIGHLIGHT", "1", "2", "3", "4", "5", "zero or one",
             "one or more", "one or many", "zero or more", "only one", "zero or many", "+", "-", "#", "~",
             "<<interface>>", "<<abstract>>", "<<service>>", "<<enumeration>>", "<<annotation>>",
             "<<utility>>", "<<metaclass>>", "[*]", "<<fork>>", "<<join>>", "<<choice>>", "YYYY-MM-DD",
             "HH:mm", "HH:mm:ss", "HH:mm:ss.SSS", "%Y-%m-%d", "%H:%M", "%H:%M:%S", "%d/%m", "%d/%m/%Y",
             "click", "call", "href", "tooltip", "id", "title", "description", "type", "risk",
             "verifyMethod",
         }},
    };
    // Several modes can start on the same character, so check the neighbours before moving one.
    // The broad meta pattern fits almost any word: in "class Foo" it matches class alone, while
    // the later class mode matches both words. The relation ||--o{ is matched whole by its own
    // pattern, yet its first pipe also opens the label mode listed further down. The marker [*]
    // fits both the bracket span and a later keyword mode. On 2024-01-15 a number mode can take
    // 2024 where the date pattern takes all ten characters. The rgb pattern ends at the opening
    // parenthesis and leaves the arguments out.
    contains = {
        Mode("comment", "%%", "\n"),
        Mode("comment", R"re(%%\{)re", R"re(\}%%)re"),
        Mode("keyword", R"re(^\s*(?:graph|flowchart|sequenceDiagram|classDiagram|stateDiagram|stateDiagram-v2|erDiagram|journey|gantt|pie|quadrantChart|requirementDiagram|gitGraph|mindmap|timeline|zenuml|sankey-beta|xyChart)\b)re"),
        Mode("class", R"re(\bsubgraph\s+([a-zA-Z0-9_]+))re"),
        Mode("meta", R"re(\b[a-zA-Z][a-zA-Z0-9_-]*\b)re"),
        CommonModes::stringDouble(),
        CommonModes::stringSingle(),
        Mode("string", "`", "`"),
        Mode("string", R"re(\[)re", R"re(\])re"),
        Mode("string", R"re(\()re", R"re(\))re"),
        Mode("string", R"re(\{)re", R"re(\})re"),
        Mode("keyword", R"re((?:-->|---|-.->|-.-|==>|===|~~>|~~~|->>|-->>|->|-->|-x|--x|-\)|--\)|<<->>|<<-->>))re"),
        Mode("keyword", R"re((?:<\|--|\*--|o--|--|\.\.\|>|\.\.|<--|--\|>))re"),
        Mode("keyword", R"re((?:\|\|--o\{|\}o--\|\||\|\|--\|\{|\}\|--\|\||o\{--\|\||\|\|--\{o|\|\|\.\.o\{|\}o\.\.\|\||\|\|\.\.\|\{|\}\|\.\.\|\||o\{\.\.\|\||\|\|\.\.\{o))re"),
        Mode("keyword", "(?:-->|:-->)"),
        Mode("string", R"re(\|)re", R"re(\|)re"),
        Mode("meta", ":::"),
        Mode("function", R"re(\bstyle\s+[a-zA-Z0-9_-]+)re"),
        Mode("function", R"re(\bclassDef\s+[a-zA-Z0-9_-]+)re"),
        Mode("function", R"re(\blinkStyle\s+\d+)re"),
        Mode("function", R"re(\b(?:click|call)\s+[a-zA-Z0-9_-]+)re"),
        Mode("class", R"re(\b(?:participant|actor)\s+([a-zA-Z0-9_]+))re"),
        Mode("class", R"re(\bclass\s+([a-zA-Z0-9_]+))re"),
        Mode("class", R"re(\bstate\s+(?:"[^"]*"|[a-zA-Z0-9_]+))re"),
        Mode("number", R"re(\b\d+(?:\.\d+)?\b)re"),
        Mode("number", R"re(\b\d+(?:\.\d+)?%)re"),
        Mode("string", R"re(\d{4}-\d{2}-\d{2})re"),
        Mode("number", R"re(#[0-9a-fA-F]{3,6}\b)re"),
        Mode("function", R"re(rgba?\()re"),
        Mode("string", R"re(https?://[^\s]+)re"),
        Mode("keyword", R"re(\[\*\])re"),
        Mode("class", R"re(^\s*section\s+.+$)re"),
        Mode("class", R"re(^\s*title\s+.+$)re"),
    };
}
