/*
 * Publishes a note on the web and takes it down again, by one of two routes picked by the
 * customWebServer setting: a publishing service reached through the main window's host, or the
 * user's own server over SSH. The SSH route reads the note and the settings first, then runs the
 * session as an operation on a shared queue. Its results come back through MainQueue, where the
 * upload path is stored and the note's row reloaded; errors come back the same way and end in a
 * message box. Jobs hold the note by shared pointer and the editor by QPointer, so they can
 * outlast the editor.
 */
#include "app/EditorViewController.h"

#include "app/MainWindowHost.h"
#include "app/View/EditTextView.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/SshLogin.h"
#include "core/Business/SshPublication.h"
#include "core/Business/Storage.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/MainQueue.h"
#include "core/OperationQueue.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"
#include "platform/SshError.h"
#include "platform/SshSession.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

namespace {

// The editor's note and the main window's controller while the publishing service is the route.
std::pair<std::shared_ptr<Note>, MainWindowHost *> serviceRoute(const EditorViewController &editor) {
    const std::shared_ptr<Note> note = editor.getCurrentNote();
    MainWindowHost *main = EditorViewController::mainViewController();
    // Either both parts are set or both are null, so callers need to test just the host.
    if (!note || !main || UserDefaultsManagement::customWebServer())
        return {nullptr, nullptr};
    return {note, main};
}

// Called from queued operations, while a message box belongs on the main thread. The editor is
// tested there and not before posting, since it can close in between.
void showUploadError(const QPointer<EditorViewController> &editor, const QString &text) {
    MainQueue::async([editor, text] {
        if (editor)
            editor->uploadError(text);
    });
}

// The path, reloads and notes of a finished job, on the main thread: the list redraws the
// note only after its upload path is set.
void finishUpload(const std::shared_ptr<Note> &note, const std::optional<QString> &uploadPath) {
    // An upload passes its folder, a removal passes nullopt to clear the path.
    note->setUploadPath(uploadPath);
    Storage::shared().saveUploadPaths();
    if (MainWindowHost *controller = EditorViewController::mainViewController())
        controller->reloadRow(note);
}

}

OperationQueue &EditorViewController::sshQueue() {
    // A function-local static, so all editors share one queue, made on first use. It runs one
    // operation at a time, so an upload and a later removal of the same note cannot overlap.
    static OperationQueue queue(QStringLiteral("ssh"), 1);
    return queue;
}

// Opens the session inside a queued operation. A failure is logged and shown here, and the null
// result just tells the caller to stop.
std::unique_ptr<SshSession> EditorViewController::getSSHResource(const SshLogin &login,
                                                                 const QPointer<EditorViewController> &editor) {
    try {
        return login.open();
    } catch (const SshError &error) {
        Log::line(QStringLiteral("SSH: ") + error.description());
        showUploadError(editor, error.description());
    }
    return nullptr;
}

void EditorViewController::uploadError(const QString &text) {
    QWidget *window = vcEditor ? vcEditor->window() : nullptr;
    auto *alert = new QMessageBox(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), text,
                                  QMessageBox::Ok, window);
    alert->setObjectName(QStringLiteral("uploadError"));
    alert->setInformativeText(tr("Upload error"));
    alert->setDefaultButton(QMessageBox::Ok);
    // Window modality blocks the parent window, so without a parent the box blocks the whole
    // application instead.
    alert->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

void EditorViewController::uploadWebNote() {
    if (UserDefaultsManagement::customWebServer()) {
        uploadToOwnServer();
        return;
    }
    const auto [note, main] = serviceRoute(*this);
    if (!main)
        return;
    // The callback holds the note and looks the host up again, because the main window may have
    // gone by the time the address arrives.
    main->createAPI(note, [note](const QUrl &address) {
        if (MainWindowHost *controller = EditorViewController::mainViewController())
            controller->reloadRow(note);
        // Fully encoded, so the copied link has no raw spaces or non-ASCII letters: a space in the
        // path is copied as %20.
        QGuiApplication::clipboard()->setText(address.toString(QUrl::FullyEncoded));
        QDesktopServices::openUrl(address);
    });
}

void EditorViewController::removeWebNote() {
    if (UserDefaultsManagement::customWebServer()) {
        removeFromOwnServer();
        return;
    }
    const auto [note, main] = serviceRoute(*this);
    if (!main)
        return;
    main->deleteAPI(note, [note] {
        if (MainWindowHost *controller = EditorViewController::mainViewController())
            controller->reloadRow(note);
    });
}

// The headline is fixed and the message goes below it, the other way round from uploadError, which
// puts the error text on top.
void EditorViewController::showAlert(const QString &message) {
    QWidget *window = vcEditor ? vcEditor->window() : nullptr;
    auto *alert = new QMessageBox(QMessageBox::Critical, QGuiApplication::applicationDisplayName(), tr("Web publishing error"),
                                  QMessageBox::Ok, window);
    alert->setInformativeText(message);
    alert->setDefaultButton(QMessageBox::Ok);
    alert->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

// The page is built and the paths are worked out before anything is queued. The operation then
// works on captured copies and on the note it keeps alive.
void EditorViewController::uploadToOwnServer() {
    const std::shared_ptr<Note> note = getCurrentNote();
    if (!note)
        return;
    const std::optional<QUrl> page = PreviewPage::buildUploadPage(*note);
    if (!page)
        return;
    const QString pageFolder = QFileInfo(page->toLocalFile()).absolutePath();
    const std::optional<QString> remoteRoot = UserDefaultsManagement::sftpPath();
    const std::optional<QString> webRoot = UserDefaultsManagement::sftpWeb();
    if (!remoteRoot || !webRoot)
        return;
    const QString latinName = note->getLatinName();
    // The archive is named beside the page: a Latin name of "trip" gives "trip.zip" in the page's
    // folder.
    const std::optional<SshPublication> publication = SshPublication::make(
        {latinName, *remoteRoot, *webRoot, page->toLocalFile(), pageFolder + u'/' + latinName + QStringLiteral(".zip"),
         getImagesAndFiles(note->content()), PreviewPage::imagesFolder(*note).toLocalFile()});
    if (!publication) {
        uploadError(tr("This note's name cannot be used as a folder on the server"));
        return;
    }
    // The link is on the clipboard before the job is queued, so it can be pasted while the upload
    // still runs.
    QGuiApplication::clipboard()->setText(publication->address().toString());

    // The login is read from the settings now, not when the operation starts, so changing them
    // does not affect a job already waiting.
    sshQueue().addOperation([self = QPointer<EditorViewController>(this), login = SshLogin::fromSettings(), note,
                             publication = *publication] {
        const std::unique_ptr<SshSession> session = getSSHResource(login, self);
        if (!session)
            return;
        try {
            // An error in any step leaves through the catch, so the note's upload path stays as it
            // was.
            SshPublication::run(*session, publication.steps());
        } catch (const SshError &error) {
            showUploadError(self, error.description());
            return;
        }
        // The folder is what gets stored, not the address, because removeFromOwnServer builds its
        // steps from the stored path.
        MainQueue::async([note, folder = publication.folder(), address = publication.address()] {
            Log::line(QStringLiteral("Upload was successfull for note: ") + note->getTitle().value_or(QString()));
            finishUpload(note, folder);
            if (MainWindowHost *main = EditorViewController::mainViewController())
                main->sendNotification();
            if (address.isValid())
                QDesktopServices::openUrl(address);
        });
    });
}

void EditorViewController::removeFromOwnServer() {
    const std::shared_ptr<Note> note = getCurrentNote();
    // Without a stored upload path there is nothing to build the removal from.
    if (!note || !note->uploadPath())
        return;
    const std::optional<QList<SshStep>> steps = SshPublication::removal(*note->uploadPath());
    if (!steps) {
        uploadError(tr("This note's name cannot be used as a folder on the server"));
        return;
    }
    sshQueue().addOperation([self = QPointer<EditorViewController>(this), login = SshLogin::fromSettings(), note,
                             steps = *steps] {
        const std::unique_ptr<SshSession> session = getSSHResource(login, self);
        if (!session)
            return;
        try {
            SshPublication::run(*session, steps);
        } catch (const SshError &error) {
            showUploadError(self, error.description());
            return;
        }
        // The path is cleared after the steps have run without an error. A failed removal keeps
        // it, so the command can be given again.
        MainQueue::async([note] { finishUpload(note, std::nullopt); });
    });
}
