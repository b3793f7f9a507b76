#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

// The one object a page's script talks to: each message name goes to the handler registered
// under it; messages without a handler are dropped. Lives in the page's isolated script world,
// out of reach of the page's own scripts.
class PreviewBridge : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QVariant &body)>;

    explicit PreviewBridge(QObject *parent = nullptr) : QObject(parent) {}

    void setHandler(const QString &name, Handler handler) { m_handlers.insert(name, std::move(handler)); }

    Q_INVOKABLE void post(const QString &name, const QVariant &body) {
        const auto handler = m_handlers.constFind(name);
        if (handler != m_handlers.constEnd() && *handler)
            (*handler)(body);
    }

private:
    QHash<QString, Handler> m_handlers;
};
