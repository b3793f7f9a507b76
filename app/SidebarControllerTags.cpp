// The tag commands: renaming and removing tags in the listed notes' texts, with their sheets.
#include "app/SidebarController.h"

#include "app/View/SidebarHost.h"
#include "app/View/SidebarOutlineView.h"
#include "core/Business/Note.h"
#include "core/Business/QRTag.h"
#include "core/Business/TagEditing.h"
#include "core/Extensions/TagPaths.h"

#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>

// Runs edit on each note's text first, then brings the note's tag list, its row and any open
// editor in line with the result. edit must return whether it changed the text, since that answer
// decides about the editors.
void SidebarController::editTagMarks(const QList<std::shared_ptr<Note>> &notes, const QStringList &names,
                                     const std::function<bool(Note &)> &edit) {
    SidebarHost *controller = host();
    for (const auto &note : notes) {
        const bool changed = edit(*note);
        // A note may need its tag list and row refreshed even if its text stayed the same, so this
        // test also weighs its tags.
        if (!TagEditing::touches(changed, note->tags(), names))
            continue;
        // removeAll compares case-sensitively, so only tags spelled exactly as in names leave the
        // list here.
        note->modifyTags([&](QStringList &own) {
            for (const QString &name : names)
                own.removeAll(name);
        });
        // Must follow both the edit and the removal: an earlier scan would still find the old
        // marks in the text.
        note->scanContentTags();
        if (controller)
            controller->reloadRow(note);
        // An open editor would write the old marks back with its next save.
        if (changed && controller)
            controller->refillEditors(note);
    }
}

// Strips the marks from the given notes, then takes rows out of the sidebar. Those rows come from
// the current selection, not from tags, so the selection must still be the one the names were
// gathered from.
void SidebarController::remove(const QStringList &tags, const QList<std::shared_ptr<Note>> &notes) {
    SidebarHost *controller = host();
    if (!controller || !controller->listedNotes())
        return;
    // A mark spelled in another case goes too: such tags may leave rows that no note uses.
    const QStringList otherSpellings = TagEditing::otherSpellings(m_view.getAllTags(), tags);
    editTagMarks(notes, tags, [&](Note &note) {
        // deleteTag stands left of the || below, so it runs for each tag; the other way round, the
        // first success would skip the rest.
        bool changed = false;
        // From the last to the first, so a tag below a node goes before the node.
        for (auto tag = tags.crbegin(); tag != tags.crend(); ++tag)
            changed = note.deleteTag(u'#' + *tag) || changed;
        return changed;
    });

    if (controller->isSidebarShown()) {
        QList<std::shared_ptr<QRTag>> selected;
        // The indexes are turned into tags before any row goes, because each removal can shift the
        // rows and leave the remaining indexes stale.
        for (const QModelIndex &index : m_view.selectedRowsInOrder()) {
            if (auto tag = m_model.tag(index))
                selected.append(std::move(tag));
        }
        m_view.beginUpdates();
        // The guard ends the update at the close of this block, before the editor is cleared.
        const auto done = qScopeGuard([this] { m_view.endUpdates(); });
        // Going backwards removes a selected child, listed after its parent, while that parent is
        // still in place.
        for (auto tag = selected.crbegin(); tag != selected.crend(); ++tag) {
            if (const std::shared_ptr<QRTag> parent = (*tag)->getParent()) {
                // The position is looked up anew for each tag, since removing a sibling moves the
                // others; a tag its parent does not hold is skipped.
                if (const std::optional<int> at = parent->indexOf(**tag))
                    m_model.removeTagChild(parent, *at);
            } else {
                m_view.remove(*tag);
            }
        }
        if (!otherSpellings.isEmpty())
            m_view.removeTags(otherSpellings);
    }
    // Runs with the sidebar hidden too, as the notes' texts have changed either way.
    controller->clearEditor();
}

// Gives all the tags one new name: the notes' texts are rewritten first, then the affected roots
// are rebuilt in the outline and the new tag's top row is selected.
void SidebarController::rename(const QList<std::shared_ptr<QRTag>> &tags, const QString &name) {
    SidebarHost *controller = host();
    const auto listed = controller ? controller->listedNotes() : std::nullopt;
    if (!listed)
        return;
    // Checked before anything is changed, so a refused name leaves notes and rows as they were.
    if (TagEditing::namesNoTag(name)) {
        auto *alert = new QMessageBox(QMessageBox::Warning, QString(), tr("Please enter a tag name."), QMessageBox::NoButton, m_view.window());
        alert->setObjectName(QStringLiteral("tagNameAlert"));
        alert->addButton(tr("OK"), QMessageBox::AcceptRole);
        openSheet(alert, {});
        return;
    }
    const QList<std::shared_ptr<Note>> notes = *listed;
    QStringList oldNames;
    for (const auto &tag : tags)
        oldNames.append(tag->getFullName());
    // The rewrite ignores case, so every spelling of the tag is renamed and its rows rebuilt.
    const TagEditing::Rename plan = TagEditing::rename(oldNames, name, m_view.getAllTags());
    const QString &marked = plan.marked;
    const QStringList &newNames = plan.newNames;

    // With old names a and b, "#a" and then "#b" are replaced by the same marked text, so several
    // tags merge into one.
    editTagMarks(notes, oldNames, [&](Note &note) {
        bool changed = false;
        for (const QString &old : oldNames)
            changed = note.replace(u'#' + old, marked) || changed;
        return changed;
    });

    {
        // The inner block ends the update before the code below looks up, scrolls to and selects a
        // row.
        m_view.beginUpdates();
        const auto done = qScopeGuard([this] { m_view.endUpdates(); });
        // Roots go before names are added: if work/a becomes work/b, deleting the root work
        // afterwards would take the new row with it.
        for (const QString &root : plan.roots)
            m_view.deleteRoot(root);
        for (const QString &each : std::as_const(newNames))
            m_view.addTag(each);
    }

    // first() below needs a list that is not empty.
    if (newNames.isEmpty())
        return;
    // For work/b this selects the row of work, not the nested one.
    if (const std::shared_ptr<QRTag> top = m_view.topLevelTag(firstPathPart(newNames.first()))) {
        const QModelIndex index = m_model.indexOf(*top);
        m_view.scrollTo(index);
        m_view.selectRowIndexes(QModelIndexList{index}, true);
    }
}

void SidebarController::renameTag(QAction *) {
    const auto tags = m_view.getRawSidebarTags();
    if (!tags)
        return;
    auto *sheet = new QInputDialog(m_view.window());
    sheet->setObjectName(QStringLiteral("renameTagsSheet"));
    sheet->setWindowTitle(tr("Rename Tags"));
    sheet->setLabelText(tr("Please enter tag name:"));
    sheet->setTextValue(tags->first()->getFullName());
    sheet->setOkButtonText(tr("OK"));
    sheet->setCancelButtonText(tr("Cancel"));
    if (auto *field = sheet->findChild<QLineEdit *>())
        field->setMinimumWidth(290);
    // The sheet is answered after this method has returned, so the handler holds its own list,
    // whose shared pointers keep the tags alive.
    const QList<std::shared_ptr<QRTag>> nodes = *tags;
    openSheet(sheet, [this, sheet, nodes](int result) {
        if (result != QDialog::Accepted)
            return;
        static const QRegularExpression space(QStringLiteral("\\s"));
        // Whitespace goes from the middle too: "my tag" becomes "mytag", and blank input reaches
        // rename() as an empty string.
        rename(nodes, sheet->textValue().remove(space));
    });
}

void SidebarController::removeTags(QAction *) {
    const auto tags = m_view.getRawSidebarTags();
    if (!tags)
        return;
    auto *sheet = new QMessageBox(m_view.window());
    sheet->setObjectName(QStringLiteral("removeTagsSheet"));
    sheet->setIcon(QMessageBox::Information);
    sheet->setText(tr("Remove Tags"));
    sheet->setInformativeText(tr("Are you really want to remove %1 tag(s)? This action can not be undone.").arg(tags->size()));
    QPushButton *confirm = sheet->addButton(tr("Remove"), QMessageBox::AcceptRole);
    sheet->addButton(tr("Cancel"), QMessageBox::RejectRole);
    sheet->setDefaultButton(confirm);
    // The result is ignored because QMessageBox gives no standard code for custom buttons;
    // comparing the clicked button also covers Esc.
    openSheet(sheet, [this, sheet, confirm](int) {
        if (sheet->clickedButton() != confirm)
            return;
        // The listed notes and the selection are read at the answer, not when the sheet opened.
        SidebarHost *controller = host();
        const auto listed = controller ? controller->listedNotes() : std::nullopt;
        if (!listed)
            return;
        QStringList names;
        // Each selected tag adds the names getAllChild() gives, so more names may be removed than
        // the number shown in the question.
        for (const QModelIndex &index : m_view.selectedRowsInOrder()) {
            if (const auto tag = m_model.tag(index))
                names.append(tag->getAllChild());
        }
        remove(names, *listed);
    });
}
