#pragma once

#include "app/View/MPreviewFindPanel.h"
#include "app/View/MPreviewView.h"

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Note;

// What the editor shows in place of its text while a note is previewed: the page under its
// find bar. Finds in the page with marks, and hands the preview switch the page's scroll
// state and scrolls the page back. Every page call runs in our isolated script world.
class MPreviewContainerView : public QWidget {
    Q_OBJECT
public:
    // `closure` and `force` go on to the web view, which loads the note's page.
    MPreviewContainerView(QWidget *parent, const std::shared_ptr<Note> &note, std::function<void()> closure, bool force);

    QPointer<MPreviewView> webView;
    QPointer<MPreviewFindPanel> findPanel;
    // 1-based; 0 without a current match.
    int currentMatchIndex = 0;
    int totalMatches = 0;
    bool isFindPanelVisible = false;

    MPreviewView &previewView() const { return *webView; }

    // Shows `shown` (what was on screen before the page was asked for) over the page until its
    // first load ends, so the view never goes blank meanwhile. A page that opens at the source
    // line `line` is shown before, once the page has parsed that place, stands there and has
    // drawn it.
    void coverUntilLoaded(const QPixmap &shown, std::optional<int> line = std::nullopt);

    // Opening the bar searches the shared find string, once, and empties it.
    void showFindPanel();
    // Hides the bar and removes the marks.
    void hideFindPanel();
    void toggleFindPanel();
    // Marks every match of the text; an empty text removes the marks.
    void performSearch(const QString &text);
    void getSelectedText(std::function<void(const std::optional<QString> &)> completion);
    void findNext();
    void findPrevious();
    void clearHighlights();
    // The page's scroll offset and the source line at its top; absent values when the page
    // answers anything else.
    void getScrollState(std::function<void(const std::optional<QPointF> &, const std::optional<int> &)> completion);
    void restoreScrollPosition(const QPointF &point);
    void restoreSourceLine(int line);
    // The same once the page has loaded, unless it was shown before and has been moved since.
    void placeAtSourceLine(int line);

    // A find command from a menu: the action's data is its text-finder tag. Anything else does
    // nothing.
    void performTextFinderAction(QObject *sender);

private:
    void setupFindPanel();
    void setupLayout();
    // Next or previous: the page answers the new current match's number.
    void moveToMatch(const QString &script);
    // Runs a script in our world; the answer reaches `answer` only while this container lives.
    void run(const QString &script, std::function<void(const QVariant &)> answer = {});
};
