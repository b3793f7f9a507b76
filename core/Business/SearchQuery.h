#pragma once

#include "core/Business/SidebarItemType.h"
#include "core/Business/SortBy.h"
#include "core/Business/SortDirection.h"

#include "core/Extensions/FoldedText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class Note;
class Project;
struct NoteSearchFields;

// The note-list filter: what the sidebar has selected and what the search field holds. A plain
// value: copies share the folders but nothing else, so a snapshot never changes under its user.
class SearchQuery {
public:
    SearchQuery() = default;

    std::optional<SidebarItemType> type;
    QList<std::shared_ptr<Project>> projects;
    QStringList tags;
    std::optional<QStringList> terms;
    bool tagsAnd = false;
    SortBy sortBy = SortBy::modificationDate;
    SortDirection sortDirection = SortDirection::asc;
    // The search text without enclosing double quotes.
    QString filter;

    SearchQuery snapshot() const { return *this; }
    void tagsModifierAnd(bool value) { tagsAnd = value; }
    void setType(SidebarItemType value) { type = value; }
    // A text in double quotes is one phrase; otherwise the words between spaces are the terms.
    void setFilter(const QString &text);
    void dropFilter();
    // Whether the note belongs in the list. Reads the note without changing it; safe on any
    // thread.
    bool isFit(const Note &note) const;
    // The same for fields copied from `note` beforehand; the note itself is read only for a
    // to-do search.
    bool isFit(const NoteSearchFields &fields, const Note &note) const;

    // What the query asks of a note's folder alone, worked out once per folder by a filter that
    // tests many notes: whether notes of the folder may be listed at all, and whether its kind
    // fits the sidebar's selection (if not, only an untagged note fits, and only in Untagged).
    struct FolderFit {
        bool allowed = false;
        bool kind = false;
        friend bool operator==(const FolderFit &, const FolderFit &) = default;
    };
    FolderFit folderFit(const Project &folder) const;
    // The folded terms, each made ready for the search of many texts.
    std::vector<FoldedTerm> searchTerms() const;
    // isFit with the verdict on the note's folder and the terms made beforehand.
    bool isFit(const NoteSearchFields &fields, const Note &note, FolderFit folder,
               const std::vector<FoldedTerm> &searchTerms) const;
    // `tag` is one of `tags` or lies below one of them ("parent/child").
    static bool contains(const QString &tag, const QStringList &tags);

    friend bool operator==(const SearchQuery &, const SearchQuery &) = default;

private:
    bool fitsSidebarKind(const Project &folder) const;
    bool fitsTags(const QStringList &noteTags) const;
    // The folded terms: the ones setFilter made, else folded into `scratch`.
    const QStringList &foldedTerms(QStringList &scratch) const;

    // The terms as setFilter made them, folded once for all the notes a search tests.
    QStringList m_termsSource;
    QStringList m_foldedTerms;
};
