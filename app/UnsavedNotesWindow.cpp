/*
 * Builds a dialog around a list of failed notes and turns its buttons into signals. The owner
 * fills it through setRows() and can call that again after each attempt; the selected position is
 * carried over. Rows are known by index alone, so the receiver of saveAs() must keep its notes in
 * the order it passed them.
 */
#include "app/UnsavedNotesWindow.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

UnsavedNotesWindow::UnsavedNotesWindow(QWidget *parent)
    : QDialog(parent), list(new QListWidget(this)), tryAgainButton(new QPushButton(tr("&Try Again"), this)),
      saveAsButton(new QPushButton(tr("&Save As…"), this)), cancelButton(new QPushButton(tr("Cancel"), this)),
      quitButton(new QPushButton(tr("&Quit Anyway"), this)), m_heading(new QLabel(this)) {
    setObjectName(QStringLiteral("unsavedNotesWindow"));
    setWindowTitle(tr("Unsaved Notes — %1").arg(QGuiApplication::applicationDisplayName()));
    // Closing it must not count as the last window closed: that would ask to quit again.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto *icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    m_heading->setWordWrap(true);
    auto *advice = new QLabel(tr("Try again once the reason is gone, save a copy of a note elsewhere, "
                                 "or quit and lose the changes."),
                              this);
    advice->setWordWrap(true);
    list->setObjectName(QStringLiteral("unsavedNotes"));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setWordWrap(true);

    // The box's own accepted and rejected signals are not connected: the roles only arrange the
    // buttons, and the connections below do the work.
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(quitButton, QDialogButtonBox::DestructiveRole);
    buttons->addButton(cancelButton, QDialogButtonBox::RejectRole);
    buttons->addButton(saveAsButton, QDialogButtonBox::ActionRole);
    buttons->addButton(tryAgainButton, QDialogButtonBox::AcceptRole);
    tryAgainButton->setDefault(true);
    // Each button reports; none closes the window by itself but Cancel.
    connect(tryAgainButton, &QPushButton::clicked, this, &UnsavedNotesWindow::tryAgain);
    // The row is read at the click, so the signal carries the selection of that moment.
    connect(saveAsButton, &QPushButton::clicked, this, [this] { emit saveAs(currentRow()); });
    connect(quitButton, &QPushButton::clicked, this, &UnsavedNotesWindow::quitAnyway);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *text = new QVBoxLayout;
    text->addWidget(m_heading);
    text->addWidget(list, 1);
    text->addWidget(advice);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);
    resize(520, 240);
}

void UnsavedNotesWindow::setRows(const QList<Row> &rows) {
    // Read before clear(), which drops the current row. It is the position that is kept, not the
    // note.
    const int selected = currentRow();
    const QString app = QGuiApplication::applicationDisplayName();
    m_heading->setText(rows.size() == 1 ? tr("%1 cannot quit yet: this note could not be saved.").arg(app)
                                        : tr("%1 cannot quit yet: these notes could not be saved.").arg(app));
    list->clear();
    for (const Row &row : rows) {
        // Both values go in with one arg() call, so a note name containing "%2" is not filled in
        // by the reason.
        QString text = QStringLiteral("“%1”: %2").arg(row.name, row.reason);
        if (row.copy)
            text += u'\n' + tr("A copy was saved to %1").arg(*row.copy);
        list->addItem(text);
    }
    list->setCurrentRow(std::clamp(selected, 0, int(rows.size()) - 1));
    // currentRow() answers 0 even for an empty list, so the disabled button keeps saveAs(0) from
    // being sent without a row.
    saveAsButton->setEnabled(!rows.isEmpty());
}

// QListWidget gives -1 when no row is current, which becomes 0 here.
int UnsavedNotesWindow::currentRow() const {
    return std::max(list->currentRow(), 0);
}
