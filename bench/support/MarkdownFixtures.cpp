/*
 * Builds a long Markdown note from a seeded random generator, writes it to disk with the pictures
 * it links to, and turns Markdown into HTML through cmark-gfm alone. One Writer appends day after
 * day to a single string until the length asked for is reached, drawing on word, tag and source
 * tables built on first use. The pictures are made by searching the finished text, so the links
 * written and the pattern that finds them must keep the same form. Both HTML functions share one
 * parse step and free the parser, document and HTML themselves.
 */
#include "bench/support/MarkdownFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Each piece of the literal but the last ends in a space, so the joined text splits into whole
// words with no empty entry. sentence() and table() overwrite the first character of what they
// draw and need it to exist.
const QStringList &vocabulary() {
    static const QStringList words = QStringLiteral(
        "the a an and but or so then because while after before when where which that this these those "
        "we I you they it he she our my your their its again still already nearly almost only just also "
        "morning evening afternoon night week month year day today tomorrow yesterday weekend holiday "
        "meeting call review plan draft budget report list idea question answer problem reason result "
        "garden kitchen station market library bridge river valley harbour mountain trail village street "
        "train bus bike ferry walk trip ticket map route border coffee tea bread soup cheese apples pears "
        "rain wind snow sun cloud weather cold warm dry wet light dark early late quick slow long short "
        "new old small large good bad easy hard clear quiet busy careful simple strange usual whole "
        "wrote read called asked said thought found lost kept left took gave made moved fixed tried "
        "started finished planned booked checked changed opened closed noticed decided remembered "
        "notes book chapter letter page paper photo picture camera phone laptop screen window door "
        "team client colleague friend neighbour sister brother parents children teacher doctor baker "
        "version release branch build server backup folder file script test bug change commit "
        "café naïve Zürich Montréal crème brûlée déjà São Paulo Kraków jalapeño Ærø façade résumé "
        "about around across through over under between without within along toward behind beside "
        "first second third last next other every each some many few more most less enough").split(u' ');
    return words;
}

const QStringList &tags() {
    static const QStringList list{QStringLiteral("#travel"),  QStringLiteral("#work/review"), QStringLiteral("#garden"),
                                  QStringLiteral("#reading"), QStringLiteral("#todo"),        QStringLiteral("#family"),
                                  QStringLiteral("#ideas"),   QStringLiteral("#cooking"),     QStringLiteral("#health/run")};
    return list;
}

// A piece of this program's own sources, cut at line ends, with the language its fence names.
struct Source {
    QString language;
    QStringList lines;
};

// Read once, from the source directory fixed at compile time. Code blocks follow the current
// contents of these files, so an edit to one of them can change the note made from the same seed.
const std::vector<Source> &sources() {
    static const std::vector<Source> made = [] {
        const std::array<std::pair<const char *, const char *>, 11> files{{
            {"cpp", "core/AttributedString.cpp"},
            {"cpp", "core/TextStorage.cpp"},
            {"cpp", "core/CodeBlockDetector.cpp"},
            {"cpp", "app/View/EditTextViewStylingInParts.cpp"},
            {"python", "tests/e2e/session.py"},
            {"python", "tests/e2e/steps_load.py"},
            {"javascript", "resources/PreviewScripts/preview.js"},
            {"javascript", "resources/MPreview.bundle/js/page.js"},
            {"bash", "scripts/install-deps"},
            {"bash", "scripts/build"},
            {"css", "resources/MPreview.bundle/main.css"},
        }};
        std::vector<Source> result;
        for (const auto &[language, path] : files) {
            QFile file(QStringLiteral(QUIRNEL_SOURCE_DIR "/") + QString::fromLatin1(path));
            // A file that cannot be opened is left out rather than ending the run.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
            // A fence inside would end the block early.
            lines.removeIf([](const QString &line) { return line.trimmed().startsWith(QStringLiteral("```")); });
            // code() cuts blocks of eight lines or more, so a source needs at least that many;
            // this test asks for nine, which the built-in sample below has too.
            if (lines.size() > 8)
                result.push_back(Source{QString::fromLatin1(language), lines});
        }
        // Keeps the list from being empty: code() draws an index below its size, and that bound
        // must be above zero.
        if (result.empty())
            result.push_back(Source{QStringLiteral("python"),
                                    {QStringLiteral("def total(items):"), QStringLiteral("    return sum(items)"),
                                     QStringLiteral(""), QStringLiteral("print(total([1, 2, 3]))"),
                                     QStringLiteral("# the end"), QStringLiteral("x = 1"), QStringLiteral("y = 2"),
                                     QStringLiteral("z = x + y"), QStringLiteral("print(z)")}});
        return result;
    }();
    return made;
}

// One Writer makes one note: note() appends to m_text without clearing it, and the day and picture
// numbers run on through the whole text. Each block method ends with an empty line, so that what
// follows starts a block of its own.
class Writer {
public:
    explicit Writer(qsizetype length) : m_length(length), m_random(20'260'101) {}

    // The length counts UTF-16 units and is tested between days only, so the text runs past it by
    // up to one day. Even a length of 0 gives the title and an opening paragraph.
    QString note() {
        m_text.reserve(m_length + 4096);
        m_text += QStringLiteral("# Field notes and project log\n\n");
        paragraph();
        while (m_text.size() < m_length)
            day();
        return m_text;
    }

private:
    // Gives 0 to n - 1, so n must be at least 1. chance(25) then holds for the values 0 to 24, 25
    // in 100.
    int below(int n) { return int(m_random.bounded(n)); }
    bool chance(int percent) { return below(100) < percent; }
    const QString &word() { return vocabulary().at(below(int(vocabulary().size()))); }

    QString words(int count) {
        QString out;
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                out += u' ';
            out += word();
        }
        return out;
    }

    // Draws 5 to 18 words and then at most one piece of markup. The limits on the mark are
    // cumulative: 0 to 7 adds bold, 8 to 13 emphasis, and a mark of 15 lands in the third range
    // and adds inline code. From 32 up, 68 in 100, the sentence stays plain.
    QString sentence() {
        QString s = words(5 + below(14));
        s[0] = s[0].toUpper();
        // Inline markup where a person puts it: a few words in a sentence, not every one.
        const int mark = below(100);
        if (mark < 8)
            s += QStringLiteral(" **") + words(1 + below(3)) + QStringLiteral("**");
        else if (mark < 14)
            s += QStringLiteral(" *") + words(1 + below(3)) + u'*';
        else if (mark < 20)
            s += QStringLiteral(" `") + word() + QStringLiteral("()`");
        else if (mark < 26)
            s += QStringLiteral(" [") + words(2) + QStringLiteral("](https://example.org/") + word() + u'/' +
                 QString::number(below(900)) + u')';
        else if (mark < 30)
            s += u' ' + tags().at(below(int(tags().size())));
        else if (mark < 32)
            s += QStringLiteral(" ~~") + words(2) + QStringLiteral("~~");
        s += chance(12) ? u'?' : u'.';
        return s;
    }

    // Two to six sentences. About one gap in ten is a single line break instead of a space, which
    // Markdown keeps inside the same paragraph.
    void paragraph() {
        const int count = 2 + below(5);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                m_text += chance(10) ? u'\n' : u' ';
            m_text += sentence();
        }
        m_text += QStringLiteral("\n\n");
    }

    void bullets() {
        const int count = 3 + below(6);
        for (int i = 0; i < count; ++i) {
            m_text += QStringLiteral("- ") + sentence() + u'\n';
            // Four spaces reach past the two columns of the parent's marker, so the line becomes a
            // nested list under the bullet just written.
            if (chance(25))
                m_text += QStringLiteral("    - ") + words(3 + below(6)) + u'\n';
        }
        m_text += u'\n';
    }

    void numbered() {
        const int count = 3 + below(5);
        for (int i = 1; i <= count; ++i)
            m_text += QString::number(i) + QStringLiteral(". ") + sentence() + u'\n';
        m_text += u'\n';
    }

    void tasks() {
        const int count = 2 + below(6);
        for (int i = 0; i < count; ++i)
            m_text += (chance(40) ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ")) + words(3 + below(7)) + u'\n';
        m_text += u'\n';
    }

    // Three to six columns and three to ten rows. The header and the rule grow in the same loop
    // because GFM takes the lines for a table only when both have the same number of cells.
    void table() {
        const int columns = 3 + below(4);
        const int rows = 3 + below(8);
        QString header = QStringLiteral("|");
        QString rule = QStringLiteral("|");
        for (int c = 0; c < columns; ++c) {
            QString name = word();
            name[0] = name[0].toUpper();
            header += u' ' + name + QStringLiteral(" |");
            rule += c == 0 ? QStringLiteral(":---|") : QStringLiteral("---:|");
        }
        m_text += header + u'\n' + rule + u'\n';
        for (int r = 0; r < rows; ++r) {
            m_text += u'|';
            // The first column holds one to three words, the others a number with two decimals
            // from 0.00 to 99.99: a draw of 1234 is written as 12.34.
            for (int c = 0; c < columns; ++c)
                m_text += u' ' + (c == 0 ? words(1 + below(3)) : QString::number(below(10'000) / 100.0, 'f', 2)) +
                          QStringLiteral(" |");
            m_text += u'\n';
        }
        m_text += u'\n';
    }

    void quote() {
        m_text += QStringLiteral("> ") + sentence() + u' ' + sentence() + QStringLiteral("\n> — ") + words(2) +
                  QStringLiteral("\n\n");
    }

    // The running number gives each link a file of its own. The "i/" prefix and ".png" ending are
    // what writeNoteImages() looks for.
    void photo() {
        ++m_images;
        m_text += QStringLiteral("![") + words(2 + below(3)) + QStringLiteral("](i/photo-") + QString::number(m_images) +
                  QStringLiteral(".png)\n\n");
    }

    void code() {
        const Source &source = sources().at(std::size_t(below(int(sources().size()))));
        // Eight to forty lines, cut down to the whole source when that is shorter.
        const int count = std::min(int(source.lines.size()), 8 + below(33));
        // The last possible start still leaves count lines: with 100 lines and a count of 40 it is
        // 60, so the draw is below 61. When the block takes the whole source the bound is 1 and
        // the start is 0.
        const int first = below(int(source.lines.size()) - count + 1);
        m_text += QStringLiteral("```") + source.language + u'\n';
        for (int i = first; i < first + count; ++i)
            m_text += source.lines.at(i) + u'\n';
        m_text += QStringLiteral("```\n\n");
    }

    // A numbered heading and four to eleven blocks, about one in five of them under a subheading.
    void day() {
        ++m_day;
        m_text += QStringLiteral("## Day %1: ").arg(m_day) + words(2 + below(3)) + QStringLiteral("\n\n");
        const int blocks = 4 + below(8);
        for (int i = 0; i < blocks; ++i) {
            if (chance(20))
                m_text += QStringLiteral("### ") + words(2 + below(4)) + QStringLiteral("\n\n");
            // Cumulative limits again: a draw of 66 passes the task lists, which end at 63, and
            // makes a table. Paragraphs take 0 to 39 and also 92 to 99, 48 in 100 together.
            const int kind = below(100);
            if (kind < 40)
                paragraph();
            else if (kind < 50)
                bullets();
            else if (kind < 56)
                numbered();
            else if (kind < 64)
                tasks();
            else if (kind < 71)
                table();
            else if (kind < 75)
                quote();
            else if (kind < 85)
                code();
            else if (kind < 92)
                photo();
            else
                paragraph();
        }
        // The empty line left by the block before matters here: directly under a paragraph, the
        // dashes would turn it into a heading.
        if (chance(10))
            m_text += QStringLiteral("---\n\n");
    }

    qsizetype m_length;
    QRandomGenerator m_random;
    QString m_text;
    int m_day = 0;
    int m_images = 0;
};

} // namespace

QString personalNote(qsizetype length) {
    return Writer(length).note();
}

// Built on the first call and kept, so later calls cost nothing. The size is 1,048,576 UTF-16
// units or a little more; as UTF-8 it is larger, because of the accented letters.
const QString &oneMegabyteNote() {
    static const QString text = personalNote(1024 * 1024);
    return text;
}

// Capture 1 is the link target, such as "i/photo-3.png", and is appended to the folder as it
// stands. The generator has its own fixed seed, apart from the one that wrote the text.
int writeNoteImages(const QString &folder, const QString &note) {
    static const QRegularExpression link(QStringLiteral("!\\[[^\\]]*\\]\\((i/[^)]+\\.png)\\)"));
    QDir().mkpath(folder + QStringLiteral("/i"));
    QRandomGenerator random(7);
    int written = 0;
    for (auto it = link.globalMatch(note); it.hasNext();) {
        const QString path = folder + u'/' + it.next().captured(1);
        // Pictures already there are kept and not counted, so a second call on the same folder and
        // note returns 0 when the first wrote them all. They take no draws either, which shifts
        // the colours and sizes of those made after them.
        if (QFile::exists(path))
            continue;
        // A photo's size and a few shapes of colour: decoded and scaled as a real one is.
        QImage image(800 + int(random.bounded(400)), 500 + int(random.bounded(300)), QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, image.height());
        sky.setColorAt(0, QColor::fromHsv(int(random.bounded(360)), 90, 230));
        sky.setColorAt(1, QColor::fromHsv(int(random.bounded(360)), 160, 120));
        painter.fillRect(image.rect(), sky);
        for (int shape = 0; shape < 12; ++shape) {
            painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 120 + int(random.bounded(120)), 200));
            painter.setPen(Qt::NoPen);
            // The centre lies inside the picture, but the radii, up to 139 by 99, may carry the
            // ellipse over its edge, where it is clipped.
            painter.drawEllipse(QPoint(int(random.bounded(image.width())), int(random.bounded(image.height()))),
                                20 + int(random.bounded(120)), 20 + int(random.bounded(80)));
        }
        // Ends painting before the image is saved.
        painter.end();
        if (image.save(path))
            ++written;
    }
    return written;
}

QString writePersonalNote(const QString &folder, const QString &name, const QString &note) {
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    QFile file(path);
    // Ends the process when the file cannot be opened or the write reports an error, so that a
    // benchmark does not go on to time a missing note. An existing file of that name is
    // overwritten.
    if (!file.open(QIODevice::WriteOnly) || file.write(note.toUtf8()) < 0)
        std::abort();
    file.close();
    writeNoteImages(folder, note);
    return path;
}

namespace {

// Hands back the document and, through the reference, the parser; the caller frees both. The
// parser has to stay alive because it owns the extension list that bareCmarkHtml() passes to the
// renderer.
cmark_node *parseBare(cmark_parser *&parser, const QByteArray &utf8) {
    // The lookups by name below find an extension only once it is registered.
    cmark_gfm_core_extensions_ensure_registered();
    parser = cmark_parser_new(CMARK_OPT_FOOTNOTES);
    for (const char *name : {"table", "autolink", "strikethrough", "tasklist"})
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    cmark_parser_feed(parser, utf8.constData(), static_cast<size_t>(utf8.size()));
    return cmark_parser_finish(parser);
}

} // namespace

void bareCmark(const QByteArray &utf8) {
    cmark_parser *parser = nullptr;
    cmark_node *document = parseBare(parser, utf8);
    char *html = cmark_render_html(document, CMARK_OPT_UNSAFE | CMARK_OPT_HARDBREAKS | CMARK_OPT_SOURCEPOS, nullptr);
    // Keeps the compiler from dropping the result as unused.
    benchmark::DoNotOptimize(html);
    cmark_get_default_mem_allocator()->free(html);
    cmark_node_free(document);
    cmark_parser_free(parser);
}

// Parses as bareCmark() does but renders without source positions and wraps the result in a
// minimal page that declares its charset as UTF-8.
QByteArray bareCmarkHtml(const QByteArray &utf8) {
    cmark_parser *parser = nullptr;
    cmark_node *document = parseBare(parser, utf8);
    char *html = cmark_render_html(document, CMARK_OPT_UNSAFE | CMARK_OPT_HARDBREAKS,
                                   cmark_parser_get_syntax_extensions(parser));
    QByteArray page = QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>\n") + html +
                      QByteArrayLiteral("</body></html>\n");
    // The page holds its own copy by now. The HTML came from cmark's default allocator and has to
    // go back to the same one.
    cmark_get_default_mem_allocator()->free(html);
    cmark_node_free(document);
    cmark_parser_free(parser);
    return page;
}
