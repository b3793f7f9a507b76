#pragma once

#include <QObject>
#include <QPointer>

class QItemSelectionModel;
class QMenu;
class QWidget;

// Keeps the items an editor answers for in step with the windows and the settings: a menu's
// items are validated as it is about to show, and every such item when the focus or the list's
// selection changes and just before a shortcut is looked up, so a disabled item refuses its
// shortcut too.
class MenuValidation : public QObject {
    Q_OBJECT
public:
    // Follows every menu below `root` (a menu bar or a menu); goes with it.
    explicit MenuValidation(QWidget *root);
    ~MenuValidation() override;

    void followSelection(QItemSelectionModel *selection);
    // The items of every followed menu, and menus added since.
    void revalidate();
    // The items of one menu that an editor answers for.
    static void validate(const QMenu &menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QMenu *menu);

    QPointer<QWidget> m_root;
};
