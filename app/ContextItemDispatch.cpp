#include "app/ContextItemDispatch.h"

namespace ContextItemDispatch {

Target target(Item item, Focus focus, bool noteWindowKey) {
    const bool sidebar = focus == Focus::sidebar;
    const bool list = focus == Focus::noteList;
    const bool editor = focus == Focus::editor;
    switch (item) {
    case Item::reveal:
    case Item::toggleLock:
        if (sidebar)
            return Target::sidebar;
        return list || editor || noteWindowKey ? Target::notes : Target::none;
    case Item::rename:
        // A note window has no folder of its own: its rename goes to the main sidebar's folder.
        if (sidebar || noteWindowKey)
            return Target::sidebar;
        return list || editor || focus == Focus::preview ? Target::notes : Target::none;
    case Item::decrypt:
        if (sidebar)
            return Target::sidebar;
        return list || noteWindowKey ? Target::notes : Target::none;
    }
    return Target::none;
}

}
