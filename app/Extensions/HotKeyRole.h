#pragma once

#include "core/GlobalShortcut.h"

#include <optional>

// The four system-wide hot keys, in the order the settings list them.
enum class HotKeyRole { newNote, search, quickNote, activate };

inline constexpr HotKeyRole hotKeyRoles[] = {HotKeyRole::newNote, HotKeyRole::search, HotKeyRole::quickNote,
                                            HotKeyRole::activate};

// The combination stored for the role; nullopt when it has none.
std::optional<GlobalShortcut> storedShortcut(HotKeyRole role);
// Stores the combination, or 0 and 0 for none.
void storeShortcut(HotKeyRole role, const std::optional<GlobalShortcut> &shortcut);
