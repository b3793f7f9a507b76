#include "bench/support/MarkdownFixtures.h"

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

const QString &oneMegabyteNote() {
    static const QString text = [] {
        QString note;
        int section = 0;
        while (note.size() < 1024 * 1024) {
            ++section;
            note += QStringLiteral("## Section %1\n\nSome text with a #tag and a [link](https://x.org/%1), "
                                   "**bold** and `code`.\nA second line of the paragraph.\n\n")
                        .arg(section);
            note += QStringLiteral("- [ ] open task %1\n- [x] done task\n- plain item\n\n").arg(section);
            note += QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n\n");
            note += QStringLiteral("```python\ndef f(x):\n    return x * %1\n```\n\n").arg(section);
        }
        return note;
    }();
    return text;
}

void bareCmark(const QByteArray &utf8) {
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_FOOTNOTES);
    for (const char *name : {"table", "autolink", "strikethrough", "tasklist"})
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    cmark_parser_feed(parser, utf8.constData(), static_cast<size_t>(utf8.size()));
    cmark_node *document = cmark_parser_finish(parser);
    char *html = cmark_render_html(document, CMARK_OPT_UNSAFE | CMARK_OPT_HARDBREAKS | CMARK_OPT_SOURCEPOS, nullptr);
    benchmark::DoNotOptimize(html);
    cmark_get_default_mem_allocator()->free(html);
    cmark_node_free(document);
    cmark_parser_free(parser);
}
