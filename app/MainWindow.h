#pragma once

#include <QMainWindow>

// The main window. It only reports what happens to it; its controller decides.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

signals:
    void shown();
    void resized();
    void moved();
    void fullScreenChanged(bool fullScreen);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
};
