/*
 * Sets up a web page on the shared preview profile, with the bridge and the scripts in the
 * isolated world. The scripts stay in the page's collection and so run again for each document it
 * loads. Navigation requests are answered by the owner's policy, once one is set.
 */
#include "app/View/MPreviewPage.h"

#include "app/View/PreviewBridge.h"
#include "app/View/PreviewSchemeHandler.h"

#include <QColor>
#include <QFile>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// A file that can't be opened gives an empty text, the same as an empty file, and its script then
// does nothing.
QString resourceText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QWebEngineScript makeScript(const QString &name, const QString &source, QWebEngineScript::InjectionPoint point) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(point);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

// The header writes the world as a bare 1; this stops the build if that ever differs from Qt's
// value.
static_assert(MPreviewPage::world == QWebEngineScript::ApplicationWorld);

MPreviewPage::MPreviewPage(const QString &script, QObject *parent, const QString &early)
    : QWebEnginePage(&PreviewSchemeHandler::profile(), parent), m_bridge(new PreviewBridge(this)),
      m_channel(new QWebChannel(this)) {
    // Must come before the scripts are read: resources linked in from a static library may not be
    // registered by themselves.
    Q_INIT_RESOURCE(PreviewScripts);
    m_channel->registerObject(QStringLiteral("bridge"), m_bridge);
    setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);
    scripts().insert(makeScript(QStringLiteral("qwebchannel"), resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")),
                                QWebEngineScript::DocumentCreation));
    if (!early.isEmpty())
        scripts().insert(makeScript(QStringLiteral("quirnel-early"), resourceText(early), QWebEngineScript::DocumentCreation));
    scripts().insert(makeScript(QStringLiteral("quirnel-page"), resourceText(script), QWebEngineScript::DocumentReady));
    setBackgroundColor(QColor(Qt::transparent));
}

void MPreviewPage::setOpeningLine(std::optional<int> line) {
    const QString name = QStringLiteral("quirnel-opening");
    for (const QWebEngineScript &script : scripts().find(name))
        scripts().remove(script);
    if (line)
        scripts().insert(makeScript(name,
                                    QStringLiteral("window.quirnelOpensAt = %1;"
                                                   " if (window.quirnelOpening) window.quirnelOpening();")
                                        .arg(*line),
                                    QWebEngineScript::DocumentCreation));
}

// Until a policy is set, link clicks are refused and other navigations, such as the app's own
// loads, go through.
bool MPreviewPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) {
    return m_policy ? m_policy(url, type, isMainFrame) : type != NavigationTypeLinkClicked;
}
