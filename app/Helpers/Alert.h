#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// An alert with one "OK" button, modal, over the window of `parent` (or on its own).
namespace Alert {
void show(QMessageBox::Icon icon, QWidget *parent, const QString &message, const QString &informativeText);
// The same alert without waiting for it, for callers that must return first (a drop, a timer).
QMessageBox *post(QMessageBox::Icon icon, QWidget *parent, const QString &message, const QString &informativeText);
}
