/*
 * Builds the two rows of controls and connects their signals to the callbacks the owner assigns.
 * The callbacks are looked up when a signal fires, so they can be set or replaced after
 * construction, and an unset one is skipped. Escape and Shift+Return go another way: an event
 * filter on both fields takes them before the line edits do. Results come back through
 * updateStatus, which only changes the label.
 */
#include "app/View/EditorFindBar.h"

#include "app/View/MPreviewFindPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Calling an empty std::function throws std::bad_function_call, so a callback nobody has set is
// passed over.
void run(const std::function<void()> &callback) {
    if (callback)
        callback();
}

// Constructing the layout with the owner installs it there and hands over its ownership. The fixed
// height makes the size of the whole bar predictable, which the frame around it depends on.
QHBoxLayout *row(QWidget *owner) {
    owner->setFixedHeight(EditorFindBar::rowHeight);
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return layout;
}

} // namespace

// Members are initialised in the order the header declares them. replaceRow must stay declared
// before the replace field and buttons, which take it as their parent.
EditorFindBar::EditorFindBar(QWidget *parent)
    : QWidget(parent), searchField(new QLineEdit(this)),
      previousButton(MPreviewFindPanel::arrowButton(this, QStringLiteral("previousButton"), QStringLiteral("go-up"),
                                                    QStyle::SP_ArrowUp, tr("Previous"))),
      nextButton(MPreviewFindPanel::arrowButton(this, QStringLiteral("nextButton"), QStringLiteral("go-down"),
                                                QStyle::SP_ArrowDown, tr("Next"))),
      statusLabel(new QLabel(this)), doneButton(new QPushButton(tr("Done"), this)), replaceRow(new QWidget(this)),
      replaceField(new QLineEdit(replaceRow)), replaceButton(new QPushButton(tr("Replace"), replaceRow)),
      replaceAllButton(new QPushButton(tr("Replace All"), replaceRow)) {
    setObjectName(QStringLiteral("editorFindBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    searchField->setObjectName(QStringLiteral("searchField"));
    searchField->setPlaceholderText(tr("Search"));
    searchField->setClearButtonEnabled(true);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setMinimumWidth(60);
    statusLabel->setAlignment(Qt::AlignCenter);
    statusLabel->setForegroundRole(QPalette::PlaceholderText);
    doneButton->setObjectName(QStringLiteral("doneButton"));
    doneButton->setFocusPolicy(Qt::NoFocus);
    replaceRow->setObjectName(QStringLiteral("replaceRow"));
    replaceField->setObjectName(QStringLiteral("replaceField"));
    replaceField->setPlaceholderText(tr("Replace"));
    replaceButton->setObjectName(QStringLiteral("replaceButton"));
    replaceAllButton->setObjectName(QStringLiteral("replaceAllButton"));
    // A click on these buttons leaves the keyboard focus in the field, so typing, Return and
    // Escape go on working there.
    for (QPushButton *button : {replaceButton, replaceAllButton})
        button->setFocusPolicy(Qt::NoFocus);

    // The find controls were created as children of the bar because this row did not exist yet;
    // they move into it now.
    auto *findRow = new QWidget(this);
    QHBoxLayout *find = row(findRow);
    searchField->setParent(findRow);
    previousButton->setParent(findRow);
    nextButton->setParent(findRow);
    statusLabel->setParent(findRow);
    doneButton->setParent(findRow);
    // The stretch of 1 gives the field all the width the other controls leave over.
    find->addWidget(searchField, 1);
    find->addWidget(previousButton);
    find->addWidget(nextButton);
    find->addWidget(statusLabel);
    find->addWidget(doneButton);
    QHBoxLayout *replace = row(replaceRow);
    replace->addWidget(replaceField, 1);
    replace->addWidget(replaceButton);
    replace->addWidget(replaceAllButton);
    // Lined up under the status and Done.
    replace->addSpacing(2 * 32 + 6);
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(8, 1, 8, 1);
    rows->setSpacing(1);
    rows->addWidget(findRow);
    rows->addWidget(replaceRow);
    // Hidden explicitly, so showing the bar does not bring the row up with it; only
    // setReplaceVisible does.
    replaceRow->hide();

    // textChanged also fires when code sets the text, so filling the field from outside starts a
    // search as typing does.
    connect(searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (onSearch)
            onSearch(text);
    });
    connect(searchField, &QLineEdit::returnPressed, this, [this] { run(onNext); });
    connect(replaceField, &QLineEdit::returnPressed, this, [this] { run(onReplace); });
    connect(previousButton, &QToolButton::clicked, this, [this] { run(onPrevious); });
    connect(nextButton, &QToolButton::clicked, this, [this] { run(onNext); });
    connect(replaceButton, &QPushButton::clicked, this, [this] { run(onReplace); });
    connect(replaceAllButton, &QPushButton::clicked, this, [this] { run(onReplaceAll); });
    connect(doneButton, &QPushButton::clicked, this, [this] { run(onDone); });
    // Keys go to the focused field, not to the bar, so the bar has to filter them there.
    for (QLineEdit *field : {searchField, replaceField})
        field->installEventFilter(this);
}

void EditorFindBar::setReplaceVisible(bool visible) {
    replaceRow->setVisible(visible);
    // A hidden row takes no room in the layout. With margins of 1 the height is 1 + 28 + 1 = 30
    // for the find row alone, and 1 + 28 + 1 + 28 + 1 = 59 with both.
    adjustSize();
}

void EditorFindBar::updateStatus(int current, int total) {
    // For example, 0 of 12 leaves the label blank, while 3 of 12 and 0 of 0 both take their text
    // from statusText.
    statusLabel->setText(total > 0 && current <= 0 ? QString() : MPreviewFindPanel::statusText(current, total));
}

bool EditorFindBar::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            run(onDone);
            return true;
        }
        // Shift+Return steps back.
        if (watched == searchField && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ShiftModifier)) {
            // QLineEdit emits returnPressed with Shift held too, so without consuming the key here
            // the search would also step forward. In the replace field Shift is not looked at, and
            // Shift+Return replaces as Return does.
            run(onPrevious);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
