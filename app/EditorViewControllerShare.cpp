/*
 * Offers the ways to share the editor's note: publishing it, or copying it as Markdown or HTML.
 * shareSheet shows a menu filled by sharingServicePicker, whose own actions lead to uploadWebNote
 * and the two clipboard methods. Those methods ask for the current note when the action fires, and
 * both start from the same Markdown copy.
 */
#include "app/EditorViewController.h"

#include "app/Helpers/ImageAsset.h"
#include "app/View/EditTextView.h"
#include "core/Business/MarkdownRendering.h"
#include "core/Business/Note.h"
#include "core/Extensions/AttributedStringAttachments.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

namespace {

// The note as Markdown again: checkboxes become "- [x]" or "- [ ]", images and files their links.
QString markdownCopy(const Note &note) {
    return unloadAttachments(note.content()).string();
}

}

std::shared_ptr<Note> EditorViewController::getCurrentNote() const {
    const EditTextView *editor = vcEditor.data();
    return editor ? editor->note : nullptr;
}

void EditorViewController::shareSheet(QWidget *sender) {
    if (!sender || !getCurrentNote())
        return;
    auto *menu = new QMenu(sender);
    menu->setObjectName(QStringLiteral("sharingServicePicker"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu owns the new actions, so they are destroyed with it.
    menu->addActions(sharingServicePicker(menu));
    // A menu that was never shown is never closed, so WA_DeleteOnClose would not free it.
    if (menu->isEmpty()) {
        menu->deleteLater();
        return;
    }
    menu->popup(sender->mapToGlobal(QPoint(0, sender->height())));
}

QList<QAction *> EditorViewController::sharingServicePicker(QObject *owner, const QList<QAction *> &proposed) {
    const QIcon web = ImageAsset::icon(QStringLiteral("web"));
    const QIcon copy = QIcon::fromTheme(QStringLiteral("edit-copy"), ImageAsset::icon(QStringLiteral("copy")));
    // With either icon missing, the caller's own actions come back unchanged.
    if (web.isNull() || copy.isNull())
        return proposed;

    auto *publish = new QAction(web, tr("Web"), owner);
    publish->setObjectName(QStringLiteral("shareWeb"));
    // This editor's own note: from a note window that is the window's note, not the main one's.
    connect(publish, &QAction::triggered, this, [this] { uploadWebNote(); });
    auto *text = new QAction(copy, tr("Copy Plain Text"), owner);
    text->setObjectName(QStringLiteral("shareCopyPlainText"));
    connect(text, &QAction::triggered, this, [this] { saveTextAtClipboard(); });
    auto *html = new QAction(copy, tr("Copy HTML"), owner);
    html->setObjectName(QStringLiteral("shareCopyHTML"));
    connect(html, &QAction::triggered, this, [this] { saveHtmlAtClipboard(); });

    QList<QAction *> services = proposed;
    // The three go ahead of the proposed actions: [a, b] becomes [Web, Copy Plain Text, Copy HTML,
    // a, b].
    services.insert(0, publish);
    services.insert(1, text);
    services.insert(2, html);
    return services;
}

void EditorViewController::saveTextAtClipboard() {
    if (const std::shared_ptr<Note> note = getCurrentNote())
        QGuiApplication::clipboard()->setText(markdownCopy(*note));
}

void EditorViewController::saveHtmlAtClipboard() {
    const std::shared_ptr<Note> note = getCurrentNote();
    if (!note)
        return;
    // If rendering gives nothing, the clipboard keeps what it had.
    if (const std::optional<QString> html = renderMarkdownHTML(markdownCopy(*note), false, false))
        QGuiApplication::clipboard()->setText(*html);
}
