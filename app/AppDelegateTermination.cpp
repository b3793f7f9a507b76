#include "app/AppDelegate.h"

#include "app/Helpers/Alert.h"
#include "app/Helpers/FrameAutosave.h"
#include "app/Helpers/NoteNotice.h"
#include "app/Helpers/WindowFrame.h"
#include "app/MainWindow.h"
#include "app/MainWindowController.h"
#include "app/MainWindowHosts.h"
#include "app/MainWindowRequests.h"
#include "app/UnsavedNotesWindow.h"
#include "app/View/EditTextView.h"
#include "core/Business/Note.h"
#include "core/Business/NoteAttachment.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/Storage.h"
#include "core/Extensions/UrlPaths.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/PrivateTempFolder.h"
#include "platform/StandardFolders.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>

namespace {

void finishPendingWrites(Storage &storage) {
    // Typing in a long note waits for a pause before it is saved: it is saved now.
    for (EditTextView *editor : AppDelegate::getEditTextViews())
        editor->saveTypedNow();
    // A plain write of an unlocked note queues its re-encryption, so the plain writer goes first.
    storage.plainWriter.waitUntilAllOperationsAreFinished();
    storage.ciphertextWriter.waitUntilAllOperationsAreFinished();
}

QString describe(const QList<std::shared_ptr<Note>> &notes) {
    QStringList names;
    // File names only: an encrypted note's title may be its secret.
    for (const auto &note : notes)
        names.append(lastPathComponent(note->url()) + QStringLiteral(" (") + note->lastSaveError().value_or(QString()) +
                     u')');
    return names.join(QStringLiteral(", "));
}

} // namespace

bool AppDelegate::eventFilter(QObject *watched, QEvent *event) {
    // A filter on the application sees every event: the cheap test first.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        if (!m_terminationConfirmed && !applicationShouldTerminate())
            return true;
        takeWindowsAtQuit();
    }
    return QObject::eventFilter(watched, event);
}

bool AppDelegate::applicationShouldTerminate() {
    if (m_unsavedNotesWindow && m_unsavedNotesWindow->isVisible()) {
        m_unsavedNotesWindow->raise();
        m_unsavedNotesWindow->activateWindow();
        return false;
    }
    Storage &storage = Storage::shared();
    finishPendingWrites(storage);
    m_unsavedNotes = storage.getNotesNotSaved();
    if (m_unsavedNotes.isEmpty())
        return true;
    Log::line(QStringLiteral("Quit held, not saved: ") + describe(m_unsavedNotes));
    m_unsavedCopies.clear();
    showUnsavedNotes();
    return false;
}

void AppDelegate::showUnsavedNotes() {
    if (!m_unsavedNotesWindow) {
        m_unsavedNotesWindow = std::make_unique<UnsavedNotesWindow>();
        m_unsavedNotesWindow->setWindowModality(Qt::ApplicationModal);
        UnsavedNotesWindow *window = m_unsavedNotesWindow.get();
        connect(window, &UnsavedNotesWindow::tryAgain, this, &AppDelegate::retryUnsavedNotes);
        connect(window, &UnsavedNotesWindow::saveAs, this, &AppDelegate::saveUnsavedCopy);
        connect(window, &UnsavedNotesWindow::quitAnyway, this, [this] {
            Log::line(QStringLiteral("Quit with changes lost: ") + describe(m_unsavedNotes));
            terminateNow();
        });
        connect(window, &QDialog::rejected, this, [this] {
            m_unsavedNotes.clear();
            m_unsavedCopies.clear();
        });
    }
    QList<UnsavedNotesWindow::Row> rows;
    for (const auto &note : std::as_const(m_unsavedNotes)) {
        const auto copy = m_unsavedCopies.constFind(note.get());
        rows.append({NoteNotice::name(*note), note->lastSaveError().value_or(QString()),
                     copy == m_unsavedCopies.cend() ? std::nullopt : std::optional(*copy)});
    }
    m_unsavedNotesWindow->setRows(rows);
    m_unsavedNotesWindow->show();
    m_unsavedNotesWindow->raise();
    m_unsavedNotesWindow->activateWindow();
}

void AppDelegate::retryUnsavedNotes() {
    Storage &storage = Storage::shared();
    for (const auto &note : std::as_const(m_unsavedNotes))
        note->saveContent(note->content());
    finishPendingWrites(storage);
    m_unsavedNotes = storage.getNotesNotSaved();
    if (m_unsavedNotes.isEmpty()) {
        terminateNow();
        return;
    }
    showUnsavedNotes();
}

void AppDelegate::saveUnsavedCopy(int row) {
    if (row < 0 || row >= m_unsavedNotes.size())
        return;
    const std::shared_ptr<Note> note = m_unsavedNotes.at(row);
    QFileDialog panel(m_unsavedNotesWindow.get(), tr("Save a Copy of “%1”").arg(NoteNotice::name(*note)));
    panel.setObjectName(QStringLiteral("saveCopyPanel"));
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setDirectory(StandardFolders::documents());
    panel.selectFile(note->fileName() + u'.' + note->getExtensionForContainer());
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    const QString path = panel.selectedFiles().first();
    QString failure;
    if (!note->writeCopy(path, &failure)) {
        Alert::show(QMessageBox::Critical, m_unsavedNotesWindow.get(),
                    tr("Cannot save a copy of “%1”").arg(NoteNotice::name(*note)), failure);
        return;
    }
    Log::line(QStringLiteral("A copy of the unsaved note was saved: ") + path);
    m_unsavedCopies.insert(note.get(), path);
    showUnsavedNotes();
}

void AppDelegate::terminateNow() {
    m_terminationConfirmed = true;
    m_unsavedNotes.clear();
    m_unsavedCopies.clear();
    if (m_unsavedNotesWindow)
        m_unsavedNotesWindow->hide();
    QCoreApplication::quit();
}

void AppDelegate::applicationWillTerminate() {
    // Before anything below may turn the event loop: the windows stay as the quit found them.
    m_terminating = true;
    Storage &storage = Storage::shared();
    // Nothing may still change the library while its caches are written.
    if (MainWindowRequests *main = mainWindowHost<MainWindowRequests>())
        main->stopBackgroundWork();
    finishPendingWrites(storage);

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
    // What waits to be written in the background, such as the note last shown.
    UserDefaultsManagement::shared().flush();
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
