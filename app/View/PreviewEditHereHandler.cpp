/*
 * Takes a message from a preview page back to the matching place in the editor's text. The body is
 * parsed into a line range and a word, the editor showing the page is looked up among the open
 * windows, and its preview is switched off. The selection follows later from a timer, so
 * everything it relies on is checked again at that moment.
 */
#include "app/View/PreviewEditHereHandler.h"

#include "app/View/EditTextView.h"
#include "app/View/EditorHost.h"
#include "app/View/FindIndicator.h"
#include "app/View/MPreviewContainerView.h"
#include "app/View/MPreviewView.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewSourceLines.h"
#include "core/TextStorage.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace {

// The editor controller among the application's windows whose editor shows this page.
HostPointer<EditorHost> holderOf(const MPreviewView *page) {
    // The page is only compared by address. Windows without a controller, an editor or a preview
    // container are passed over, and no match gives an empty pointer.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const HostPointer<EditorHost> controller = EditorHost::ofWindow(window);
        const EditTextView *editor = controller ? controller->editorView() : nullptr;
        const auto *container = editor ? qobject_cast<const MPreviewContainerView *>(editor->markdownView.data()) : nullptr;
        if (container && container->webView == page)
            return controller;
    }
    return {};
}

void select(EditTextView &editor, const PreviewSourceLines::EditHere &request) {
    const TextStorage *text = editor.textStorage();
    // The note or the mode may have changed during the delay, so a preview switched on again
    // cancels the selection.
    if (!editor.note || editor.isPreviewEnabled() || !text)
        return;
    const TextRange range = PreviewSourceLines::editHereSelection(text->string(), request.line, request.endLine,
                                                                  request.word, PreviewSourceLines::hiddenLines(*editor.note));
    editor.setFocus(Qt::OtherFocusReason);
    editor.setSelectedRange(range);
    editor.ensureCursorVisible();
    // Over the word, or over the line's first character when nothing was found.
    TextRange shown = range;
    // In a text of 40 characters an empty range at 12 grows to one character; at 40 there is none
    // to cover and it stays empty.
    if (shown.length == 0 && shown.location < text->length())
        shown.length = 1;
    FindIndicator::show(&editor, shown);
}

} // namespace

void PreviewEditHereHandler::userContentController(const MPreviewView *sender, const QVariant &body) const {
    const std::optional<PreviewSourceLines::EditHere> request = PreviewSourceLines::parseEditHere(body);
    if (!request || !sender)
        return;
    const HostPointer<EditorHost> target = holderOf(sender);
    if (!target || !target->editorView() || !target->editorView()->isPreviewEnabled())
        return;
    target->togglePreview(nullptr);
    const QPointer<EditTextView> editor(target->editorView());
    // The controller is the timer's context, so its destruction cancels the call; the QPointer
    // covers an editor that goes alone.
    QTimer::singleShot(selectionDelay, target.object(), [editor, request = *request] {
        if (editor)
            select(*editor, request);
    });
}
