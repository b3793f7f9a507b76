"""The steps of the walk, in order. Each returns a short note or raises StepFailed / StepSkipped;
a step skipped for a fault of the app says what was done and what happened.

Points on screen are given from the main window's top left, as it first opens on a 1440x900 screen
(the size the test's Xvfb has): the search field, the Welcome folder, the first row of the list and
the task box of the walk's note."""

import os
import subprocess
import time

import xwd2png
from session import StepFailed, StepSkipped, poll

TITLE = "Shopping list"
BODY = "Buy **eggs** for the #errand today.\n\n```python\nprint(\"milk\")\n```\n\n- [ ] milk"
SAVE_LIMIT = 2.0
RENAMED = "Groceries"
PASSWORD = "e2e-note-secret"
# From the main window's top left: the title above the editor, the task box of the walk's note and
# the preview button, before the lock at the bar's end.
TITLE_FIELD = (560, 35)
TASK_BOX = (540, 229)
PREVIEW_BUTTON = (1149, 35)
# The File menu's title and the items the walk uses, as the menu opens below it.
FILE_MENU = (77, 8)
FILE_MENU_ITEMS = {"Lock": (105, 435)}
WELCOME_NOTES = 6


def is_main_window(title):
    # "Quirnel", or "Quirnel › folder › note — Quirnel" once a note is shown.
    return title == "Quirnel" or title.startswith("Quirnel \u203a ")


class World:
    """What the steps share: the session, the running app and the note being worked on."""

    def __init__(self, session, source):
        self.session = session
        self.source = source
        self.app = None
        self._shown = None
        self.note = None
        self.text = None
        # What the note is listed and found by: its file name, or the typed title it was made from.
        self.title = TITLE
        self.geometry = None

    # --- the app -----------------------------------------------------------------------------

    def launch(self, log="app"):
        s = self.session
        self.app = s.spawn(log, [s.app])

        def shown():
            if self.app.poll() is not None:
                raise StepFailed("the app exited with %d at start; its log:\n%s" % (self.app.returncode, self.log_tail(log)))
            return [w for w in s.windows(self.app.pid) if is_main_window(s.window_name(w))]

        poll("the main window", shown, 60, 0.2)
        s.screen_settles(15)
        self._shown = shown
        s.focus(self.window)
        self.geometry = s.window_geometry(self.window)

    def quit_by_keys(self):
        self.session.keys("ctrl+q")
        try:
            poll("the app to exit after Ctrl+Q", lambda: self.app.poll() is not None, 20)
        finally:
            code = self.session.stop(self.app)
        self.app = None
        return code

    def log_tail(self, name="app", lines=40):
        try:
            with open(self.session.log_path(name), errors="replace") as log:
                return "".join(log.readlines()[-lines:])
        except OSError:
            return ""

    @property
    def window(self):
        return poll("the main window", self._shown, 10, 0.1)[-1]

    # --- where things are on screen ---------------------------------------------------------

    def at(self, x, y):
        """A point given from the main window's top left, on the screen."""
        g = self.geometry
        return g["X"] + x, g["Y"] + y

    def click_search(self):
        # The search field sits above the note list.
        self.session.click(*self.at(330, 37))

    def region(self, name):
        """The pixels of the editor pane or the note list, for comparisons."""
        g = self.geometry
        width, _height, rgb = xwd2png.pixels(self.session.grab())
        # Shares of the window's width, and rows from its top.
        left, right, top, bottom = {"list": (0.17, 0.5, 60, g["HEIGHT"] - 60),
                                    "editor": (0.52, 0.98, 60, g["HEIGHT"] - 60),
                                    "search": (0.20, 0.36, 31, 45)}[name]
        x0, x1 = g["X"] + int(g["WIDTH"] * left), g["X"] + int(g["WIDTH"] * right)
        rows = [rgb[(y * width + x0) * 3:(y * width + x1) * 3] for y in range(g["Y"] + top, g["Y"] + bottom, 2)]
        return b"".join(rows)

    @staticmethod
    def changed(a, b):
        """How many bytes two regions differ in: a blinking caret makes under a hundred, a word of text thousands."""
        if len(a) != len(b):
            return len(a) + len(b)
        diff = (int.from_bytes(a, "big") ^ int.from_bytes(b, "big")).to_bytes(len(a), "big")
        return len(diff) - diff.count(0)

    def coloured_pixels(self):
        """How many clearly coloured (not grey) pixels the editor pane shows: highlighted code, a ticked box."""
        g = self.geometry
        width, _height, rgb = xwd2png.pixels(self.session.grab())
        x0, x1 = g["X"] + int(g["WIDTH"] * 0.55), g["X"] + int(g["WIDTH"] * 0.97)
        count = 0
        for y in range(g["Y"] + 60, g["Y"] + g["HEIGHT"] - 60, 3):
            row = y * width * 3
            for x in range(x0, x1, 3):
                r, gr, b = rgb[row + x * 3:row + x * 3 + 3]
                if max(r, gr, b) - min(r, gr, b) > 60:
                    count += 1
        return count

    def editor_ink(self):
        """How many dark pixels the editor pane shows (0: the pane is blank)."""
        g = self.geometry
        width, height, rgb = xwd2png.pixels(self.session.grab())
        x0, x1 = g["X"] + int(g["WIDTH"] * 0.55), g["X"] + int(g["WIDTH"] * 0.97)
        y0, y1 = g["Y"] + 30, g["Y"] + g["HEIGHT"] - 60
        ink = 0
        for y in range(y0, y1, 3):
            row = y * width * 3
            for x in range(x0, x1, 3):
                if rgb[row + x * 3] < 110:
                    ink += 1
        return ink

    # --- the disk ----------------------------------------------------------------------------

    def note_files(self):
        found = {}
        for folder, dirs, files in os.walk(self.session.storage):
            dirs[:] = [d for d in dirs if not d.startswith(".")]
            for name in files:
                if name.endswith((".md", ".markdown", ".txt")):
                    found[os.path.join(folder, name)] = os.stat(os.path.join(folder, name)).st_mtime_ns
        return found

    def read(self, path):
        try:
            with open(path, encoding="utf-8", newline="") as note:
                return note.read()
        except OSError:
            return None

    def wait_for_text(self, path, expected, what, limit=SAVE_LIMIT):
        started = time.monotonic()
        try:
            poll(what, lambda: self.read(path) == expected, limit)
        except StepFailed:
            raise StepFailed("%s: after %.1f s the file holds %r, not %r" % (what, limit, self.read(path), expected))
        return time.monotonic() - started

    def new_files(self, before):
        return sorted(set(self.note_files()) - set(before))

    def outside_storage_untouched(self):
        """Nothing but the home's own folders was written by the app."""
        home = self.session.home
        allowed = {"Documents", ".config", ".local", ".cache", "run", ".pki", ".gnupg"}
        extra = [n for n in os.listdir(home) if n not in allowed]
        if extra:
            raise StepFailed("the app wrote outside its folders: %s" % extra)


# --- the steps -------------------------------------------------------------------------------

def first_start(w):
    s = w.session
    w.launch()
    storage = s.storage
    if not os.path.isdir(storage):
        raise StepFailed("no storage folder at %s" % storage)
    welcome = os.path.join(storage, "Welcome")
    shipped = sorted(os.listdir(os.path.join(w.source, "resources", "Welcome")))
    copied = sorted(os.listdir(welcome)) if os.path.isdir(welcome) else []
    if copied != shipped:
        raise StepFailed("the Welcome folder holds %s, not the shipped %s" % (copied, shipped))
    if not os.path.isdir(os.path.join(storage, "Trash")):
        raise StepFailed("no Trash folder in the storage")
    s.screenshot("01-first-start")
    w.outside_storage_untouched()
    # The first welcome note is selected; its text should be on screen.
    poll("the first welcome note shown styled in the editor pane", lambda: w.editor_ink() > 200, 10, 0.3)
    if len(s.windows(w.app.pid)) != 1:
        raise StepFailed("more than one window at first start: %s" % s.windows(w.app.pid))
    return "%d welcome notes copied and listed" % len(copied)


def new_note_and_typing(w):
    s = w.session
    s.focus(w.window)
    before = w.note_files()
    s.keys("ctrl+n")
    try:
        made = poll("a note made by Ctrl+N", lambda: w.new_files(before), 3)
        fault, typed = None, TITLE + "\n" + BODY
    except StepFailed:
        # A person then makes the note from the search field; the title comes from there.
        fault = "app fault: Ctrl+N in the main window makes no note (the File menu has no New Note item)"
        w.click_search()
        s.type(TITLE)
        s.keys("Return")
        made = poll("a note made from the search field", lambda: w.new_files(before), 5)
        typed = BODY
    if len(made) != 1:
        raise StepFailed("expected one new note file, found %s" % made)
    w.note = made[0]
    if not fault:
        w.title = os.path.splitext(os.path.basename(w.note))[0]
    # What the app wrote into the note when it made it.
    start = poll("the new note on disk", lambda: w.read(w.note) is not None, 5) and w.read(w.note)
    # Until the editor has taken the caret and drawn the new note.
    s.screen_settles()
    s.type(typed)
    typed_at = time.monotonic()
    expected = start + typed
    try:
        poll("the typed text on disk", lambda: w.read(w.note) == expected, SAVE_LIMIT + 1)
    except StepFailed:
        raise StepFailed("after %.1f s the file holds %r, not %r" % (SAVE_LIMIT + 1, w.read(w.note), expected))
    took = time.monotonic() - typed_at
    w.text = w.read(w.note)
    s.screen_settles()
    s.screenshot("02-typed")
    if took > SAVE_LIMIT:
        raise StepFailed("the typed text reached the disk after %.1f s" % took)
    if fault:
        raise StepSkipped(fault + "; the typed text was on disk after %.1f s" % took)
    return "on disk after %.1f s" % took



def inserted(before, after, char):
    """Whether `after` is `before` with one `char` put in somewhere."""
    return len(after) == len(before) + 1 and any(
        after[i] == char and after[:i] + after[i + 1:] == before for i in range(len(after)))


def check_caret_in_editor(w, what):
    """Types one character and takes it back: the editor had the caret and the note's text."""
    s = w.session
    s.type("%")
    poll(what + ": a typed character in the note on disk", lambda: inserted(w.text, w.read(w.note) or "", "%"),
         SAVE_LIMIT + 1)
    s.keys("BackSpace")
    w.wait_for_text(w.note, w.text, what + ": the character taken back", SAVE_LIMIT + 1)


def search(w):
    s = w.session
    list_before = w.region("list")
    search_before = w.region("search")
    w.click_search()
    s.type(w.title[:3])
    s.screen_settles()
    s.screenshot("03-search-narrowed")
    if w.changed(w.region("list"), list_before) < 500:
        raise StepFailed("typing %r in the search field left the list as it was" % w.title[:3])
    s.keys("Return")
    s.screen_settles()
    s.screenshot("03-search-opened")
    check_caret_in_editor(w, "after Return")
    w.click_search()
    s.type(w.title[:3])
    s.screen_settles()
    s.keys("Escape")
    s.screen_settles()
    s.screenshot("03-search-cleared")
    if w.changed(w.region("search"), search_before) > 200:
        raise StepFailed("Esc left text in the search field")
    return "narrowed, opened with the caret in the editor, cleared"


def task_box(w):
    s = w.session
    open_note(w)
    # The box of "- [ ] milk" as the editor lays the note out at this size.
    s.click(*w.at(*TASK_BOX))
    ticked = w.text.replace("- [ ] milk", "- [x] milk")
    try:
        w.wait_for_text(w.note, ticked, "the ticked task on disk")
    except StepFailed:
        s.screenshot("04-task-clicked")
        raise
    w.text = ticked
    s.screen_settles()
    s.screenshot("04-task-ticked")
    # The caret goes to the end of the note, and must be there again after the preview.
    s.keys("ctrl+End")
    editor = w.region("editor")
    toggle_preview(w)
    poll("the preview page", lambda: w.changed(w.region("editor"), editor) > 2000 and w.coloured_pixels() > 5, 15, 0.3)
    s.screen_settles()
    s.screenshot("04-preview")
    toggle_preview(w)
    poll("the editor back from the preview", lambda: w.changed(w.region("editor"), editor) < 300, 10, 0.3)
    s.screenshot("04-editor-again")
    s.type("%")
    poll("a character typed after the preview at the caret's old place", lambda: w.read(w.note) == w.text + "%",
         SAVE_LIMIT + 1)
    s.keys("BackSpace")
    w.wait_for_text(w.note, w.text, "the character taken back", SAVE_LIMIT + 1)
    return "ticked on disk; preview shown and left with the caret where it was"


def toggle_preview(w):
    # The title bar's preview button shows while the pointer is over the bar.
    s = w.session
    s.xdotool("mousemove", *map(str, w.at(PREVIEW_BUTTON[0] - 60, PREVIEW_BUTTON[1])))
    s.screen_settles()
    s.click(*w.at(*PREVIEW_BUTTON))


def bad_address(w):
    s = w.session
    for address in ("quirnel://find?id=%s&colour=red&x=%%00" % w.title.replace(" ", "%20"), "quirnel://nowhere?a=1"):
        second = s.spawn("app-again", [s.app, address])
        try:
            code = second.wait(30)
        except subprocess.TimeoutExpired:
            raise StepFailed("a second launch with %s did not exit within 30 s" % address)
        finally:
            s.stop(second)
        if code != 0:
            raise StepFailed("a second launch with %s exited with %d" % (address, code))
    s.screen_settles()
    s.screenshot("12-bad-address")
    if w.app.poll() is not None:
        raise StepFailed("the app exited after an address with unknown parameters")
    w.outside_storage_untouched()
    return "both addresses handed over; the app runs on and wrote nothing outside its folders"


def rename_from_title(w):
    s = w.session
    open_note(w)
    before = w.note
    list_before = w.region("list")
    # A double click on the title above the editor makes it an editable file name.
    s.click(*w.at(*TITLE_FIELD))
    s.xdotool("click", "--repeat", "2", "--delay", "80", "1")
    s.screen_settles()
    s.screenshot("05-title-editing")
    s.keys("ctrl+a")
    s.type(RENAMED)
    s.keys("Return")
    renamed = os.path.join(os.path.dirname(before), RENAMED + os.path.splitext(before)[1])
    poll("the file renamed on disk", lambda: os.path.exists(renamed) and not os.path.exists(before), 5)
    if w.read(renamed) != w.text:
        raise StepFailed("the renamed file holds %r, not %r" % (w.read(renamed), w.text))
    left = [p for p in w.note_files() if os.path.basename(p).startswith(os.path.basename(os.path.splitext(before)[0]))]
    if left:
        raise StepFailed("files left under the old name: %s" % left)
    poll("the list to show the new name", lambda: w.changed(w.region("list"), list_before) > 300, 5)
    s.screen_settles()
    s.screenshot("05-renamed")
    w.note, w.title = renamed, RENAMED
    return "renamed to %s" % os.path.basename(renamed)


def open_note(w):
    """Opens the walk's note the way a person does: its folder, its title in the search field, Return."""
    # "Notes" leaves the Welcome folder out, and Return on a title found nowhere makes a new note.
    w.session.click(*w.at(72, 209))
    w.session.screen_settles()
    w.click_search()
    # Over whatever the field held before.
    w.session.keys("ctrl+a")
    w.session.type(w.title)
    # As a person looks at the list before Return: the search result comes from another thread.
    w.session.screen_settles()
    w.session.keys("Return")
    w.session.screen_settles()


def outside_change(w):
    s = w.session
    open_note(w)
    editor_before = w.region("editor")
    list_before = w.region("list")
    folder = os.path.dirname(w.note)
    outside = os.path.join(folder, "Written outside.md")
    with open(outside, "w", encoding="utf-8") as note:
        note.write("# Written outside\n\nby another program\n")
    changed = w.text + "\n\nChanged outside."
    # Written beside the library and moved in whole, as editors do.
    temporary = os.path.join(s.root, "outside-edit.tmp")
    with open(temporary, "w", encoding="utf-8", newline="") as note:
        note.write(changed)
    os.replace(temporary, w.note)
    started = time.monotonic()
    poll("the editor to show the outside change", lambda: w.changed(w.region("editor"), editor_before) > 500,
         SAVE_LIMIT)
    poll("the list to gain the outside note", lambda: w.changed(w.region("list"), list_before) > 500, SAVE_LIMIT)
    took = time.monotonic() - started
    s.screen_settles()
    s.screenshot("07-outside-change")
    w.text = changed
    check_caret_in_editor(w, "after the outside change")
    return "shown after %.1f s" % took


def share_and_second_launch(w):
    s = w.session
    before = w.note_files()
    result = s.run([s.share, "clip text"], timeout=30)
    if result.returncode != 0:
        raise StepFailed("quirnel-share exited with %d: %s" % (result.returncode, result.stderr.strip()))

    def shared():
        return [p for p in w.new_files(before) if "clip text" in (w.read(p) or "")]

    made = poll("the shared text as a note", shared, 10, 0.1)
    s.screen_settles()
    s.screenshot("08-shared")
    inbox = os.path.relpath(made[0], s.storage)
    # Away from the note (the first welcome note, once the search is emptied), then back through its address.
    w.click_search()
    s.keys("ctrl+a", "BackSpace")
    s.screen_settles()
    s.click(*w.at(330, 80))
    s.screen_settles()
    s.screenshot("08-away")
    away = w.region("editor")
    second = s.spawn("app-again", [s.app, "quirnel://find?id=" + w.title.replace(" ", "%20")])
    try:
        code = second.wait(30)
    except subprocess.TimeoutExpired:
        s.stop(second)
        raise StepFailed("the second launch did not exit within 30 s")
    s.stop(second)
    if code != 0:
        raise StepFailed("the second launch exited with %d: %s" % (code, w.log_tail("app-again", 10)))
    poll("the running window to show the note", lambda: w.changed(w.region("editor"), away) > 500, 15)
    s.screen_settles()
    s.screenshot("08-found")
    if len([x for x in s.windows(w.app.pid) if is_main_window(s.window_name(x))]) != 1:
        raise StepFailed("the second launch opened another main window")
    return "shared note at %s; the second launch exited 0" % inbox


def quit_and_restart(w):
    s = w.session
    geometry = w.geometry
    s.type("%")
    code = w.quit_by_keys()
    saved = w.read(w.note) or ""
    if not inserted(w.text, saved, "%"):
        raise StepFailed("after Ctrl+Q the file holds %r, not the last text" % saved)
    if code != 0:
        raise StepFailed("the app exited with %d after Ctrl+Q" % code)
    w.text = saved
    caches = os.path.join(s.env["XDG_CACHE_HOME"], "Quirnel")
    cached = sorted(os.listdir(caches)) if os.path.isdir(caches) else []
    w.launch()
    s.screenshot("09-restarted")
    again = w.geometry
    if (again["WIDTH"], again["HEIGHT"]) != (geometry["WIDTH"], geometry["HEIGHT"]):
        raise StepFailed("the window came back %dx%d, not %dx%d"
                         % (again["WIDTH"], again["HEIGHT"], geometry["WIDTH"], geometry["HEIGHT"]))
    if not cached:
        raise StepFailed("no caches were written at quit in %s" % caches)
    check_caret_in_editor(w, "after the restart")
    return "the last text was saved; same size; caches: %s" % ", ".join(cached)


def file_menu(w, item):
    """Opens the File menu and clicks one of its items; returns the windows there were, the menu's too."""
    s = w.session
    windows = set(s.windows(w.app.pid))
    s.click(*w.at(*FILE_MENU))
    menu = poll("the File menu", lambda: set(s.windows(w.app.pid)) - windows, 5)
    s.screen_settles()
    s.click(*w.at(*FILE_MENU_ITEMS[item]))
    return windows | menu


def files_holding(w, words):
    """Every file under the storage folder whose bytes hold `words`."""
    found = []
    for folder, _dirs, files in os.walk(w.session.storage):
        for name in files:
            path = os.path.join(folder, name)
            try:
                with open(path, "rb") as data:
                    if words.encode() in data.read():
                        found.append(path)
            except OSError:
                pass
    return found


def password_prompt(w, before, *fields):
    """Types into the prompt that opened since the windows `before` were listed."""
    s = w.session
    poll("the password prompt", lambda: set(s.windows(w.app.pid)) - before, 5)
    s.screen_settles()
    for number, text in enumerate(fields):
        if number:
            s.keys("Tab")
        s.type(text)


def editor_text(w):
    s = w.session
    s.keys("ctrl+a", "ctrl+c")
    result = s.run(["xclip", "-o", "-selection", "clipboard"], timeout=10)
    s.keys("ctrl+End")
    return result.stdout if result.returncode == 0 else None


def encrypt_and_unlock(w):
    s = w.session
    open_note(w)
    plain = w.note
    secret = "Buy **eggs**"
    list_before = w.region("list")
    password_prompt(w, file_menu(w, "Lock"), PASSWORD, PASSWORD)
    s.screenshot("06-new-password")
    s.keys("Return")
    pack = os.path.splitext(plain)[0] + ".etp"
    poll("the note as a pack on disk", lambda: os.path.exists(pack) and not os.path.exists(plain), 10)
    poll("the text gone from the disk", lambda: not files_holding(w, secret), 5)
    poll("the list to show the lock", lambda: w.changed(w.region("list"), list_before) > 100, 5)
    s.screen_settles()
    s.screenshot("06-locked")
    locked = w.region("editor")

    # The prompt gave the main window back without making it active again.
    s.focus(w.window)
    s.click(*w.at(330, 80))
    s.screen_settles()
    password_prompt(w, file_menu(w, "Lock"), PASSWORD)  # "Unlock" now
    s.keys("Return")
    poll("the text back in the editor", lambda: w.changed(w.region("editor"), locked) > 2000, 10, 0.2)
    s.screen_settles()
    s.screenshot("06-unlocked")
    shown = editor_text(w)
    if shown is not None and shown.strip() != w.text.strip():
        raise StepFailed("after unlocking the editor holds %r, not %r" % (shown, w.text))
    if files_holding(w, secret):
        raise StepFailed("the unlocked text was written to the disk: %s" % files_holding(w, secret))
    return "locked into %s and unlocked with the text unchanged" % os.path.basename(pack)


# Steps kept in files of their own; they use the helpers above.
import steps_bad_input  # noqa: E402
import steps_git  # noqa: E402
import steps_load  # noqa: E402
import steps_saving  # noqa: E402
import steps_typing  # noqa: E402
import steps_windows  # noqa: E402

ALL = [
    ("1", "first start with the welcome notes", first_start),
    ("2", "new note and typing", new_note_and_typing),
    ("3", "search, Return and Esc", search),
    ("4", "task box and preview", task_box),
    ("5", "rename from the title", rename_from_title),
    ("7", "an outside change", outside_change),
    ("8", "quirnel-share and a second launch with an address", share_and_second_launch),
    ("bad", "an address with unknown parameters", bad_address),
    ("9", "quit while a save waits, and restart", quit_and_restart),
    ("10", "git", steps_git.commit_push_and_history),
    ("6", "encrypt and unlock", encrypt_and_unlock),
    ("paste", "a 5 MB paste", steps_bad_input.huge_paste),
    ("drop", "files with hostile names dropped on a folder", steps_bad_input.hostile_drop),
    ("11", "responsiveness with a big library", steps_load.big_library),
    ("typing", "a whole note typed with real keys", steps_typing.typed_note),
    ("save", "quit with a note that cannot be saved", steps_saving.unsaved_quit),
    ("win", "windows back where they were, on a 1440x900 screen", steps_windows.windows_across_quits),
    ("small", "the first frame and the settings window on a 1024x768 screen", steps_windows.small_screen),
]
