#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Short-lived flags one part of the interface sets and another reads a moment later, where
// the two hold no reference to each other. Nothing is saved. Main thread only: it has no lock.
class UserDataService {
public:
    static UserDataService &instance();

    UserDataService(const UserDataService &) = delete;
    UserDataService &operator=(const UserDataService &) = delete;

    // The next note-list selection comes from a search or a removal, not the user's hand.
    bool searchTrigger() const { return m_searchTrigger; }
    void setSearchTrigger(bool value) { m_searchTrigger = value; }

    // Note to select when its file event arrives after an import or a rename.
    const std::optional<QUrl> &focusOnImport() const { return m_focusOnImport; }
    void setFocusOnImport(const std::optional<QUrl> &url) { m_focusOnImport = url; }

    // The note list's selection is being cleared by the Escape key.
    bool isNotesTableEscape() const { return m_isNotesTableEscape; }
    void setIsNotesTableEscape(bool value) { m_isNotesTableEscape = value; }

    // The application's effective appearance is dark.
    bool isDark() const { return m_isDark; }
    void setIsDark(bool value) { m_isDark = value; }

    // The next sidebar selection was made by the application and is not the user's choice.
    bool skipSidebarSelection() const { return m_skipSidebarSelection; }
    void setSkipSidebarSelection(bool value) { m_skipSidebarSelection = value; }

    // The text the find bars start with: the typed part of the last search that listed notes.
    // The desktop has no shared find text, and the typed text goes to no clipboard.
    const QString &findString() const { return m_findString; }
    void setFindString(const QString &value) { m_findString = value; }

    // The folder last selected in the sidebar, compared when a folder goes.
    const std::optional<QUrl> &lastProject() const { return m_lastProject; }
    void setLastProject(const std::optional<QUrl> &url) { m_lastProject = url; }

private:
    UserDataService() = default;

    bool m_searchTrigger = false;
    std::optional<QUrl> m_focusOnImport;
    bool m_isNotesTableEscape = false;
    bool m_isDark = false;
    bool m_skipSidebarSelection = false;
    QString m_findString;
    std::optional<QUrl> m_lastProject;
};
