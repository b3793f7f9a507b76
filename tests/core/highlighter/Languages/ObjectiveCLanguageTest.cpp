/*
 * Runs Objective-C snippets through the table and pins how directives, literals, declarations and
 * comments share the text. Narrow matches can show on top of wide ones: a ^{ } block is coloured
 * as function, but the return in it as keyword. The probe puts a line feed before the snippet, so
 * a leading #import or - (id) stands at the start of a line.
 */
#include "core/highlighter/Languages/ObjectiveCLanguage.h"

#include "tests/core/highlighter/Languages/ScopeProbe.h"

// An array literal is meta from @[ to ] when it holds numbers, yet @[@"x"] leaves its brackets
// plain and shows just the string. @42 is one number with its sign, while @YES is split into a
// number sign and a literal.
TEST(ObjectiveCLanguageTest, Scopes) {
    // Case matters for listed words, so yes and nsobject stay plain where YES and NSObject are
    // coloured.
    ScopeProbe::expectScopes(ObjectiveCLanguage(), {
        {"x = 1; // see /* note", {{"// see ", ""}, {"/*", "comment"}}},
        {R"(@"a//b")", {{R"(@"a)", ""}, {R"(//b")", "comment"}}},
        {"#import <Foundation/Foundation.h>\n#if DEBUG\n  #  define MAX 10",
         {{"#import <Foundation/Foundation.h>", "meta"}, {"#", "meta"}, {"if", "keyword"}, {" DEBUG", "meta"},
          {"  #  define MAX ", "meta"}, {"10", "number"}}},
        // Comments run first, so a directive with a comment loses its meta colour.
        {"#define X 1 // one", {{"#define X ", ""}, {"1", "number"}, {" ", ""}, {"// one", "comment"}}},
        {"@interface Foo : NSObject\n@end @protocol(Foo) @private",
         {{"@interface Foo", "class"}, {" : ", ""}, {"NSObject", "built_in"}, {"@end", "keyword"},
          {"@protocol", "keyword"}, {"(Foo) ", ""}, {"@private", ""}}},
        {"@selector(foo:bar:)", {{"@selector(foo:bar:)", "meta"}}},
        {R"(@"see @end")", {{R"(@"see )", "string"}, {"@end", "keyword"}, {R"(")", "string"}}},
        {R"(@"a\"b")", {{R"(@"a\")", "string"}, {"b", ""}}},
        {R"(@[@1, @2] @[@"x"])", {{"@[", "meta"}, {"@1", "number"}, {", ", "meta"}, {"@2", "number"}, {"]", "meta"},
                                   {"@[", ""}, {R"(@"x")", "string"}, {"]", ""}}},
        {"^{ return x; }", {{"^{ ", "function"}, {"return", "keyword"}, {" x; }", "function"}}},
        {"@42 @3.14 @0x1F @YES", {{"@42", "number"}, {"@3.14", "number"}, {"@0x1F", "number"}, {"@", "number"},
                                   {"YES", "literal"}}},
        {"- (id)initWithFrame:(CGRect)f;",
         {{"- (", "function"}, {"id", "keyword"}, {")initWithFrame:", "function"}, {"(", ""}, {"CGRect", "built_in"}}},
        {"0x1Fu 017 1.5f 2e10 3.0e-2 42UL 'a' '\\n' 'abcd' yes Self nsobject",
         {{"0x1Fu", "number"}, {"017", "number"}, {"1.5f", "number"}, {"2e10", "number"}, {"3.0e-2", "number"},
          {"42UL", "number"}, {"'a'", "string"}, {"'\\n'", "string"}, {"'abcd'", "string"}, {" yes Self nsobject", ""}}},
    });
}
