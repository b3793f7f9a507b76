#pragma once

#include <QObject>
#include <QPointer>

// A widget's pointer to the controller that hosts it, seen through the host's interface. It
// goes null when the controller goes, as a QPointer to the controller would.
template <class Host>
class HostPointer {
public:
    HostPointer() = default;
    // The controller is both a QObject and a `Host`.
    template <class Controller>
    HostPointer(Controller *controller) : m_guard(controller), m_host(controller) {}

    Host *get() const { return m_guard ? m_host : nullptr; }
    operator Host *() const { return get(); }
    Host *operator->() const { return get(); }
    // The controller as a QObject, the context of calls queued for it.
    QObject *object() const { return m_guard; }

private:
    QPointer<QObject> m_guard;
    Host *m_host = nullptr;
};
