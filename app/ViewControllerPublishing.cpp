#include "app/ViewController.h"

#include "core/Business/MultipartBody.h"
#include "core/Business/Note.h"
#include "core/Business/PreviewPage.h"
#include "core/Business/Project.h"
#include "core/Business/PublishingReply.h"
#include "core/Extensions/AttributedStringAttachments.h"
#include "core/TextError.h"
#include "core/UserDefaultsManagement.h"
#include "platform/Log.h"
#include "platform/PathContainment.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

// The client of the publishing service. Replies arrive on the main thread, so the note's
// identifier, the folder's settings and the completions are touched there only.

namespace {

// The service's address with the query; absent unless it is an absolute web address.
std::optional<QUrl> publishingAddress(const QString &method) {
    const QUrl url(UserDefaultsManagement::apiPath() + QStringLiteral("?method=") + method, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()
        || (url.scheme() != QStringLiteral("https") && url.scheme() != QStringLiteral("http")))
        return std::nullopt;
    return url;
}

bool hasPagesAddress() {
    const QUrl base(UserDefaultsManagement::webPath(), QUrl::StrictMode);
    return base.isValid() && !base.isRelative() && !base.host().isEmpty();
}

// The page's public address. The identifier comes from the network: it stays one path segment
// below the public base address, so it can neither climb out of it nor name another site.
std::optional<QUrl> pageAddress(const QString &id) {
    if (!hasPagesAddress())
        return std::nullopt;
    const QString base = UserDefaultsManagement::webPath();
    const QUrl address(base + QString::fromLatin1(QUrl::toPercentEncoding(id)) + u'/', QUrl::StrictMode);
    if (!address.isValid())
        return std::nullopt;
    return address;
}

// A publish needs both addresses, an unpublish the service's; without them the deployment has
// no publishing service.
bool isServiceSetUp(bool publishing) {
    return publishingAddress(QStringLiteral("create")) && (!publishing || hasPagesAddress());
}

void apply(const PublishingReply &reply, Note &note) {
    if (reply.idChange == PublishingReply::IdChange::keep)
        return;
    note.setApiId(reply.idChange == PublishingReply::IdChange::set ? std::optional<QString>(reply.id) : std::nullopt);
    if (const std::shared_ptr<Project> project = note.project())
        project->saveWebAPI();
}

}

void ViewController::sendToPublishing(const QString &method, const QString &boundary, const QByteArray &body,
                                      std::function<void(bool, const QByteArray &)> handle) {
    const std::optional<QUrl> url = publishingAddress(method);
    if (!url) {
        Log::line(QStringLiteral("Web publishing: no usable service address"));
        return;
    }
    if (!m_publishing)
        m_publishing = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(*url);
    request.setTransferTimeout(publishingTimeout);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("multipart/form-data; boundary=") + boundary);
    QNetworkReply *reply = m_publishing->post(request, body);
    connect(reply, &QNetworkReply::finished, this, [reply, handle = std::move(handle)] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const bool answered = reply->error() == QNetworkReply::NoError && status.isValid() && status.toInt() >= 200
                           && status.toInt() <= 299;
        handle(answered, answered ? reply->readAll() : QByteArray());
    });
}

void ViewController::createAPI(const std::shared_ptr<Note> &note, std::function<void(const QUrl &)> completion) {
    if (!note)
        return;
    if (!isServiceSetUp(true)) {
        showAlert(tr("No publishing service is set up"));
        return;
    }
    const std::optional<QUrl> page = PreviewPage::buildUploadPage(*note);
    if (!page)
        return;
    const QUrl archive = QUrl::fromLocalFile(QFileInfo(page->toLocalFile()).absolutePath() + u'/' + note->getLatinName()
                                             + QStringLiteral(".zip"));

    const std::optional<QString> key = UserDefaultsManagement::uploadKey();
    if (!key)
        return;
    const std::optional<QString> id = note->apiId();
    QList<std::pair<QString, QString>> fields{{QStringLiteral("key"), *key}};
    if (id)
        fields.append({QStringLiteral("note_id"), *id});

    // What lies outside the note's folder, or is linked from there to elsewhere (a dangling link,
    // a loop), never leaves with the page; a file that is simply missing still stops the request.
    const QString folder = PreviewPage::imagesFolder(*note).toLocalFile();
    QList<QUrl> files;
    for (const AttachmentDetails &attachment : getImagesAndFiles(note->content())) {
        const QFileInfo file(attachment.url.toLocalFile());
        if (attachment.url.isLocalFile() && (file.exists() || file.isSymLink()) &&
            !PathContainment::isFileInside(file.filePath(), folder))
            continue;
        files.append(attachment.url);
    }
    files << *page << archive;

    const QString boundary = MultipartBody::makeBoundary();
    QByteArray body;
    try {
        body = MultipartBody::createBody(fields, files, boundary);
    } catch (const TextError &) {
        return;
    }
    sendToPublishing(id ? QStringLiteral("update") : QStringLiteral("create"), boundary, body,
                     [this, note, completion = std::move(completion)](bool answered, const QByteArray &bytes) {
                         const PublishingReply reply = PublishingReply::decide(PublishingReply::Operation::publish, answered, bytes);
                         if (reply.alert)
                             showAlert(*reply.alert);
                         apply(reply, *note);
                         if (!reply.runsCompletion)
                             return;
                         if (const std::optional<QUrl> address = pageAddress(reply.id); address && completion)
                             completion(*address);
                     });
}

void ViewController::deleteAPI(const std::shared_ptr<Note> &note, std::function<void()> completion) {
    if (!note || !note->apiId())
        return;
    if (!isServiceSetUp(false)) {
        showAlert(tr("No publishing service is set up"));
        return;
    }
    const std::optional<QString> key = UserDefaultsManagement::uploadKey();
    if (!key)
        return;
    const QString boundary = MultipartBody::makeBoundary();
    QByteArray body;
    try {
        body = MultipartBody::createBody({{QStringLiteral("key"), *key}, {QStringLiteral("note_id"), *note->apiId()}}, {}, boundary);
    } catch (const TextError &error) {
        Log::line(QStringLiteral("Request creation: ") + error.errorDescription());
        return;
    }
    sendToPublishing(QStringLiteral("delete"), boundary, body,
                     [this, note, completion = std::move(completion)](bool answered, const QByteArray &bytes) {
                         const PublishingReply reply = PublishingReply::decide(PublishingReply::Operation::unpublish, answered, bytes);
                         if (reply.alert)
                             showAlert(*reply.alert);
                         apply(reply, *note);
                         if (reply.runsCompletion && completion)
                             completion();
                     });
}
