#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// An alert with one "OK" button, modal, over the window of `parent` (or on its own).
namespace Alert {
void show(QMessageBox::Icon icon, QWidget *parent, const QString &message, const QString &informativeText);
}
