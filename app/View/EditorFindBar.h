#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The find bar over the editor's text: the search field, previous and next, the match status,
// Done, and a replace row for find and replace. It only reports what the user does; the editor
// searches.
class EditorFindBar : public QWidget {
    Q_OBJECT
public:
    explicit EditorFindBar(QWidget *parent = nullptr);

    QLineEdit *searchField;
    QToolButton *previousButton;
    QToolButton *nextButton;
    QLabel *statusLabel;
    QPushButton *doneButton;
    QWidget *replaceRow;
    QLineEdit *replaceField;
    QPushButton *replaceButton;
    QPushButton *replaceAllButton;

    std::function<void(const QString &)> onSearch;
    std::function<void()> onNext;
    std::function<void()> onPrevious;
    std::function<void()> onReplace;
    std::function<void()> onReplaceAll;
    std::function<void()> onDone;

    void setReplaceVisible(bool visible);
    // Empty while matches are marked and none is stepped to.
    void updateStatus(int current, int total);

    static constexpr int rowHeight = 28;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
