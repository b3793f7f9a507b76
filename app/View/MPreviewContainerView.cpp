/*
 * Shows a rendered note in a web view with a find panel above it, and drives the page through
 * scripts. Menu actions and the panel's callbacks end in the same search, next and previous
 * methods, which send their scripts through run. Answers arrive later, and they set the match
 * index and count that the panel displays; until a search has answered with at least one match,
 * moving between matches does nothing. While a page loads, a picture of the earlier content can
 * lie over it, and the scroll methods carry the reading place from one view to another.
 */
#include "app/View/MPreviewContainerView.h"

#include "app/View/MPreviewFindPanel.h"
#include "app/View/MPreviewPage.h"
#include "app/View/MPreviewView.h"
#include "app/View/TextFinderAction.h"
#include "core/Business/PreviewPageScripts.h"
#include "core/Extensions/VariantNumber.h"
#include "core/UserDataService.h"
#include "platform/Log.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

// Longer than a long note's page takes on a slow machine.
constexpr int coverLimitMs = 15000;

// Script numbers may arrive as doubles: 3.0 gives 3, 2.5 gives nothing. NaN fails the comparison
// with its own floor, and infinity fails the limit, which also keeps the cast within the range of
// int.
std::optional<int> wholeNumber(const QVariant &value) {
    const std::optional<double> number = variantNumber(value);
    if (!number || *number != std::floor(*number) || std::fabs(*number) > 1e9)
        return std::nullopt;
    return static_cast<int>(*number);
}

// A thrown script error comes back as { error }, so it can be told from an answer.
QString guarded(const QString &expression) {
    // The text is placed after return, so it has to be a single expression, not a series of
    // statements.
    return QStringLiteral("(function () { try { return %1; } catch (e) { return { quirnelScriptError: String(e) }; } })()")
        .arg(expression);
}

// No value means that the script did not throw; a map without the key is an ordinary answer.
std::optional<QString> scriptError(const QVariant &value) {
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const auto error = map.constFind(QStringLiteral("quirnelScriptError"));
    if (error == map.constEnd())
        return std::nullopt;
    return error->toString();
}

} // namespace

MPreviewContainerView::MPreviewContainerView(QWidget *parent, const std::shared_ptr<Note> &note,
                                             std::function<void()> closure, bool force)
    : QWidget(parent) {
    setObjectName(QStringLiteral("markdownView"));
    webView = new MPreviewView(this, note, std::move(closure), force);
    setupFindPanel();
    // Adds both the panel and the web view, so it has to come after their creation.
    setupLayout();
    // Keys typed while the page is focused reach the container's find commands through the
    // editor's controller; focus given to the container goes on to the page.
    setFocusProxy(webView);
}

// Lays a picture of the earlier content over the page until the first of these: the load ends, the
// page first paints (only when a line is given), or the time limit passes. Without a picture
// nothing happens, and the opening line is not set either.
void MPreviewContainerView::coverUntilLoaded(const QPixmap &shown, std::optional<int> line) {
    if (shown.isNull() || !webView)
        return;
    auto *cover = new QLabel(this);
    cover->setObjectName(QStringLiteral("previousContent"));
    // Clicks and scrolling go through the picture to the page below.
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    cover->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cover->setPixmap(shown);
    cover->setGeometry(rect());
    cover->show();
    cover->raise();
    // Can run more than once, as several signals lead here, so each step bears repeating. The
    // opening line is dropped first, even if the label has already gone, so that it does not
    // affect a later load.
    const auto uncover = [cover = QPointer<QLabel>(cover), view = webView] {
        if (view)
            view->previewPage().setOpeningLine(std::nullopt);
        if (!cover)
            return;
        cover->hide();
        cover->deleteLater();
    };
    // The label is the context of both connections and of the timer, so they end when it is
    // deleted.
    connect(webView, &QWebEngineView::loadFinished, cover, uncover);
    if (line) {
        // The page places itself as the load will, so it does not move when the load ends.
        webView->previewPage().setOpeningLine(line);
        connect(webView, &MPreviewView::firstPainted, cover, uncover, Qt::SingleShotConnection);
    }
    // A page that never comes (its rendering failed) leaves no stale text behind.
    QTimer::singleShot(coverLimitMs, cover, uncover);
}

void MPreviewContainerView::setupFindPanel() {
    findPanel = new MPreviewFindPanel(this);
    findPanel->setMaximumHeight(0);
    findPanel->setVisible(false);
    // The callbacks are plain functions, which Qt does not disconnect when the container is
    // destroyed, so each checks the pointer first.
    const QPointer<MPreviewContainerView> self(this);
    findPanel->onSearch = [self](const QString &text) {
        if (self)
            self->performSearch(text);
    };
    findPanel->onNext = [self] {
        if (self)
            self->findNext();
    };
    findPanel->onPrevious = [self] {
        if (self)
            self->findPrevious();
    };
    findPanel->onDone = [self] {
        if (self)
            self->hideFindPanel();
    };
}

void MPreviewContainerView::setupLayout() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(findPanel);
    // The stretch gives the page all the height that the panel leaves.
    layout->addWidget(webView, 1);
}

// Returns before the script has run. An answer that comes after the container has gone is dropped,
// which is why callers here may capture a plain this. Without a web view the answer is never
// called.
void MPreviewContainerView::run(const QString &script, std::function<void(const QVariant &)> answer) {
    if (!webView)
        return;
    if (!answer) {
        webView->page()->runJavaScript(script, MPreviewPage::world);
        return;
    }
    const QPointer<MPreviewContainerView> self(this);
    // The same script world is used for every call, so what one script leaves in its globals is
    // there for the next.
    webView->page()->runJavaScript(script, MPreviewPage::world, [self, answer = std::move(answer)](const QVariant &value) {
        if (self)
            answer(value);
    });
}

void MPreviewContainerView::showFindPanel() {
    isFindPanelVisible = true;
    UserDataService &shared = UserDataService::instance();
    const QString pending = shared.findString();
    if (!pending.isEmpty()) {
        // Taken once: emptied here so that the next opening does not search for it again.
        shared.setFindString(QString());
        // Searched once, below, not again by the field's own change.
        findPanel->searchField->blockSignals(true);
        findPanel->searchField->setText(pending);
        findPanel->searchField->blockSignals(false);
        if (findPanel->onSearch)
            findPanel->onSearch(pending);
    }
    findPanel->show();
}

// Closing also ends the search: the marks go and the count returns to 0, so next and previous do
// nothing until a new search.
void MPreviewContainerView::hideFindPanel() {
    isFindPanelVisible = false;
    findPanel->hide();
    clearHighlights();
}

void MPreviewContainerView::toggleFindPanel() {
    if (isFindPanelVisible)
        hideFindPanel();
    else
        showFindPanel();
}

// The script answers with the number of matches: 7 shows as match 1 of 7, and 0 as 0 of 0. An
// error or an answer that is no whole number leaves the earlier status standing.
void MPreviewContainerView::performSearch(const QString &text) {
    if (text.isEmpty()) {
        clearHighlights();
        return;
    }
    run(guarded(PreviewPageScripts::search(text)), [this](const QVariant &value) {
        if (const std::optional<QString> error = scriptError(value)) {
            Log::line(QStringLiteral("Search error: ") + *error);
            return;
        }
        const std::optional<int> count = wholeNumber(value);
        if (!count)
            return;
        totalMatches = *count;
        currentMatchIndex = *count > 0 ? 1 : 0;
        findPanel->updateStatus(currentMatchIndex, totalMatches);
    });
    run(PreviewPageScripts::style());
}

// The completion gets no value when the script fails or answers with something other than a
// string. It is not called at all if the container goes first, unlike the one in getScrollState.
void MPreviewContainerView::getSelectedText(std::function<void(const std::optional<QString> &)> completion) {
    run(guarded(PreviewPageScripts::selectedText()), [completion = std::move(completion)](const QVariant &value) {
        if (const std::optional<QString> error = scriptError(value)) {
            Log::line(QStringLiteral("Error: ") + *error);
            completion(std::nullopt);
            return;
        }
        completion(value.typeId() == QMetaType::QString ? std::optional<QString>(value.toString()) : std::nullopt);
    });
}

void MPreviewContainerView::findNext() {
    moveToMatch(PreviewPageScripts::next());
}

void MPreviewContainerView::findPrevious() {
    moveToMatch(PreviewPageScripts::previous());
}

// The page decides which match comes next and returns its index, so no index is worked out here,
// not even at the ends.
void MPreviewContainerView::moveToMatch(const QString &script) {
    if (totalMatches < 1)
        return;
    run(script, [this](const QVariant &value) {
        if (const std::optional<int> index = wholeNumber(value)) {
            currentMatchIndex = *index;
            findPanel->updateStatus(currentMatchIndex, totalMatches);
        }
    });
}

void MPreviewContainerView::clearHighlights() {
    run(PreviewPageScripts::removal());
    // Reset at once, without waiting for the script to remove the marks.
    currentMatchIndex = 0;
    totalMatches = 0;
    findPanel->updateStatus(0, 0);
}

// Goes past run on purpose of that rule, and so the answer must capture nothing of the container.
// Both coordinates are needed for a place; the source line may be missing on its own.
void MPreviewContainerView::getScrollState(
    std::function<void(const std::optional<QPointF> &, const std::optional<int> &)> completion) {
    if (!webView)
        return;
    // Answered even when this container has gone meanwhile: the switch still wants the page's place.
    webView->page()->runJavaScript(PreviewPageScripts::scrollState(), MPreviewPage::world,
                                   [completion = std::move(completion)](const QVariant &value) {
                                       if (value.typeId() != QMetaType::QVariantMap) {
                                           completion(std::nullopt, std::nullopt);
                                           return;
                                       }
                                       const QVariantMap state = value.toMap();
                                       const QVariant x = state.value(QStringLiteral("x"));
                                       const QVariant y = state.value(QStringLiteral("y"));
                                       const std::optional<double> px = variantNumber(x);
                                       const std::optional<double> py = variantNumber(y);
                                       if (!px || !py) {
                                           completion(std::nullopt, std::nullopt);
                                           return;
                                       }
                                       std::optional<int> sourceLine;
                                       // Limited before the cast, because a double outside the
                                       // range of int has no defined result: 3e9 becomes
                                       // 1000000000, and 12.9 becomes 12.
                                       if (const std::optional<double> line = variantNumber(state.value(QStringLiteral("line"))))
                                           sourceLine = static_cast<int>(std::clamp(*line, -1e9, 1e9));
                                       completion(QPointF(*px, *py), sourceLine);
                                   });
}

void MPreviewContainerView::restoreScrollPosition(const QPointF &point) {
    run(PreviewPageScripts::restoreScrollPosition(point.x(), point.y()));
}

void MPreviewContainerView::restoreSourceLine(int line) {
    run(PreviewPageScripts::restoreSourceLine(line));
}

void MPreviewContainerView::placeAtSourceLine(int line) {
    run(PreviewPageScripts::placeAtSourceLine(line));
}

// The sender must be an action whose data holds the command's number; other senders and unknown
// numbers are ignored.
void MPreviewContainerView::performTextFinderAction(QObject *sender) {
    const auto *action = qobject_cast<const QAction *>(sender);
    if (!action)
        return;
    // A failed conversion also gives 0, so ok is what tells it from a real 0.
    bool ok = false;
    const int tag = action->data().toInt(&ok);
    if (!ok)
        return;
    switch (tag) {
    case showFindInterface:
        showFindPanel();
        break;
    case nextMatch:
        findNext();
        break;
    case previousMatch:
        findPrevious();
        break;
    // Searches for the page's selection without opening the panel. An empty selection is left out
    // here, because performSearch would take it as an order to clear the current search.
    case setSearchString: {
        getSelectedText([this](const std::optional<QString> &text) {
            if (text && !text->isEmpty())
                performSearch(*text);
        });
        break;
    }
    case hideFindInterface:
        hideFindPanel();
        break;
    default:
        break;
    }
}
