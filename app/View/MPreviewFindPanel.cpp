/*
 * Builds the find bar, passes on what is typed and clicked, and slides the bar open and shut. The
 * field and buttons call the owner's callbacks, looked up at the moment of use, so they may be set
 * after construction or left empty. Both show and hide go through one animation step that moves
 * the maximum height and the opacity together, and a shared run counter decides whose end step
 * still counts.
 */
#include "app/View/MPreviewFindPanel.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

QToolButton *MPreviewFindPanel::arrowButton(QWidget *parent, const QString &name, const QString &themeIcon,
                                            QStyle::StandardPixmap fallback, const QString &tip) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    // The style's own arrow stands in where the icon theme has none by that name.
    button->setIcon(QIcon::fromTheme(themeIcon, parent->style()->standardIcon(fallback)));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setFixedWidth(32);
    button->setToolTip(tip);
    // A click leaves the keyboard focus in the search field, so typing can go on.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Members are built in the order the header declares them: m_opacity must stay declared before
// m_opacityAnimation, which takes it as its target.
MPreviewFindPanel::MPreviewFindPanel(QWidget *parent)
    : QWidget(parent), searchField(new QLineEdit(this)),
      previousButton(arrowButton(this, QStringLiteral("previousButton"), QStringLiteral("go-up"), QStyle::SP_ArrowUp,
                                 tr("Previous"))),
      nextButton(arrowButton(this, QStringLiteral("nextButton"), QStringLiteral("go-down"), QStyle::SP_ArrowDown, tr("Next"))),
      doneButton(new QPushButton(tr("Done"), this)), statusLabel(new QLabel(this)), containerView(new QWidget(this)),
      m_opacity(new QGraphicsOpacityEffect(this)), m_heightAnimation(new QPropertyAnimation(this, "maximumHeight", this)),
      m_opacityAnimation(new QPropertyAnimation(m_opacity, "opacity", this)) {
    setObjectName(QStringLiteral("findPanel"));
    // The window colour stands in for a blurred bar.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setFixedHeight(panelHeight);
    // setFixedHeight pinned both bounds at 36. The lower one is released so that the maximum alone
    // governs the height; otherwise the slide could not shrink the bar to 0.
    setMinimumHeight(0);
    setGraphicsEffect(m_opacity);

    searchField->setObjectName(QStringLiteral("searchField"));
    searchField->setPlaceholderText(tr("Search"));
    searchField->setFixedWidth(200);
    searchField->setClearButtonEnabled(true);
    doneButton->setObjectName(QStringLiteral("doneButton"));
    doneButton->setFocusPolicy(Qt::NoFocus);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setMinimumWidth(60);
    statusLabel->setAlignment(Qt::AlignCenter);
    QFont small = statusLabel->font();
    small.setPointSize(11);
    statusLabel->setFont(small);
    statusLabel->setForegroundRole(QPalette::PlaceholderText);

    containerView->setFixedHeight(rowHeight);
    auto *row = new QHBoxLayout(containerView);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(searchField, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(previousButton, 0, Qt::AlignVCenter);
    row->addSpacing(4);
    row->addWidget(nextButton, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(statusLabel, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    // Takes the spare width, which keeps Done at the right edge.
    row->addStretch(1);
    row->addWidget(doneButton, 0, Qt::AlignVCenter);
    // A bar of 36 and a row of 28 leave a margin of 4 above and 4 below.
    auto *bar = new QHBoxLayout(this);
    // The row, centred in the bar's height.
    bar->setContentsMargins(8, (panelHeight - rowHeight) / 2, 8, (panelHeight - rowHeight) / 2);
    bar->addWidget(containerView, 1, Qt::AlignVCenter);

    // textChanged also fires for the clear button and for text set by code, so the owner hears of
    // an emptied field as a search for an empty text.
    connect(searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (onSearch)
            onSearch(text);
    });
    connect(searchField, &QLineEdit::returnPressed, this, [this] {
        if (onNext)
            onNext();
    });
    connect(previousButton, &QToolButton::clicked, this, [this] {
        if (onPrevious)
            onPrevious();
    });
    connect(nextButton, &QToolButton::clicked, this, [this] {
        if (onNext)
            onNext();
    });
    connect(doneButton, &QPushButton::clicked, this, [this] {
        if (onDone)
            onDone();
    });
    for (QPropertyAnimation *animation : {m_heightAnimation, m_opacityAnimation})
        animation->setDuration(animationDuration);
}

// Both values start from where they stand, so a slide turned round at height 20 goes on from 20
// without a jump, still over the full duration.
void MPreviewFindPanel::animate(int height, double opacity, std::function<void()> finished) {
    // Only the newest animation's end acts: a hide during a show must not focus the field.
    const int current = ++m_animation;
    m_heightAnimation->stop();
    m_opacityAnimation->stop();
    m_heightAnimation->setStartValue(maximumHeight());
    m_heightAnimation->setEndValue(height);
    m_opacityAnimation->setStartValue(m_opacity->opacity());
    m_opacityAnimation->setEndValue(opacity);
    // Every call connects a new lambda; without this the old ones would pile up with each show and
    // hide.
    disconnect(m_heightAnimation, &QPropertyAnimation::finished, this, nullptr);
    connect(m_heightAnimation, &QPropertyAnimation::finished, this, [this, current, finished = std::move(finished)] {
        if (current == m_animation)
            finished();
    });
    m_heightAnimation->start();
    m_opacityAnimation->start();
}

void MPreviewFindPanel::show() {
    // A bar still sliding shut is not hidden yet, so it keeps its height and opacity and reopens
    // from there.
    if (isHidden()) {
        setMaximumHeight(0);
        m_opacity->setOpacity(0);
    }
    // Calling show() here would call this method again, as it covers the one of QWidget.
    setVisible(true);
    // The text from the last search is selected, so what is typed replaces it.
    animate(panelHeight, 1, [this] {
        searchField->setFocus(Qt::OtherFocusReason);
        searchField->selectAll();
    });
}

// The bar stays visible until the slide ends. A show meanwhile raises the counter, so the pending
// setVisible(false) is dropped.
void MPreviewFindPanel::hide() {
    animate(0, 0, [this] { setVisible(false); });
}

// Without matches `current` is ignored; with 5 matches and none current yet the text is "0 of 5".
QString MPreviewFindPanel::statusText(int current, int total) {
    if (total <= 0)
        return tr("Not found", "Preview search found no matches");
    return tr("%1 of %2", "Preview search position: current match, then total matches").arg(current).arg(total);
}

void MPreviewFindPanel::updateStatus(int current, int total) {
    statusLabel->setText(statusText(current, total));
}
