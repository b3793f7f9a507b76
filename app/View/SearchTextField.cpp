// The live search: every edit refilters the list off the main thread; the rebuilt list's first
// note completes the typed text.
#include "app/View/SearchTextField.h"

#include "app/Helpers/ImageAsset.h"
#include "app/View/EditTextView.h"
#include "app/View/NotesTableView.h"
#include "app/View/SearchCompletion.h"
#include "core/Business/Note.h"
#include "core/Extensions/Graphemes.h"
#include "core/UserDataService.h"
#include "core/UserDefaultsManagement.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>

SearchTextField::SearchTextField(QWidget *parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("search"));
    setPlaceholderText(tr("Search or create"));
    setClearButtonEnabled(true);
    // The magnifier at the leading edge opens the recent searches.
    m_searchButton = addAction(QIcon::fromTheme(QStringLiteral("edit-find"), ImageAsset::icon(QStringLiteral("magnifyingglass"))),
                               QLineEdit::LeadingPosition);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_searchButton->setToolTip(tr("Recent Searches"));
    connect(m_searchButton, &QAction::triggered, this, [this] {
        if (SearchHost *controller = host)
            controller->openRecentPopup();
    });
    // The user's edits only: the window empties the field with clear(), which starts nothing.
    connect(this, &QLineEdit::textEdited, this, &SearchTextField::controlTextDidChange);
}

SearchTextField::~SearchTextField() {
    stopBackgroundWork();
}

void SearchTextField::setSearchesMenu(QMenu *menu) {
    if (m_searchesMenu && m_searchesMenu != menu)
        m_searchesMenu->deleteLater();
    m_searchesMenu = menu;
}

void SearchTextField::controlTextDidChange() {
    // A Return typed before this edit was for another text.
    m_waitingReturn.reset();
    search();
    if (text().isEmpty())
        lastSearchQuery.clear();
}

void SearchTextField::search() {
    UserDataService::instance().setSearchTrigger(true);
    SearchHost *controller = host;
    if (!controller)
        return;
    controller->buildSearchQuery();

    const qsizetype characters = Graphemes::count(text());
    if (!skipAutocomplete) {
        if (const auto shown = SearchCompletion::restored(text(), lastQuery)) {
            setText(shown->text);
            setFieldSelection(shown->selection);
        }
    }
    if (lastQueryLength < characters)
        skipAutocomplete = false;
    lastQueryLength = characters;
    if (const auto typed = getSearchTextExceptCompletion())
        lastSearchQuery = *typed;

    filterQueue.cancelAllOperations();
    const quint64 serial = ++m_searchSerial;
    m_searchPending = true;
    // Anew for each search: the one before may have left its hold waiting for this one's list.
    m_answering.reset();
    m_answering.emplace();
    // The controller waits for this queue before it goes, so the operation may use it.
    const std::function<void()> completion = [self = QPointer<SearchTextField>(this), serial] {
        if (self)
            self->searchResult(serial);
    };
    filterQueue.addOperation([controller, completion] { controller->updateTable(completion); });
}

void SearchTextField::searchResult(quint64 serial) {
    const auto handled = qScopeGuard([this, serial] {
        if (serial == m_searchSerial) {
            m_searchPending = false;
            // Behind the list's pending repaint, which posted events of the same priority do not
            // overtake.
            QCoreApplication::postEvent(this, new QEvent(listShownEvent()), Qt::LowEventPriority);
            // After the selection this result asked for, which lands on the next turn.
            if (m_waitingReturn && isSearchSettled())
                QTimer::singleShot(0, this, [this] {
                    if (const std::optional<QString> selector = std::exchange(m_waitingReturn, std::nullopt))
                        doCommandBy(*selector);
                });
        }
        emit searchResultHandled();
    });
    SearchHost *controller = host;
    NotesTableView *list = controller ? controller->noteListView() : nullptr;
    if (!list)
        return;
    EditTextView *editor = controller->mainEditor();
    const QList<std::shared_ptr<Note>> notes = list->getNoteList();
    if (notes.isEmpty()) {
        list->dropSelectedNoteShow();
        if (editor)
            editor->clear();
        return;
    }
    const std::shared_ptr<Note> first = notes.first();
    const std::optional<QString> typed = getSearchTextExceptCompletion();
    if (!typed)
        return;
    const SearchCompletion::ResultAction action =
        SearchCompletion::resultAction(*typed, lastSearchQuery, first->title(), first->fileName(),
                                       UserDefaultsManagement::textMatchAutoSelection(), skipAutocomplete);
    if (action == SearchCompletion::ResultAction::ignore)
        return;
    // A selected note still waiting for the list's paint (an earlier result's hit, or the one
    // this list kept selected) reaches the editor before this result fills it, and is not
    // shown at all when this result empties the editor; a result that does neither (above)
    // leaves it to follow the paint.
    if (action == SearchCompletion::ResultAction::clearEditor) {
        list->dropSelectedNoteShow();
    } else {
        list->showSelectedNoteNow();
        // That note may have taken the focus from the field: the result is left there.
        if (!hasFieldEditor())
            return;
    }
    savePasteboard(*typed);
    switch (action) {
    case SearchCompletion::ResultAction::select:
        list->setSelectedEditorAfterPaint(first);
        setText(*typed);
        break;
    case SearchCompletion::ResultAction::selectAndComplete:
        list->setSelectedEditorAfterPaint(first);
        suggestAutocomplete(first, *typed);
        break;
    case SearchCompletion::ResultAction::clearEditor:
        if (editor)
            editor->clear();
        break;
    case SearchCompletion::ResultAction::ignore:
        break;
    }
}

void SearchTextField::suggestAutocomplete(const std::shared_ptr<Note> &note, const QString &filter) {
    if (!note)
        return;
    const auto completion = SearchCompletion::complete(text(), filter, note->title(), note->fileName());
    if (!completion || !hasFieldEditor())
        return;
    if (!completion->selection) {
        lastQuery = text();
        return;
    }
    if (completion->text) {
        setText(*completion->text);
        lastQuery = *completion->text;
        // In characters, as search() measures the text it compares with.
        lastQueryLength = Graphemes::count(lastQuery);
    }
    setFieldSelection(*completion->selection);
}

std::optional<QString> SearchTextField::getSearchTextExceptCompletion() const {
    if (!hasFieldEditor())
        return std::nullopt;
    return SearchCompletion::typedPart(text(), fieldSelection());
}

void SearchTextField::markCompleteonAsSuccess() {
    if (hasFieldEditor())
        setCursorPosition(int(text().size()));
    skipAutocomplete = false;
    lastQuery.clear();
    lastQueryLength = 0;
}

void SearchTextField::savePasteboard(const QString &value) {
    UserDataService::instance().setFindString(value);
}

bool SearchTextField::hasFieldEditor() const {
    const QWidget *top = window();
    return top && top->focusWidget() == this;
}

QEvent::Type SearchTextField::listShownEvent() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void SearchTextField::stopBackgroundWork() {
    filterQueue.cancelAllOperations();
    filterQueue.waitUntilAllOperationsAreFinished();
    m_answering.reset();
}

TextRange SearchTextField::fieldSelection() const {
    if (hasSelectedText())
        return TextRange(selectionStart(), selectionLength());
    return TextRange(cursorPosition(), 0);
}

void SearchTextField::setFieldSelection(const TextRange &range) {
    setSelection(int(range.location), int(range.length));
}
