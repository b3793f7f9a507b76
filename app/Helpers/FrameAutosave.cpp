/*
 * Stores window geometry and splitter state in the shared defaults and puts them back, keyed by
 * name. Windows go through WindowFrame as JSON values, splitters as the bytes of
 * QSplitter::saveState(). The flag behind setSavingEnabled() stops both save() overloads but not
 * the restores.
 */
#include "app/Helpers/FrameAutosave.h"

#include "app/Helpers/WindowFrame.h"
#include "core/UserDefaultsManagement.h"
#include "platform/KeyValueStore.h"

#include <QSplitter>
#include <QWidget>

#include <atomic>

namespace {
std::atomic<bool> savingEnabled{true};
}

namespace FrameAutosave {

void setSavingEnabled(bool enabled) {
    savingEnabled = enabled;
}

QString windowKey(const QString &name) {
    return QStringLiteral("NSWindow Frame ") + name;
}

QString splitViewKey(const QString &name) {
    return QStringLiteral("NSSplitView Subview Frames ") + name;
}

bool restore(QWidget &window, const QString &name) {
    const std::optional<QJsonValue> saved = UserDefaultsManagement::shared().value(windowKey(name));
    // No saved value and one that fromJson() gives no frame for end alike: the window is not
    // placed and the result is false.
    const std::optional<QRect> frame = saved ? WindowFrame::fromJson(*saved, windowKey(name)) : std::nullopt;
    if (frame)
        WindowFrame::place(window, *frame);
    return frame.has_value();
}

void save(const QWidget &window, const QString &name) {
    if (!savingEnabled)
        return;
    UserDefaultsManagement::shared().setValue(windowKey(name), WindowFrame::toJson(WindowFrame::of(window)));
}

bool restore(QSplitter &splitView, const QString &name) {
    const auto saved = UserDefaultsManagement::shared().data(splitViewKey(name));
    // Without saved bytes the && stops before restoreState(), which itself returns false for bytes
    // it does not recognise.
    return saved && splitView.restoreState(*saved);
}

void save(const QSplitter &splitView, const QString &name) {
    if (!savingEnabled)
        return;
    UserDefaultsManagement::shared().setData(splitViewKey(name), splitView.saveState());
}

}
