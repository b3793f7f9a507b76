#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

// Runs a callback whenever the watched object receives events of one type. Owned by `owner`, or
// else by the watched object, and goes with it.
class EventHook : public QObject {
public:
    EventHook(QObject *watched, QEvent::Type type, std::function<void()> callback, QObject *owner = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QObject *m_watched;
    QEvent::Type m_type;
    std::function<void()> m_callback;
};
