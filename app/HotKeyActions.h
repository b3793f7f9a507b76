#pragma once

#include <functional>

enum class HotKeyRole;

// What the role's system-wide hot key does; the settings window registers it anew. Each action
// reaches the main window's controller when the key is pressed, so a hot key outlives the
// controller that registered it.
std::function<void()> hotKeyAction(HotKeyRole role);
