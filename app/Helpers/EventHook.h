#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

// Runs a callback whenever the watched object receives events of one type. Owned by the watched
// object, so it goes with it.
class EventHook : public QObject {
public:
    EventHook(QObject *watched, QEvent::Type type, std::function<void()> callback);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QEvent::Type m_type;
    std::function<void()> m_callback;
};
