#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QString>

// The main window. It only reports what happens to it; its controller decides.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    // The name the window's frame is saved under.
    static QString frameAutosaveName() { return QStringLiteral("myMainWindow"); }
    // The saved frame; without a usable one the window keeps its width, centred on the screen and
    // as high as the room the panels leave, title bar and borders included.
    void awakeFromNib();
    static QRect firstLaunchFrame(const QRect &available, const QMargins &margins, const QSize &current);

signals:
    void shown();
    void hidden();
    void resized();
    void moved();
    void fullScreenChanged(bool fullScreen);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
};
