#pragma once

// Which part of the window a context item acts on: the reveal, rename, lock and decrypt items
// reach the sidebar's folders or the selected notes, as the focus decides.
namespace ContextItemDispatch {

// The kind of view holding the focus in the command's window.
enum class Focus { sidebar, noteList, editor, preview, other };
enum class Item { reveal, rename, toggleLock, decrypt };
enum class Target { none, sidebar, notes };

// `noteWindowKey`: the key window is a note window.
Target target(Item item, Focus focus, bool noteWindowKey);

}
