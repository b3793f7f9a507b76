#pragma once

#include "core/Business/PreviewPage.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

#include <optional>

class QWebEngineProfile;

// Serves the preview pages under the app's own page scheme, and nothing else: the page
// resources under "/MPreview.bundle/", the page folder "Print", each view's own page folder
// "wkPreview/<host>" to that view alone, and each view's page held in memory at
// "/MPreview.bundle/" itself. A page therefore reads no other local file, whatever its
// addresses say.
class PreviewSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    // Before the application object exists (the engine fixes its schemes at start).
    static void registerScheme();
    // The one off-the-record profile of every preview view and of printing, serving our scheme.
    static QWebEngineProfile &profile();
    static PreviewSchemeHandler &shared();

    // A page kept in memory for one view, served at "<scheme>://<host>/MPreview.bundle/".
    static QString newHost();
    void setPage(const QString &host, const QByteArray &html);
    // The page kept in memory and the pictures still being copied go.
    void removePage(const QString &host);
    // Pictures of the page in a view's page folder that are still being copied there: until
    // its copy is in place, a picture is read from the note's folder, where it was found.
    void setPendingImages(const QString &host, const QList<PreviewPage::ImageCopy> &copies);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    explicit PreviewSchemeHandler(QObject *parent);
    std::optional<QString> pendingImage(const QString &host, const QString &target) const;

    QHash<QString, QByteArray> m_pages;
    // By host, then by the copy's place in the page folder.
    QHash<QString, QHash<QString, PreviewPage::ImageCopy>> m_pendingImages;
};
