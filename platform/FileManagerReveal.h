#pragma once

#include <QDBusConnection>
#include <QList>
#include <QUrl>

// Shows files in the desktop's file manager, selected: org.freedesktop.FileManager1.ShowItems
// on the session bus. When no file manager answers, the folder of the first item is opened
// instead. Returns at once; main thread.
void showItemsInFileManager(const QList<QUrl> &urls, const QDBusConnection &bus = QDBusConnection::sessionBus());
