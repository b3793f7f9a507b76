#pragma once

#include <QWebEnginePage>

#include <functional>
#include <optional>

class PreviewBridge;
class QWebChannel;

// A page of the preview profile: its scripts and bridge in the isolated world, and every
// navigation put to the owner's policy.
class MPreviewPage : public QWebEnginePage {
    Q_OBJECT
public:
    using Policy = std::function<bool(const QUrl &url, NavigationType type, bool isMainFrame)>;

    // `script` is the qrc path of our page script, run in the isolated world once the page's
    // document is ready; `early`, when given, runs there as the document is made.
    MPreviewPage(const QString &script, QObject *parent, const QString &early = {});

    PreviewBridge &bridge() const { return *m_bridge; }
    void setPolicy(Policy policy) { m_policy = std::move(policy); }
    // The source line the next pages are placed at, and shown before their load ends, once
    // they have parsed that place and drawn it; none leaves them where they open.
    void setOpeningLine(std::optional<int> line);

    // The script world of the app's own calls into the page.
    static constexpr quint32 world = 1; // QWebEngineScript::ApplicationWorld

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    PreviewBridge *m_bridge;
    QWebChannel *m_channel;
    Policy m_policy;
};
