#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

// The one window that holds a quit while notes' texts are not on the disk: it names each note
// with the system's reason and offers to try again, to save a copy elsewhere, to go back, or to
// quit and lose the changes. It shows and reports; the application delegate decides.
class UnsavedNotesWindow : public QDialog {
    Q_OBJECT
public:
    struct Row {
        QString name;
        QString reason;
        // Where a copy of its text was saved, once one was.
        std::optional<QString> copy;
    };

    explicit UnsavedNotesWindow(QWidget *parent = nullptr);

    void setRows(const QList<Row> &rows);
    // The note the user picked for "Save As…": the selected row, else the first.
    int currentRow() const;

    QListWidget *list;
    QPushButton *tryAgainButton;
    QPushButton *saveAsButton;
    QPushButton *cancelButton;
    QPushButton *quitButton;

signals:
    void tryAgain();
    void saveAs(int row);
    // Cancel, Esc and closing the window are rejected().
    void quitAnyway();

private:
    QLabel *m_heading;
};
