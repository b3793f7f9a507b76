#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QLineEdit;

// A window-modal sheet that asks for one line: the message, the informative text, a field
// 290 x 20 that has the focus as soon as the sheet shows, and the buttons in order (the first
// is the default). It deletes itself when it ends.
class LineSheet : public QDialog {
    Q_OBJECT
public:
    LineSheet(QWidget *window, const QString &message, const QString &informativeText, const QStringList &buttons);

    QLineEdit *field() const { return m_field; }

    // Shows it; `ended` gets the index of the button that ended it (-1 for Esc or a close) and
    // the field's text.
    void open(std::function<void(int button, const QString &text)> ended);

private:
    QLineEdit *m_field = nullptr;
    int m_button = -1;
};
