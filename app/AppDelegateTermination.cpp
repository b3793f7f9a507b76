#include "app/AppDelegate.h"

#include "app/Helpers/FrameAutosave.h"
#include "app/Helpers/WindowFrame.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/ViewController.h"
#include "core/Business/NoteAttachment.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"
#include "platform/PrivateTempFolder.h"

#include <QCoreApplication>
#include <QMessageBox>

void AppDelegate::applicationWillTerminate() {
    // Before anything below may turn the event loop: the windows stay as the quit found them.
    m_terminating = true;
    Storage &storage = Storage::shared();
    // Nothing may still change the library while its caches are written.
    if (ViewController *main = ViewController::shared())
        main->stopBackgroundWork();
    // A plain write of an unlocked note queues its re-encryption, so the plain writer goes first.
    storage.plainWriter.waitUntilAllOperationsAreFinished();
    storage.ciphertextWriter.waitUntilAllOperationsAreFinished();

    // After a reset of the settings nothing may bring an old setting back.
    if (!m_settingsWereReset) {
        saveWindowsState();
        storage.saveUploadPaths();
    }
    PrivateTempFolder::removeSubfolder(PreviewPage::previewFolderName);
    PrivateTempFolder::removeSubfolder(PreviewPage::printFolderName);
    Storage::removeTempEncryptionDirectory();
    PrivateTempFolder::removeSubfolder(NoteAttachment::thumbnailsFolderName);
    if (const MainWindow *window = MainWindowController::shared(); window && !m_settingsWereReset) {
        const QRect frame = WindowFrame::of(*window);
        UserDefaultsManagement::setLastScreenX(frame.x());
        UserDefaultsManagement::setLastScreenY(frame.y());
    }
    if (!m_cachesWereReset)
        storage.saveProjectsCache();
    // Only now is the end clean: a crash before this point drops the caches at the next start.
    UserDefaultsManagement::setCrashedLastTime(false);
    Log::line(QStringLiteral("Termination end, crash status: ")
              + (UserDefaultsManagement::crashedLastTime() ? QStringLiteral("true") : QStringLiteral("false")));
    if (m_relaunchAfterTermination)
        handOverUnlockedNotes();
    // The new run starts fresh: what this one was asked to open it opened already.
    if (m_relaunchAfterTermination && !restartApp(QStringList()))
        QMessageBox::critical(nullptr, appTitle(), tr("Quirnel could not start again. Please start it yourself."));
}

void AppDelegate::relaunch() {
    m_relaunchAfterTermination = true;
    QCoreApplication::quit();
}

void AppDelegate::didResetCaches() {
    m_cachesWereReset = true;
}

void AppDelegate::didResetSettings() {
    m_settingsWereReset = true;
    // Frames and dividers are written as they change and when the windows go.
    FrameAutosave::setSavingEnabled(false);
}
