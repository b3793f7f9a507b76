#pragma once

#include <QLabel>

// The label over the list of a locked folder. A click is only reported: the main window then
// asks for the password and unlocks the folders selected in the sidebar.
class ClickableTextField : public QLabel {
    Q_OBJECT
public:
    explicit ClickableTextField(const QString &text, QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
