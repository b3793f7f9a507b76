#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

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
    void removePage(const QString &host);

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    explicit PreviewSchemeHandler(QObject *parent);

    QHash<QString, QByteArray> m_pages;
};
