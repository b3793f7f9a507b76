#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class EditTextView;
class EditorFindBar;
class NoteNoticeBar;

// The frame around an editor: the editor fills it, the find bar lies over its top. While the
// bar shows, the text's top margin makes room for it. The note's notice bar, while it shows,
// takes the top and the editor the rest.
class EditorScrollView : public QWidget {
    Q_OBJECT
public:
    explicit EditorScrollView(QWidget *parent = nullptr);

    // Takes the editor in; once.
    void setEditor(EditTextView *editor);
    EditTextView *editor() const { return m_editor; }
    EditorFindBar *findBar() const { return m_findBar; }
    NoteNoticeBar *noticeBar() const { return m_noticeBar; }
    // Shows the line above the editor, or hides the bar for none.
    void setNotice(const std::optional<QString> &line);

    bool isFindBarVisible() const;
    void setFindBarVisible(bool visible);

    // The editor's top margin from before the bar showed; empty while none shows.
    std::optional<double> contentInsetBeforeFind;
    static constexpr int findBarInset = 60;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();

    QPointer<EditTextView> m_editor;
    EditorFindBar *m_findBar;
    NoteNoticeBar *m_noticeBar;
};
