#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPushButton;

// A folder shown in a read-only field, with the button beside it that starts choosing another.
class PathControl : public QWidget {
    Q_OBJECT
public:
    explicit PathControl(QWidget *parent = nullptr);

    QLineEdit *field() const;
    QPushButton *button() const;

private:
    QPointer<QLineEdit> m_field;
    QPointer<QPushButton> m_button;
};
