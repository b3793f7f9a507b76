/*
 * Creates the table for Scratch scripts written as text. Block labels are treated in two ways: the
 * keyword class holds the single words they consist of, and the built_in class holds many whole
 * names and phrases. The modes add comments, quoted text, numbers, colours and assigned names. All
 * of it is stored in inherited members when the object is constructed.
 */
#include "core/highlighter/Languages/ScratchLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data. The order of the classes and modes decides which match wins where two meet, so
// both stay exactly as listed, words listed twice included.
ScratchLanguage::ScratchLanguage() {
    name = "Scratch";
    aliases = QStringList{"scratch", "sb3"};
    // Case matters for at least one pair: stage is a keyword, while Stage is a built_in name.
    caseInsensitive = false;
    // Not every entry is a plain run of letters: there are phrases with spaces such as x position,
    // joined words such as mouse-pointer, and entries with signs such as item # and pan
    // left/right. Code that handles these lists must not assume simple identifiers. Words such as
    // direction, size, answer and join are in both keyword and built_in, so the order of the
    // classes matters for them.
    keywords = Keywords{
        {"keyword",
         {
             "move", "steps", "turn", "right", "left", "degrees", "go", "to", "goto", "random", "position",
             "glide", "secs", "point", "in", "direction", "towards", "mouse-pointer", "change", "x", "by",
             "y", "set", "if", "on", "edge", "bounce", "rotation", "style", "don't", "rotate", "left-right",
             "all", "around", "say", "for", "think", "show", "hide", "switch", "costume", "next", "backdrop",
             "size", "effect", "clear", "graphic", "effects", "start", "sound", "play", "until", "done",
             "stop", "all", "sounds", "volume", "pitch", "pan", "left", "right", "when", "green", "flag",
             "clicked", "key", "pressed", "sprite", "stage", "backdrop", "switches", "loudness", "timer",
             "greater", "than", "broadcast", "message", "wait", "receive", "forever", "repeat", "times",
             "else", "stop", "this", "script", "other", "scripts", "everything", "clone", "create", "myself",
             "delete", "touching", "color", "distance", "ask", "answer", "down", "username", "current",
             "year", "month", "date", "day", "of", "week", "hour", "minute", "second", "days", "since",
             "2000", "mod", "round", "abs", "floor", "ceiling", "sqrt", "sin", "cos", "tan", "asin", "acos",
             "atan", "ln", "log", "pow", "join", "letter", "length", "contains", "make", "variable", "list",
             "add", "item", "insert", "at", "replace", "with", "contains", "show", "hide", "define", "run",
             "without", "screen", "refresh",
         }},
        {"literal",
         {
             "true", "false",
         }},
        {"built_in",
         {
             "x position", "y position", "direction", "costume number", "costume name", "backdrop number",
             "backdrop name", "size", "volume", "answer", "loudness", "timer", "username", "mouse x",
             "mouse y", "mouse down", "abs", "floor", "ceiling", "sqrt", "sin", "cos", "tan", "asin", "acos",
             "atan", "ln", "log", "e ^", "10 ^", "round", "mod", "pick random", "join", "letter of",
             "length of", "contains", "mathop", "item of", "length", "item #", "contains", "mouse-pointer",
             "random position", "edge", "next backdrop", "previous backdrop", "random backdrop",
             "next costume", "previous costume", "color", "fisheye", "whirl", "pixelate", "mosaic",
             "brightness", "ghost", "pitch", "pan left/right", "space", "up arrow", "down arrow",
             "right arrow", "left arrow", "any", "enter", "Stage", "Sprite1", "pen down", "pen up",
             "set pen color", "change pen size", "set pen size", "stamp", "erase all", "play drum", "rest",
             "play note", "set instrument", "set tempo", "change tempo", "speak", "set voice",
             "set language", "translate", "language", "video", "motion", "when motion", "when pressed",
             "motor", "turn on", "turn off", "display", "button",
         }},
    };
    // Control words such as when and repeat have a function pattern here besides their keyword
    // entry. A name counts as meta only when = or <- follows, and the lookahead keeps that sign
    // out of the match. The decimal pattern precedes the integer one so that 2.5 is not cut to 2.
    // The signed pattern starts at the minus, so -5 is matched with its sign. A colour needs
    // exactly six hex digits: #ff8800 fits and #fff does not.
    contains = {
        Mode("comment", "//", "\n"),
        Mode("comment", R"re(/\*)re", R"re(\*/)re"),
        Mode("function", R"re(\b(?:define|when|forever|repeat|if|else)\b)re"),
        Mode("meta", R"re(\b[a-zA-Z_][a-zA-Z0-9_]*\b(?=\s*(?:=|<-)))re"),
        CommonModes::stringDouble(),
        CommonModes::stringSingle(),
        Mode("number", R"re(\b\d+\.\d+\b)re"),
        Mode("number", R"re(\b\d+\b)re"),
        Mode("number", R"re(-\d+\.?\d*\b)re"),
        Mode("literal", R"re(\b(?:true|false)\b)re"),
        Mode("keyword", "(?:and|or|not|<|>|=)"),
        Mode("number", R"re(#[0-9a-fA-F]{6}\b)re"),
    };
}
