#pragma once

#include <QFrame>

#include <optional>

class QLabel;

// The bar over an editor's text that tells why the shown note's text is not in its file (a save
// that failed, a read-only file). One per editor: a new line replaces the old one.
class NoteNoticeBar : public QFrame {
    Q_OBJECT
public:
    explicit NoteNoticeBar(QWidget *parent = nullptr);

    // Shows the line, or hides the bar for none.
    void setLine(const std::optional<QString> &line);
    // The line shown; none while the bar is hidden.
    std::optional<QString> line() const;

private:
    QLabel *m_label;
};
