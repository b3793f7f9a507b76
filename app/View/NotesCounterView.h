#pragma once

#include <QWidget>

// The backdrop of a counter bar: the window's plain background.
class NotesCounterView : public QWidget {
    Q_OBJECT
public:
    explicit NotesCounterView(QWidget *parent = nullptr);
};
