#include "app/View/ClickableTextField.h"

#include "app/View/SidebarOutlineView.h"
#include "app/ViewController.h"

#include <QPointer>

ClickableTextField::ClickableTextField(const QString &text, QWidget *parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
}

void ClickableTextField::mousePressEvent(QMouseEvent *event) {
    QLabel::mousePressEvent(event);
    ViewController *controller = ViewController::shared();
    if (!controller || !controller->sidebarOutlineView)
        return;
    // Also with no folder selected: the password is asked for and nothing is unlocked.
    const auto projects = controller->sidebarOutlineView->getSelectedProjects();
    QPointer<SidebarOutlineView> sidebar = controller->sidebarOutlineView;
    controller->getMasterPassword(false, [sidebar, projects](const QString &password) {
        if (sidebar)
            sidebar->unlock(projects, password, std::nullopt);
    });
}
