#pragma once

#include <QMainWindow>

// The main window; the sidebar, note list and editor are added by their own views.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
};
