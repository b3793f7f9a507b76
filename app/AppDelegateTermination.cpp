#include "app/AppDelegate.h"

#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/ViewController.h"
#include "core/Business/NoteAttachment.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/Storage.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"
#include "platform/PrivateTempFolder.h"

void AppDelegate::applicationWillTerminate() {
    Storage &storage = Storage::shared();
    // Nothing may still change the library while its caches are written.
    if (ViewController *main = ViewController::shared())
        main->stopBackgroundWork();
    // A plain write of an unlocked note queues its re-encryption, so the plain writer goes first.
    storage.plainWriter.waitUntilAllOperationsAreFinished();
    storage.ciphertextWriter.waitUntilAllOperationsAreFinished();

    saveWindowsState();
    storage.saveUploadPaths();
    PrivateTempFolder::removeSubfolder(PreviewPage::previewFolderName);
    PrivateTempFolder::removeSubfolder(PreviewPage::printFolderName);
    Storage::removeTempEncryptionDirectory();
    PrivateTempFolder::removeSubfolder(NoteAttachment::thumbnailsFolderName);
    if (const MainWindow *window = MainWindowController::shared()) {
        UserDefaultsManagement::setLastScreenX(window->x());
        UserDefaultsManagement::setLastScreenY(window->y());
    }
    storage.saveProjectsCache();
    // Only now is the end clean: a crash before this point drops the caches at the next start.
    UserDefaultsManagement::setCrashedLastTime(false);
    Log::line(QStringLiteral("Termination end, crash status: ")
              + (UserDefaultsManagement::crashedLastTime() ? QStringLiteral("true") : QStringLiteral("false")));
}

void AppDelegate::saveWindowsState() {
    // The open windows and the main editor's note are written to "editors.settings" together
    // with the code that reads them back.
}
