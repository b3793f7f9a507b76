/*
 * Paints one sidebar row from its model entry and turns the end of a label edit into a folder
 * rename. Painting and sizing both look the entry up through the index's model and turn it into a
 * Content, so they agree on the label and where it starts. For editing, the view asks for an
 * editor, which folder rows alone get, has it filled from the model, and on commit the typed text
 * goes to projectName, which works on the folder itself instead of calling the model's setData.
 */
#include "app/View/SidebarCellView.h"

#include "app/View/SidebarHeaderCellView.h"
#include "app/View/SidebarModel.h"
#include "core/Business/FolderRename.h"
#include "core/Business/Project.h"
#include "core/Business/SidebarItem.h"
#include "core/Extensions/ImageExtensions.h"
#include "core/Extensions/UrlPaths.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>

namespace {

constexpr int iconX = 3;

// Null when the index has no model or one of another class, a proxy included, so each caller
// checks the result before using it.
const SidebarModel *sidebarModel(const QModelIndex &index) {
    return qobject_cast<const SidebarModel *>(index.model());
}

std::optional<SidebarEntry> entryOf(const QModelIndex &index) {
    const SidebarModel *model = sidebarModel(index);
    return model ? model->entry(index) : std::nullopt;
}

// The icon as drawn: on a selected row in the selection's text colour, so it stays visible.
std::optional<QImage> iconImage(const SidebarCellView::Content &cell, const QStyleOptionViewItem &option) {
    if (!cell.iconName)
        return std::nullopt;
    const bool selected = option.state & QStyle::State_Selected;
    // A selected row is tinted whatever its kind, and an unselected one when its icon is a
    // template. That leaves unselected system rows, whose icon is used just as getIcon returns it.
    if (!selected && !cell.isTemplate)
        return SidebarItem::getIcon(*cell.iconName, false);
    const auto image = SidebarItem::templateImage(*cell.iconName);
    if (!image)
        return std::nullopt;
    return tint(*image, option.palette.color(selected ? QPalette::HighlightedText : QPalette::Highlight));
}

} // namespace

SidebarCellView::SidebarCellView(QObject *parent) : QStyledItemDelegate(parent) {}

SidebarCellView::Content SidebarCellView::content(const SidebarEntry &entry) {
    const SidebarItemType type = SidebarModel::cellType(entry);
    const QString text = SidebarModel::label(entry);
    if (type == SidebarItemType::Header)
        return Content{type, std::nullopt, false, text, true, 2};
    const bool isSystemRow = std::holds_alternative<std::shared_ptr<SidebarItem>>(entry);
    // The label starts at 25 and the icon at 3, which leaves the icon 22 units before it would run
    // into the text.
    return Content{type, icon(type), !isSystemRow, text, false, 25};
}

void SidebarCellView::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const auto entry = entryOf(index);
    if (!entry || SidebarModel::isSeparator(*entry))
        return;
    const Content cell = content(*entry);

    // This copy serves the background panel alone. The icon and label further down are drawn by
    // hand from the untouched option.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    if (cell.isHeader) {
        SidebarHeaderCellView::paint(*painter, option, cell.text, cell.labelX);
        return;
    }

    const QRect rect = option.rect;
    if (const auto image = iconImage(cell, option)) {
        // Measured in device-independent units: an image 36 pixels high with a device pixel ratio
        // of 2 counts as 18, so in a row 25 high it starts 3.5 below the top.
        const QSizeF size = image->deviceIndependentSize();
        const QPointF at(rect.left() + iconX, rect.top() + (rect.height() - size.height()) / 2);
        painter->drawImage(QRectF(at, size), *image);
    }
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // In a row 200 wide, a label starting at 25 gets 200 - 25 - 4 = 171 units, and longer text is
    // cut with an ellipsis.
    const QRect text = rect.adjusted(cell.labelX, 0, -4, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(cell.text, Qt::ElideRight, text.width()));
    painter->restore();
}

QSize SidebarCellView::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    const auto entry = entryOf(index);
    if (!entry)
        return QStyledItemDelegate::sizeHint(option, index);
    const Content cell = content(*entry);
    // The 8 covers the 4 that paint keeps free at the right edge and leaves 4 to spare. A
    // separator has an empty label and so asks for 25 + 0 + 8 = 33 by its row height of 15.
    const int width = cell.labelX + option.fontMetrics.horizontalAdvance(cell.text) + 8;
    return {width, SidebarModel::rowHeight(*entry)};
}

QWidget *SidebarCellView::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const {
    const SidebarModel *model = sidebarModel(index);
    // With a null editor the view does not start editing, so items and tags keep their labels.
    if (!model || !model->project(index))
        return nullptr;
    auto *editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("sidebarLabelEditor"));
    return editor;
}

void SidebarCellView::setEditorData(QWidget *editor, const QModelIndex &index) const {
    if (auto *field = qobject_cast<QLineEdit *>(editor)) {
        field->setText(index.data(Qt::EditRole).toString());
        field->selectAll();
    }
}

void SidebarCellView::setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const {
    if (auto *field = qobject_cast<QLineEdit *>(editor))
        projectName(*field, index);
}

void SidebarCellView::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const {
    editor->setGeometry(option.rect.adjusted(25 - 3, 1, -2, -1));
}

void SidebarCellView::projectName(QLineEdit &sender, const QModelIndex &index) const {
    const SidebarModel *model = sidebarModel(index);
    // The shared pointer keeps the folder alive through the rename and the alert's set-up.
    const std::shared_ptr<Project> folder = model ? model->project(index) : nullptr;
    if (!folder)
        return;
    const FolderRename result = FolderRename::apply(folder->url, sender.text());
    if (result.outcome == FolderRename::Outcome::Renamed)
        return;
    // Both remaining outcomes leave the folder where it was, so the field goes back to the name in
    // its URL.
    sender.setText(lastPathComponent(folder->url));
    if (result.outcome == FolderRename::Outcome::Kept)
        return;
    // The alert belongs to the window, not to the field: the view deletes the editor when editing
    // ends, and a child alert would go with it. It is shown with open(), which returns at once,
    // and deletes itself on closing.
    auto *alert = new QMessageBox(QMessageBox::Warning, QString(), result.message, QMessageBox::Ok, sender.window());
    alert->setObjectName(QStringLiteral("folderRenameAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->open();
}
