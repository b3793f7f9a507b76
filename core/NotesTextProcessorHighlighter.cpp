/*
 * Makes and shares the one code highlighter and runs whole styling passes: markdown first, then
 * each code block that was detected. The highlighter is built on first use from the theme and
 * light or dark state of that moment and serves until a reset drops it, so a changed theme needs
 * resetCaches. The caret paragraph travels to concealment in a thread-local slot set around each
 * highlighting call, because the highlighter's callback carries only text and range.
 */
#include "core/NotesTextProcessor.h"

#include "core/CodeBlockDetector.h"
#include "core/Extensions/AttributedStringKey.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"
#include "core/highlighter/CodeHighlighter.h"
#include "core/highlighter/EditorThemeStyle.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <atomic>
#include <mutex>

namespace Key = AttributedStringKey;

namespace {

// Null until first use and after a reset; a reader copies the pointer without locking, so the
// highlighter it holds outlives a reset.
std::atomic<std::shared_ptr<CodeHighlighter>> sharedHighlighter;
// Serialises making and dropping the shared highlighter, so a reset never loses to a build
// that read the settings before it.
std::mutex highlighterMaking;

// The caret paragraph of the styling running on this thread, for the fence lines the
// highlighter hands back to concealment.
thread_local std::optional<TextRange> currentCaretParagraph;

// Restores the earlier value rather than clearing it, so a styling nested in another on the same
// thread leaves the outer caret in place.
class CaretScope {
public:
    explicit CaretScope(std::optional<TextRange> caret) : m_previous(currentCaretParagraph) {
        currentCaretParagraph = caret;
    }
    ~CaretScope() { currentCaretParagraph = m_previous; }
    CaretScope(const CaretScope &) = delete;
    CaretScope &operator=(const CaretScope &) = delete;

private:
    std::optional<TextRange> m_previous;
};

HighlightStyle currentCodeStyle() {
    return makeStyle(UserDefaultsManagement::codeTheme(), UserDataService::instance().isDark());
}

// A missing or non-bool value counts as not collapsed, as does a fence line stored as false, which
// is one being shown.
bool isCollapsedFence(const AttributedString &text, qsizetype index) {
    const QVariant value = text.attribute(Key::collapsedCodeFence, index);
    return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
}

} // namespace

QColor NotesTextProcessor::codeBackground() {
    return currentCodeStyle().backgroundColor;
}

std::shared_ptr<CodeHighlighter> NotesTextProcessor::getHighlighter() {
    if (std::shared_ptr<CodeHighlighter> current = sharedHighlighter.load())
        return current;
    const std::lock_guard lock(highlighterMaking);
    if (std::shared_ptr<CodeHighlighter> current = sharedHighlighter.load())
        return current;
    auto made = std::make_shared<CodeHighlighter>(CodeHighlighter::Options(currentCodeStyle()));
    CodeHighlighter::FenceStyling styling;
    styling.codeFont = [] { return NotesTextProcessor::codeFont(); };
    // The slot is read when the callback runs, so it must run on the thread that called
    // highlightCodeBlock.
    styling.concealSyntax = [](AttributedString &text, TextRange range) {
        NotesTextProcessor::concealSyntax(text, range, currentCaretParagraph);
    };
    styling.hideMarkdownSyntax = [] { return UserDefaultsManagement::hideMarkdownSyntax(); };
    made->setFenceStyling(std::move(styling));
    // Published only once fully set up, since other threads take it without the lock.
    sharedHighlighter.store(made);
    return made;
}

void NotesTextProcessor::highlightCodeBlock(AttributedString &attributedString, TextRange fullRange,
                                            std::optional<TextRange> editedRange,
                                            std::optional<TextRange> caretParagraph) {
    const std::shared_ptr<CodeHighlighter> highlighter = getHighlighter();
    const CaretScope caret(caretParagraph);
    highlighter->highlight(attributedString, fullRange, editedRange);
}

void NotesTextProcessor::highlight(AttributedString &attributedString, std::optional<TextRange> caretParagraph) {
    const QList<TextRange> blocks = CodeBlockDetector::shared().findCodeBlocks(attributedString);
    highlightMarkdown(attributedString, std::nullopt, blocks, caretParagraph);
    for (const TextRange &block : blocks)
        highlightCodeBlock(attributedString, block, std::nullopt, caretParagraph);
}

// The styled sample is discarded; what lasts is whatever styling makes on first use, such as the
// shared highlighter.
void NotesTextProcessor::prepareStyling() {
    AttributedString sample(QStringLiteral("# Title\n\n- [ ] A *task* with `code`, a [link](https://example.com) "
                                           "and #tag\n\n> A quote\n\n```\nlet x = 1\n```\n"));
    highlight(sample);
}

void NotesTextProcessor::prepareStylingAside() {
    static QThreadPool thread;
    static std::once_flag made;
    std::call_once(made, [] {
        thread.setMaxThreadCount(1);
        // Done before the application's per-thread data goes.
        qAddPostRoutine([] { thread.waitForDone(); });
    });
    thread.start(&prepareStyling);
}

void NotesTextProcessor::resetCaches() {
    {
        const std::lock_guard lock(highlighterMaking);
        sharedHighlighter.store(nullptr);
    }
    setCodeFont(codeFontOfSettings());
}

// Cuts the range to the text, then drops a collapsed fence line at either end. For a block at 0
// with lines of 4, 10 and 4 characters, both fences collapsed, 0 to 18 first shrinks to 0 to 14,
// then to 4 to 14.
TextRange NotesTextProcessor::codeBlockBackgroundRange(const AttributedString &attributedString, TextRange range) {
    const qsizetype length = attributedString.length();
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, length);
    TextRange result(start, std::clamp<qsizetype>(range.upperBound(), start, length) - start);
    if (result.isEmpty())
        return result;
    const TextRange first = attributedString.lineRange(TextRange(result.location, 0));
    const qsizetype lastStart = attributedString.lineRange(TextRange(result.upperBound() - 1, 0)).location;
    // A range starting inside its only line would give a negative length, hence the floor of zero.
    if (isCollapsedFence(attributedString, lastStart))
        result.length = std::max<qsizetype>(0, lastStart - result.location);
    if (isCollapsedFence(attributedString, first.location)) {
        const TextRange after(first.upperBound(), length - first.upperBound());
        result = result.intersection(after).value_or(TextRange(std::min(first.upperBound(), length), 0));
    }
    return result;
}
