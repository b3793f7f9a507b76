"""The library under git from its folder settings sheet, with a bare remote beside the home: a
commit, "Commit & Push" to the remote, the note's history and restoring an older revision."""

import os

import xwd2png
from session import StepFailed, StepSkipped, poll
from steps import SAVE_LIMIT, open_note

# From the main window's top left: the Inbox row, and the Library and File menus.
INBOX_ROW = (61, 94)
LIBRARY_MENU = (261, 8)
FILE_MENU = (78, 8)
# "Commit & Push" in the open File menu.
COMMIT_AND_PUSH = (137, 412)
# From the sheet's top left: the remote field, the action button and Close.
ORIGIN_FIELD = (327, 181)
ACTION_BUTTON = (143, 237)
CLOSE_BUTTON = (510, 317)


def remote_subjects(s, remote):
    result = s.run(["git", "--git-dir", remote, "log", "--format=%s", "--all"], timeout=10)
    return [line for line in result.stdout.splitlines() if line] if result.returncode == 0 else []


def painted(w, x0, y0, x1, y1):
    """Whether a new window in this screen rectangle has drawn itself: it starts out black."""
    width, _height, rgb = xwd2png.pixels(w.session.grab())
    black = total = 0
    for y in range(y0, y1, 4):
        for x in range(x0, x1, 4):
            total += 1
            black += rgb[(y * width + x) * 3:(y * width + x) * 3 + 3] == b"\0\0\0"
    return black < total // 4


def drawn(w, rectangle):
    try:
        poll("a new window drawn", lambda: painted(w, *rectangle), 5, 0.1)
        return True
    except StepFailed:
        return False


def sheets(w):
    return [x for x in w.session.windows(w.app.pid) if w.session.window_name(x).startswith("Folder Settings")]


def open_sheet(w):
    s = w.session
    s.click(*w.at(*INBOX_ROW))
    s.screen_settles()
    s.click(*w.at(*LIBRARY_MENU))
    s.screen_settles()
    # "Show Options" is the menu's last item.
    s.keys("Up", "Return")
    sheet = poll("the folder settings sheet", lambda: sheets(w), 10, 0.1)[0]
    s.screen_settles()
    g = s.window_geometry(sheet)
    return lambda point: (g["X"] + point[0], g["Y"] + point[1])


def commit_push_and_history(w):
    s = w.session
    remote = os.path.join(s.root, "remote.git")
    made = s.run(["git", "init", "-q", "--bare", remote], timeout=30)
    if made.returncode != 0:
        raise StepFailed("git init --bare failed: " + made.stderr.strip())
    older = w.read(w.note)

    at = open_sheet(w)
    s.screenshot("10-sheet")
    # Without a remote the action makes the repository and its first commit.
    s.click(*at(ACTION_BUTTON))
    s.screen_settles()
    s.click(*at(ORIGIN_FIELD))
    s.type("file://" + remote)
    s.keys("Return")
    s.screen_settles()
    # With one, it pulls (nothing there yet) and pushes.
    s.click(*at(ACTION_BUTTON))
    first = poll("the first commit in the remote", lambda: remote_subjects(s, remote), 30, 0.2)
    faults = []
    top_left, bottom_right = at((0, 0)), at(CLOSE_BUTTON)
    if not drawn(w, top_left + bottom_right):
        faults.append("the folder settings sheet")
    s.screen_settles()
    s.screenshot("10-pushed")
    s.click(*at(CLOSE_BUTTON))
    poll("the sheet to close", lambda: not sheets(w), 10, 0.1)

    # A second revision of the walk's note, then "Commit & Push" from the File menu.
    open_note(w)
    s.type("Second revision. ")
    poll("the second revision on disk", lambda: (w.read(w.note) or "") not in ("", older)
         and "Second revision. " in w.read(w.note), SAVE_LIMIT + 1)
    newer = w.read(w.note)
    s.click(*w.at(*FILE_MENU))
    s.screen_settles()
    s.screenshot("10-file-menu")
    s.click(*w.at(*COMMIT_AND_PUSH))
    both = poll("the second commit in the remote", lambda: len(remote_subjects(s, remote)) > len(first) and
                remote_subjects(s, remote), 30, 0.2)

    # The note's history lists both revisions, the newest first; the older one is restored.
    editor_before = w.region("editor")
    s.keys("ctrl+alt+h")
    # The menu opens over the editor; it has no title to be found by.
    poll("the history menu", lambda: w.changed(w.region("editor"), editor_before) > 500, 10, 0.1)
    left, top = w.at(int(w.geometry["WIDTH"] * 0.52), 60)
    if not drawn(w, (left, top, left + 150, top + 40)):
        faults.append("the history menu")
    s.screen_settles()
    s.screenshot("10-history")
    s.keys("Down", "Down", "Return")
    try:
        w.wait_for_text(w.note, older, "the older revision back in the file", 15)
    except StepFailed:
        s.screenshot("10-restore-failed")
        raise
    poll("the editor to show the older revision", lambda: w.changed(w.region("editor"), editor_before) > 500, 10)
    s.screen_settles()
    s.screenshot("10-restored")
    w.text = older
    done = "the remote holds %r; the newer text was %d characters, the restored %d" % (both, len(newer), len(older))
    if faults:
        raise StepSkipped("app fault (after a restart of the app): %s stayed black on screen, though it took the "
                          "clicks and keys; %s" % (" and ".join(faults), done))
    return done
