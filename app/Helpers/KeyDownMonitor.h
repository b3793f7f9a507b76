#pragma once

#include <QObject>

#include <functional>
#include <optional>

struct KeyStroke;

// Hands every key press of the application to one handler before the focused widget sees it.
// The handler answers true to pass the key on, false to consume it. A key is decided once, on
// its shortcut override where there is one, so a consumed key fires no menu shortcut either.
class KeyDownMonitor : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool(const KeyStroke &)>;

    explicit KeyDownMonitor(Handler handler, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Decision {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        bool passOn = true;
    };

    Handler m_handler;
    // Decided on the shortcut override and not yet applied to its key press.
    std::optional<Decision> m_pending;
};
