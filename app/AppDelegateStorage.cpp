#include "app/AppDelegate.h"

#include "core/Business/SandboxBookmark.h"
#include "core/Business/StorageType.h"
#include "core/UserDefaultsManagement.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QMessageBox>

bool AppDelegate::requestStorageDirectory() {
    const std::optional<QString> folder = m_desktop.chooseStorageFolder();
    if (!folder || folder->isEmpty())
        return false;
    SandboxBookmark::sharedInstance().save(QUrl::fromLocalFile(*folder));
    UserDefaultsManagement::setStorageType(StorageType::custom);
    UserDefaultsManagement::setCustomStoragePath(*folder);
    if (!restartApp()) {
        QMessageBox::critical(nullptr, appTitle(),
                              tr("Quirnel could not start again with the new storage folder. Please start it yourself."));
    }
    return false;
}

bool AppDelegate::restartApp() {
    // The new process must find no running instance.
    if (m_instance)
        m_instance->release();
    return m_desktop.startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
}
