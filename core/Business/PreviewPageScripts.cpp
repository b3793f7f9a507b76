/*
 * Builds the JavaScript that a preview page runs to find text, report its selection and save or
 * restore its place; nothing is run here. The find state lives in the page alone: search wraps
 * each hit in a mark element and makes the first one current, next and previous move that state by
 * reading the marks back, and removal turns them into text again. The colours come from the
 * separate style script. The scroll scripts call functions that the page's own scripts have to
 * define.
 */
#include "core/Business/PreviewPageScripts.h"

#include "core/Extensions/DoubleFormatting.h"

#include <cmath>

namespace {

// Search, stepping, removal and the style rules all select by this class, so mark elements that
// belong to the note itself are left alone.
const QString markClass = QStringLiteral("mpreview-find-highlight");

// The page's scroll goes to the mark's vertical centre.
const char *const markCurrent = "function markCurrent(mark) {"
                                " mark.classList.add('current-match');"
                                " mark.scrollIntoView({ behavior: 'smooth', block: 'center' }); }";

} // namespace

// Makes text fit between quotes of either kind in a script. Each character is looked at once, so
// added backslashes are not escaped again: it's becomes it\'s. A raw line break would end the
// literal, and older JavaScript engines treat U+2028 and U+2029 as line breaks too.
QString PreviewPageScripts::escaped(const QString &text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\'':
            out += QStringLiteral("\\'");
            break;
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case 0x2028:
            out += QStringLiteral("\\u2028");
            break;
        case 0x2029:
            out += QStringLiteral("\\u2029");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Putting the text back leaves a word split over neighbouring text nodes; normalize joins them, so
// a later search, which looks at one node at a time, can match across the old edges.
QString PreviewPageScripts::removal() {
    return QStringLiteral("(function () {"
                          " document.querySelectorAll('mark.%1').forEach(function (mark) {"
                          "  var parent = mark.parentNode;"
                          "  parent.replaceChild(document.createTextNode(mark.textContent), mark);"
                          "  parent.normalize(); });"
                          "})();")
        .arg(markClass);
}

// Clears the old marks first, so an empty term just removes them and answers 0. The term is
// matched literally and without regard to case: a.b becomes the pattern a\.b. Text nodes with a
// hit are collected before any is replaced, because replacing them would disturb the walk. The
// pattern's lastIndex is reset for each node, as a global pattern otherwise resumes where the
// previous test stopped. Searching "ab" in "ab Ab" makes marks 0 and 1 and returns 2; a term split
// between two elements is not found.
QString PreviewPageScripts::search(const QString &text) {
    // All three values go into one arg call, which fills the places in a single pass. With chained
    // calls, a search text such as "50%1" would have its own "%1" replaced.
    return QStringLiteral("(function () {"
                          " var term = '%2';"
                          " document.querySelectorAll('mark.%1').forEach(function (mark) {"
                          "  var parent = mark.parentNode;"
                          "  parent.replaceChild(document.createTextNode(mark.textContent), mark);"
                          "  parent.normalize(); });"
                          " if (term.length === 0) return 0;"
                          " var pattern = new RegExp(term.replace(/[.*+?^${}()|[\\]\\\\]/g, '\\\\$&'), 'gi');"
                          " var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {"
                          "  acceptNode: function (node) {"
                          "   var parent = node.parentElement;"
                          "   if (!parent || parent.tagName === 'SCRIPT' || parent.tagName === 'STYLE'"
                          "       || parent.classList.contains('%1')) return NodeFilter.FILTER_REJECT;"
                          "   return NodeFilter.FILTER_ACCEPT; } });"
                          " var found = [];"
                          " for (var node = walker.nextNode(); node; node = walker.nextNode()) {"
                          "  pattern.lastIndex = 0;"
                          "  if (pattern.test(node.nodeValue)) found.push(node); }"
                          " var count = 0;"
                          " found.forEach(function (node) {"
                          "  var value = node.nodeValue, fragment = document.createDocumentFragment(), last = 0, match;"
                          "  pattern.lastIndex = 0;"
                          "  while ((match = pattern.exec(value)) !== null) {"
                          "   if (match[0].length === 0) { pattern.lastIndex++; continue; }"
                          "   if (match.index > last) fragment.appendChild(document.createTextNode(value.slice(last, match.index)));"
                          "   var mark = document.createElement('mark');"
                          "   mark.className = '%1';"
                          "   mark.setAttribute('data-index', String(count++));"
                          "   mark.textContent = match[0];"
                          "   fragment.appendChild(mark);"
                          "   last = match.index + match[0].length; }"
                          "  if (last < value.length) fragment.appendChild(document.createTextNode(value.slice(last)));"
                          "  node.parentNode.replaceChild(fragment, node); });"
                          " %3"
                          " var first = document.querySelector('mark.%1');"
                          " if (first) markCurrent(first);"
                          " return count;"
                          "})();")
        .arg(markClass, escaped(text), QLatin1String(markCurrent));
}

// Answers the new current mark's position counted from 1, or 0 when there are no marks. No current
// mark counts as index -1, so the step lands on the first. With three marks, the last one wraps
// round: (2 + 1) % 3 is 0, answered as 1.
QString PreviewPageScripts::next() {
    return QStringLiteral("(function () {"
                          " %2"
                          " var marks = document.querySelectorAll('mark.%1');"
                          " if (marks.length === 0) return 0;"
                          " var current = document.querySelector('mark.%1.current-match');"
                          " var index = current ? Array.prototype.indexOf.call(marks, current) : -1;"
                          " if (current) current.classList.remove('current-match');"
                          " index = (index + 1) % marks.length;"
                          " markCurrent(marks[index]);"
                          " return index + 1;"
                          "})();")
        .arg(markClass, QLatin1String(markCurrent));
}

// The mirror of next. Here a missing current mark counts as index 0, so stepping back wraps to the
// last mark, just as it does from the first: with three marks, 0 becomes -1, then 2, answered as
// 3.
QString PreviewPageScripts::previous() {
    return QStringLiteral("(function () {"
                          " %2"
                          " var marks = document.querySelectorAll('mark.%1');"
                          " if (marks.length === 0) return 0;"
                          " var current = document.querySelector('mark.%1.current-match');"
                          " var index = current ? Array.prototype.indexOf.call(marks, current) : 0;"
                          " if (current) current.classList.remove('current-match');"
                          " index = index - 1;"
                          " if (index < 0) index = marks.length - 1;"
                          " markCurrent(marks[index]);"
                          " return index + 1;"
                          "})();")
        .arg(markClass, QLatin1String(markCurrent));
}

// The style element is looked up by its id and made only when missing, so running the script again
// replaces the rules instead of adding a second element.
QString PreviewPageScripts::style() {
    const QString css = QStringLiteral("mark.%1 {\n background: rgba(255, 255, 0, 0.35);\n color: inherit;\n"
                                       " padding: 1px 0;\n border-radius: 2px;\n}\n"
                                       "mark.%1.current-match {\n background: rgba(255, 143, 0, 0.8) !important;\n"
                                       " outline: 2px solid rgba(255, 100, 0, 0.6);\n}")
                            .arg(markClass);
    // Line breaks are mere blanks in CSS, so the rules mean the same on one line.
    QString flat = css;
    flat.replace(u'\n', u' ');
    return QStringLiteral("(function () {"
                          " var style = document.getElementById('mpreview-find-style');"
                          " if (!style) {"
                          "  style = document.createElement('style');"
                          "  style.id = 'mpreview-find-style';"
                          "  document.head.appendChild(style); }"
                          " style.textContent = '%1';"
                          "})();")
        .arg(escaped(flat));
}

// A bare expression whose value is the script's result; it is an empty string when nothing is
// selected.
QString PreviewPageScripts::selectedText() {
    return QStringLiteral("window.getSelection().toString()");
}

// The round brackets make this an object expression; a script starting with a bare brace would be
// read as a block.
QString PreviewPageScripts::scrollState() {
    // The line first: a page laid out only in part is laid out whole to answer it.
    return QStringLiteral("({ line: previewSourceLineAfterScrolling(), x: window.scrollX, y: window.scrollY })");
}

// Each coordinate is checked on its own: NaN and 120 ask for 0 and 120.
QString PreviewPageScripts::restoreScrollPosition(double x, double y) {
    // Not a number or infinite would be no script literal at all.
    const auto number = [](double value) { return printedDouble(std::isfinite(value) ? value : 0.0); };
    return QStringLiteral("restorePreviewScrollPosition(") + number(x) + QStringLiteral(", ") + number(y) +
           QStringLiteral(");");
}

// The line is passed on without a range check, so 12 gives "scrollToSourceLine(12);" and the
// page's function has to cope with lines it does not have.
QString PreviewPageScripts::restoreSourceLine(int line) {
    return QStringLiteral("scrollToSourceLine(") + QString::number(line) + QStringLiteral(");");
}

QString PreviewPageScripts::placeAtSourceLine(int line) {
    return QStringLiteral("quirnelPlaceAt(") + QString::number(line) + QStringLiteral(");");
}
