#pragma once

#include <QStyle>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QToolButton;

// The find bar over a shown page: a search field, previous and next, the match status and
// Done. It only reports what the user does; the container searches.
class MPreviewFindPanel : public QWidget {
    Q_OBJECT
public:
    explicit MPreviewFindPanel(QWidget *parent = nullptr);

    QLineEdit *searchField;
    QToolButton *previousButton;
    QToolButton *nextButton;
    QPushButton *doneButton;
    QLabel *statusLabel;
    QWidget *containerView;

    std::function<void(const QString &)> onSearch;
    std::function<void()> onNext;
    std::function<void()> onPrevious;
    std::function<void()> onDone;

    // Slides open over 0.25 s; then the search field takes the focus.
    void show();
    // Slides shut over 0.25 s; then the bar is hidden.
    void hide();
    // "Not found" without matches, else "2 of 5".
    void updateStatus(int current, int total);

    // The status texts, shared with the editor's find bar.
    static QString statusText(int current, int total);
    // A flat previous or next button of a find bar.
    static QToolButton *arrowButton(QWidget *parent, const QString &name, const QString &themeIcon,
                                    QStyle::StandardPixmap fallback, const QString &tip);

    static constexpr int panelHeight = 36;
    static constexpr int rowHeight = 28;
    static constexpr int animationDuration = 250;

private:
    void animate(int height, double opacity, std::function<void()> finished);

    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_heightAnimation;
    QPropertyAnimation *m_opacityAnimation;
    int m_animation = 0;
};
