#pragma once

#include "app/Preferences/ShortcutValidator.h"
#include "core/GlobalShortcut.h"

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

// The control that records a hot key: a click on its button starts recording, the next accepted
// key becomes the value, Delete clears it, Esc or any loss of focus ends recording unchanged.
class ShortcutRecorderView : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutRecorderView(QWidget *parent = nullptr);

    std::optional<GlobalShortcut> shortcutValue() const { return m_shortcutValue; }
    // Refreshes the button's title.
    void setShortcutValue(const std::optional<GlobalShortcut> &value);

    ShortcutValidator shortcutValidator;
    // After an accepted key, Delete or Forward Delete while recording, even when the value stayed.
    std::function<void(ShortcutRecorderView *)> shortcutValueChange;

    QPushButton *button() const { return m_button; }
    bool isRecording() const { return m_isRecording; }

    void beginRecording();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void updateTitle();
    // Ends recording the way losing the focus does.
    void resignFirstResponder();

    std::optional<GlobalShortcut> m_shortcutValue;
    QPushButton *m_button;
    bool m_isRecording = false;
};
