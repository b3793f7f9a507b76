#pragma once

#include "app/View/HostPointer.h"
#include "app/View/SearchHost.h"
#include "core/BackgroundPause.h"
#include "core/KeyStroke.h"
#include "core/OperationQueue.h"

#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <memory>
#include <optional>

class Note;
class QAction;
struct TextRange;

// The search field above the note list. Every edit rebuilds the list for the new text; a list
// that is not empty completes the typed text inline with the rest of the first note's title,
// selected so that the next keystroke replaces it. Its keys move into the list, the sidebar or
// the editor, and it keeps the recent searches.
//
// "The field editor" is the field while it is being edited: its window's focus widget. The typed
// part is the text before the selection, which is the completion while one is shown.
class SearchTextField : public QLineEdit {
    Q_OBJECT
public:
    // Space above and below the field.
    static constexpr int headerVerticalPadding = 8;
    static constexpr int recentSearchesLimit = 9;

    explicit SearchTextField(QWidget *parent = nullptr);
    ~SearchTextField() override;

    // The main window's controller; none for a field on its own.
    HostPointer<SearchHost> host;
    // Starts the list rebuilds of the searches; the field waits for it before it goes.
    OperationQueue filterQueue{QStringLiteral("searchFilter")};
    // When the latest list rebuild started, in milliseconds since 1970; main thread only.
    qint64 timestamp = 0;
    // No completion is offered or kept, until the text grows.
    bool skipAutocomplete = false;
    // The text's length in characters at the previous search.
    qsizetype lastQueryLength = 0;
    // The text last shown with a completion, or the text when there was nothing to complete.
    QString lastQuery;
    // The typed part of the newest search; older results that differ from it are dropped.
    QString lastSearchQuery;

    // The magnifier at the field's leading edge; it opens the recent searches.
    QAction *searchButton() const { return m_searchButton; }

    // The recent searches; a new menu replaces the old one, which goes once it is closed.
    QMenu *searchesMenu() const { return m_searchesMenu; }
    void setSearchesMenu(QMenu *menu);

    // --- Live search ---
    // Called for every edit by the user.
    void controlTextDidChange();
    void search();
    void suggestAutocomplete(const std::shared_ptr<Note> &note, const QString &filter);
    std::optional<QString> getSearchTextExceptCompletion() const;
    // The field's selection, or the caret as an empty range.
    TextRange fieldSelection() const;
    // Takes the shown completion: the caret goes to the end.
    void markCompleteonAsSuccess();
    // The find bars start with this text.
    void savePasteboard(const QString &value);
    bool hasFieldEditor() const;
    // Waiting rebuilds are dropped; a running one is waited for.
    void stopBackgroundWork();

    // --- Keys ---
    // The field's command for a key press ("moveDown:", "insertTab:"…); none for keys the
    // line edit handles itself.
    static std::optional<QString> commandSelector(const KeyStroke &stroke);
    // True when the field handled the command; the line edit then does not.
    bool doCommandBy(const QString &selector, const std::optional<KeyStroke> &event = std::nullopt);
    void keyUp(const KeyStroke &event);
    // The field stopped being edited.
    void textDidEndEditing();

    // --- Recent searches ---
    QMenu *generateRecentMenu();
    void addRecent(const QString &query);
    void selectRecent(QAction *item);
    void cleanRecents(QAction *item);

signals:
    // The result step of a search ran, whatever it decided.
    void searchResultHandled();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Once the list is rebuilt for search number `serial`: selects, completes or clears the editor.
    void searchResult(quint64 serial);
    // Return takes the note the list shows for the typed text: while the library is still coming
    // in, or the list is still being rebuilt for the text, it waits for that list.
    bool isSearchSettled() const;
    void returnOnceSettled(const QString &selector);
    void setFieldSelection(const TextRange &range);
    // Escape and the delete commands: no completion until the text grows, no waiting rebuild.
    void stopCompletion();
    // Posted once the newest search's result is handled: its list is painted by then.
    static QEvent::Type listShownEvent();

    QPointer<QMenu> m_searchesMenu;
    QAction *m_searchButton = nullptr;
    // The newest search, and whether its list has been handled.
    quint64 m_searchSerial = 0;
    bool m_searchPending = false;
    // From the newest search until its list is shown.
    std::optional<BackgroundPause::Hold> m_answering;
    // A Return waiting for the newest search's list; dropped by the user's next edit or Escape.
    std::optional<QString> m_waitingReturn;
    QMetaObject::Connection m_firstListWait;
};
