/*
 * Holds one sample text for each of 36 language ids and hands out the whole list through a single
 * function. Each entry pairs the id with source code in that language, so a caller can loop over
 * the list and pass both parts to a highlighter. The data is constant and shared by all callers,
 * and nothing has to be set up before the first call. Changing a sample changes the input of every
 * user of the list, so results measured before and after such a change cannot be compared.
 */
#pragma once

#include <QList>

#include <utility>

// A few typical lines of each registered language, comments, strings and numbers included, so
// that every table's modes and keyword lists get work; shared by the tables' benchmark and the
// tests that compare the engine's results.
namespace LanguageSamples {
// The list is built at the first call and then kept, and C++ makes that first call safe from
// several threads at once. Because the function is inline, all source files that include the
// header share one list instead of each having its own. In each pair the id comes first and the
// code second, and both point to string literals, which last as long as the program runs.
inline const QList<std::pair<const char *, const char *>> &all() {
    // Neighbouring literals are joined into one text, so a pair may spread over two lines here
    // without a comma between its pieces. A single \n is a real line feed, while \\n puts a
    // backslash and an n into the sample, as in the C call to printf. Every sample ends with a
    // line feed, so a comment or directive on its last line is closed by a line end rather than by
    // the end of the text.
    static const QList<std::pair<const char *, const char *>> all{
        {"swift", "// count things\nlet total: Int = items.count * 2\nfunc f(x: String) -> Bool { return x.isEmpty }\n"
                  "/* one */ var s = \"a \\(total)\"\n"},
        {"php", "<?php\n// note\n$x = array(1, 2); # more\necho \"hi $x\";\nfunction f($a) { return $a * 3.5; }\n"},
        {"javascript", "// note\nconst x = [1, 2, 3].map(n => n * 2);\nfunction f(a) { return `t ${a}`; }\n"
                       "/* block */ let s = 'x';\n"},
        {"sql", "-- note\nSELECT id, name FROM users WHERE age > 21 AND name LIKE 'a%';\n"
                "/* block */ INSERT INTO t (a) VALUES (1.5);\n"},
        {"python", "# note\ndef f(x, y=2):\n    \"\"\"Doc.\"\"\"\n    return [i * 3.5 for i in range(x)]\nprint('hi', f(3))\n"},
        {"c", "#include <stdio.h>\n/* block */ int main(void) {\n    printf(\"%d\\n\", 42); // note\n    return 0;\n}\n"},
        {"cpp", "#include <vector>\n// note\nstd::vector<int> v{1, 2, 3};\nclass Widget { public: int f() const; };\n"
                "auto s = R\"(raw)\"; char c = 'x';\n"},
        {"java", "/** Doc. */\n@Override public String toString() { return \"x\" + 1_000L; }\n"
                 "// note\nclass Point { int x = 0x1F; }\n"},
        {"go", "// note\nfunc main() {\n    fmt.Println(\"hi\", 42)\n    x := []int{1, 2}\n}\n"},
        {"rust", "/// Doc\n#[derive(Debug)]\nfn main() { let x: u32 = 42u32; println!(\"{}\", x); }\n"
                 "// note\nstruct Point<'a> { s: &'a str }\n"},
        {"csharp", "/// <summary>\n[Serializable] public class A { int x = 0x1F; } // note\n"
                   "var s = $\"t {x}\"; char c = 'x';\n"},
        {"kotlin", "// note\nfun main() { val x = listOf(1, 2).map { it * 2 } }\n/* block */ data class P(val x: Int)\n"},
        {"r", "# note\nx <- c(1, 2, 3)\nf <- function(a) { return(mean(a) * 2.5) }\nprint(\"hi\")\n"},
        {"ruby", "# note\ndef f(x)\n  puts \"hi #{x}\"\n  [1, 2].each { |i| p i * 2 }\nend\n"},
        {"matlab", "% note\nfunction y = f(x)\n  y = x' * 2.5 + 3i;\n  disp(\"hi\");\nend\n"},
        {"dart", "/// Doc\nvoid main() { print('hi'); var x = 0xFF; } // note\n@override String toString() => \"x\";\n"},
        {"vb", "' note\nDim x As Integer = &H1F\nIf x > 1 Then Console.WriteLine(\"hi\") End If\n<Serializable> Class A\n"},
        {"assembly", "; note\nmain:\n    mov eax, 1\n    add ebx, 0x1F\n    int 0x80\n"},
        {"scratch", "when green flag clicked\nsay \"hi\" for 2 secs\nset score to -5 // note\nrepeat 10\nmove 10 steps\n"},
        {"groovy", "// note\ndef greet(name) { println \"hi $name\" }\nclass A { int x = 10G }\nlist.each { it * 2 }\n"},
        {"objectivec", "// note\n@interface A : NSObject\n- (void)f:(int)x;\n@end\nNSString *s = @\"hi\";\n"},
        {"scala", "// note\nobject Main { def main(args: Array[String]): Unit = println(s\"hi $args\") }\n"
                  "val x = 10L; case class P(x: Int)\n"},
        {"bash", "#!/bin/bash\n# note\nfor f in *.txt; do\n  echo \"$f\" ${HOME} $(date) 2>&1\ndone\n"},
        {"haskell", "-- note\nmain :: IO ()\nmain = putStrLn \"hi\"\nf x = x * 2 + 3.5\n{- block -}\n"},
        {"erlang", "% note\n-module(x).\nf(X) -> io:format(\"~p~n\", [X]), ?MODULE, #state{}, 16#FF.\n"},
        {"perl", "# note\nmy $x = 1;\nsub f { my ($a) = @_; return $a * 2; }\nprint \"hi $x\\n\";\n"},
        {"lua", "-- note\nlocal function f(x) return x * 2 end\nlocal t = {a = 1}\nprint(string.format(\"%d\", 42))\n"},
        {"clojure", "; note\n(defn f [x] (+ x 1))\n(def m {:a 1 :b \"s\"})\n(println (map inc [1 2 3]))\n"},
        {"html", "<!-- note -->\n<div class=\"x\" id='y'>Hi &amp; bye</div>\n<br/>\n<p>Text</p>\n"},
        {"json", "{\"a\": 1, \"b\": [true, false, null], \"c\": {\"d\": 2.5}},\n"},
        {"xml", "<?xml version=\"1.0\"?>\n<!-- note -->\n<item id=\"7\" name='x'>a &amp; b</item>\n"},
        {"css", "/* note */\na.b:hover { color: #ff0; margin: 0 1.5em; }\n@media screen { p { font-size: 12px; } }\n"},
        {"sh", "#!/bin/sh\n# note\nif [ -f x ]; then\n  echo \"$HOME\" $(pwd) > out.txt\nfi\n"},
        {"ts", "// note\ninterface P { x: number; }\nconst f = (a: string): boolean => a.length > 0;\n"
               "let s = `t ${1}`;\n"},
        {"lisp", "; note\n(defun f (x) (+ x 1))\n(setq y \"s\")\n(format t \"~a\" (f 2))\n"},
        {"mermaid", "%% note\ngraph TD\nA[Start] --> B(Go)\nB -->|yes| C{Ok?}\nstyle A fill:#ff8800\n"},
    };
    // Inside the function the name means the list, which hides the function of the same name.
    return all;
}
} // namespace LanguageSamples
