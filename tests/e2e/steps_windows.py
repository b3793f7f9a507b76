"""Windows as a desktop frames them: the first frame on a 1440x900 and on a 1024x768 screen, the main
window and two note windows (one in preview) back where they were after Ctrl+Q and a new start, five
times over without creeping, the key window in front, and the settings window on screen on every
pane. Each screen is a private X server of its own with its own openbox and a fresh home, so the
walk's app and library stay as they are."""

import json
import os
import subprocess
import time

from session import Session, StepFailed, poll
from steps import World

# Points from a window's top left: the second row of the list, and a note window's preview
# button from its right edge.
SECOND_ROW = (450, 140)
# The welcome notes opened in windows of their own.
FIRST_NOTE, FIRST_FILE = "1. Introduction", "1.%20Introduction.textbundle"
SECOND_NOTE, SECOND_FILE = "2. Writing with Markdown", "2.%20Writing%20with%20Markdown.textbundle"
PREVIEW_FROM_RIGHT = (51, 16)
ROUNDS = 5
SLACK = 2
PANES = ["General", "User Interface", "Editor", "Security", "Git", "Web", "Advanced"]


class Screen:
    """A private X server of one size with a window manager, a bus and a fresh home for the app."""

    def __init__(self, outer, width, height):
        self.width, self.height = width, height
        name = "%dx%d" % (width, height)
        self.session = Session(outer.app, outer.share, os.path.join(outer.shots, name), keep=outer.keep)
        s = self.session
        server = s.spawn("xvfb-" + name, ["Xvfb", "-displayfd", "1", "-screen", "0", "%dx%dx24" % (width, height),
                                          "-nolisten", "tcp"], stdout=subprocess.PIPE)
        number = poll("a private X server", lambda: server.stdout.readline(), 15).decode().strip()
        server.stdout.close()
        s.env["DISPLAY"] = ":" + number
        s.env.pop("XAUTHORITY", None)
        s.start_window_manager()
        s.start_bus()

    def close(self):
        self.session.close()


def frame_margins(s, window):
    """What the window manager draws around the window: left, right, top, bottom."""
    result = s.run(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"], timeout=10)
    if "=" not in result.stdout:
        raise StepFailed("window %s has no frame extents: %s" % (window, result.stdout.strip()))
    return [int(v) for v in result.stdout.split("=", 1)[1].split(",")]


def whole_frame(s, window):
    """The window with its title bar and borders: x, y, width, height."""
    g = s.window_geometry(window)
    left, right, top, bottom = frame_margins(s, window)
    return g["X"] - left, g["Y"] - top, g["WIDTH"] + left + right, g["HEIGHT"] + top + bottom


def check_inside(screen, s, window, what):
    x, y, width, height = whole_frame(s, window)
    if x < 0 or y < 0 or x + width > screen.width or y + height > screen.height:
        raise StepFailed("%s: the frame %s lies outside the %dx%d screen"
                         % (what, (x, y, width, height), screen.width, screen.height))
    return x, y, width, height


def client(s, window):
    g = s.window_geometry(window)
    return g["X"], g["Y"], g["WIDTH"], g["HEIGHT"]


def app_windows(w):
    """The app's windows by title, the main window apart: the largest."""
    s = w.session
    found = [(x, s.window_name(x), client(s, x)) for x in s.windows(w.app.pid)]
    found = [f for f in found if f[1].startswith("Quirnel")]
    if not found:
        raise StepFailed("no window of the app")
    main = max(found, key=lambda f: f[2][2] * f[2][3])
    return main, [f for f in found if f is not main]


def drag(s, start, end, steps=8):
    """A press, a few moves and a release, as a hand drags."""
    s.xdotool("mousemove", str(start[0]), str(start[1]))
    s.xdotool("mousedown", "1")
    for step in range(1, steps + 1):
        s.xdotool("mousemove", str(start[0] + (end[0] - start[0]) * step // steps),
                  str(start[1] + (end[1] - start[1]) * step // steps))
        time.sleep(0.03)
    s.xdotool("mouseup", "1")


def title_bar(s, window):
    x, y, width, _height = client(s, window)
    return x + width // 3, y - frame_margins(s, window)[2] // 2


def resize_and_move(s, window, grow, by):
    """Drags the window by its bottom right corner, then by its title bar."""
    x, y, width, height = client(s, window)
    _left, right, _top, bottom = frame_margins(s, window)
    corner = (x + width + right // 2, y + height + bottom // 2)
    drag(s, corner, (corner[0] + grow[0], corner[1] + grow[1]))
    poll("the window resized", lambda: client(s, window)[2:] != (width, height), 5, 0.1)
    bar = title_bar(s, window)
    drag(s, bar, (bar[0] + by[0], bar[1] + by[1]))
    poll("the window moved", lambda: client(s, window)[:2] != (x, y), 5, 0.1)
    s.screen_settles()


def launch(w):
    """Starts the app and waits for its windows; the focus stays where the app puts it."""
    s = w.session
    w.app = s.spawn("app", [s.app])

    def shown():
        if w.app.poll() is not None:
            raise StepFailed("the app exited with %d at start; its log:\n%s" % (w.app.returncode, w.log_tail()))
        return [x for x in s.windows(w.app.pid) if s.window_name(x).startswith("Quirnel")]

    poll("the main window", shown, 60, 0.2)
    s.screen_settles(15)


def failed(w, what, error):
    """The step's failure with a look at the private screen and the app's last lines."""
    try:
        w.session.screenshot("failed")
    except StepFailed:
        pass
    return StepFailed("%s: %s\n--- the app's log there, last lines:\n%s" % (what, error, w.log_tail()))


def root_property(s, name):
    result = s.run(["xprop", "-root", name], timeout=10)
    return result.stdout.split("#", 1)[1].replace(" ", "").strip().split(",") if "#" in result.stdout else []


def same_place(a, b):
    return all(abs(p - q) <= SLACK for p, q in zip(a, b))


def saved_windows(s):
    with open(os.path.join(s.env["XDG_DATA_HOME"], "Quirnel", "editors.settings"), encoding="utf-8") as state:
        return json.load(state)


def first_start(screen, w, shot):
    launch(w)
    main, others = app_windows(w)
    if others:
        raise StepFailed("more than the main window at the first start: %s" % [o[1] for o in others])
    framed = check_inside(screen, w.session, main[0], "the main window at the first start")
    w.session.screenshot(shot)
    return main[0], framed


def settings_on_every_pane(screen, w, main):
    """Opens the settings window and every pane; each time the whole frame lies on the screen."""
    s = w.session
    before = set(s.windows(w.app.pid))
    s.focus(main)
    s.keys("ctrl+comma")
    window = poll("the settings window", lambda: list(set(s.windows(w.app.pid)) - before), 10, 0.1)[0]
    s.screen_settles()
    check_inside(screen, s, window, "the settings window as it opens")
    sx, sy, swidth, sheight = client(s, window)
    mx, my, mwidth, mheight = client(s, main)
    if abs((sx + swidth // 2) - (mx + mwidth // 2)) > SLACK + 1:
        raise StepFailed("the settings window at %s is not centred over the main window at %s"
                         % ((sx, sy, swidth, sheight), (mx, my, mwidth, mheight)))
    # The tabs are found as a hand finds them, clicking along the toolbar from the left: each pane
    # shows as a new title ("Security — Quirnel"; the first three say "Settings") or a new height.
    seen = []
    offset = 8
    while len(seen) < len(PANES) and offset < client(s, window)[2]:
        x, y, _width, _height = client(s, window)
        s.click(x + offset, y + 14)
        s.screen_settles()
        shown = (s.window_name(window).split(" \u2014 ")[0], client(s, window)[3])
        if shown not in seen:
            pane = PANES[len(seen)]
            seen.append(shown)
            if shown[0] not in (pane, "Settings"):
                raise StepFailed("the tab after %s shows %r" % (seen[:-1], shown))
            check_inside(screen, s, window, "the settings window on the %s pane" % pane)
            s.screenshot("settings-%d-%s" % (len(seen), pane.lower().replace(" ", "-")))
        offset += 16
    if len(seen) < len(PANES):
        raise StepFailed("only %s found along the settings toolbar" % seen)
    # The close button at the title bar's right end.
    x, y, width, _height = whole_frame(s, window)
    s.click(x + width - 11, y + 10)
    poll("the settings window closed", lambda: window not in s.windows(w.app.pid), 10, 0.1)
    return "%d panes inside the screen, %d to %d px high" % (len(seen), min(h for _t, h in seen), max(h for _t, h in seen))


def on_screen(walk, width, height, steps):
    """Runs `steps(screen, world)` on a private screen of that size, and clears it away after."""
    screen = Screen(walk.session, width, height)
    w = World(screen.session, walk.source)
    try:
        return steps(screen, w)
    except StepFailed as error:
        raise failed(w, "on %dx%d" % (width, height), error)
    finally:
        if w.app is not None and w.app.poll() is None:
            w.session.stop(w.app)
        screen.close()


def windows_across_quits(walk):
    """On 1440x900: the first frame and the settings window; then the main window moved and resized,
    two note windows (the first in preview and key), Ctrl+Q and a new start, five times."""
    return on_screen(walk, 1440, 900, quits_and_starts)


def small_screen(walk):
    """On 1024x768: the first frame and the settings window on every pane."""
    return on_screen(walk, 1024, 768, first_frame_and_settings)


def first_frame_and_settings(screen, w):
    main, framed = first_start(screen, w, "01-first-start")
    notes = settings_on_every_pane(screen, w, main)
    w.quit_by_keys()
    return "first frame %s inside; settings: %s" % (framed, notes)


def note_window(w, name):
    """The note window showing `name`: found by its title, as its window may be made anew (a page
    in it draws through OpenGL)."""
    return poll("the note window of %s" % name,
                lambda: [x for x, title, _place in app_windows(w)[1] if name in title], 10, 0.1)[0]


def activate(s, window):
    """Brings the window to the front with the keyboard focus, as a click on its task bar entry does."""
    s.xdotool("windowactivate", "--sync", str(window))
    poll("the window in front", lambda: root_property(s, "_NET_ACTIVE_WINDOW")[:1] == [hex(int(window))], 5, 0.1)


def quits_and_starts(screen, w):
    s = w.session
    main, framed = first_start(screen, w, "01-first-start")
    notes = settings_on_every_pane(screen, w, main)

    resize_and_move(s, main, (-180, -120), (-60, 10))
    # The first welcome note in a window of its own, shown as a page.
    activate(s, main)
    s.keys("ctrl+shift+o")
    first = note_window(w, FIRST_NOTE)
    s.screen_settles()
    x, y, width, _height = client(s, first)
    s.click(x + width - PREVIEW_FROM_RIGHT[0], y + PREVIEW_FROM_RIGHT[1])
    s.screen_settles()
    # The second one from the list.
    activate(s, main)
    s.click(*(a + b for a, b in zip(client(s, main)[:2], SECOND_ROW)))
    poll("the second note in the main window", lambda: SECOND_NOTE in s.window_name(main), 5, 0.1)
    s.keys("ctrl+shift+o")
    second = note_window(w, SECOND_NOTE)
    s.screen_settles()
    resize_and_move(s, second, (-160, -100), (300, 120))
    # The window in preview is the key one at the quit.
    activate(s, note_window(w, FIRST_NOTE))
    s.screen_settles()
    s.screenshot("02-before-quit")

    main_window, opened = app_windows(w)
    expected = dict({title: place for _x, title, place in opened}, main=main_window[2])
    if len(expected) != 3:
        raise StepFailed("not two note windows of two notes: %s" % [o[1] for o in opened])

    for round_number in range(1, ROUNDS + 1):
        code = w.quit_by_keys()
        if code != 0:
            raise StepFailed("round %d: the app exited with %d after Ctrl+Q" % (round_number, code))
        saved = [(os.path.basename(e["url"]), e["preview"], e["key"]) for e in saved_windows(s) if not e["main"]]
        if sorted(saved) != sorted([(SECOND_FILE, False, False), (FIRST_FILE, True, True)]):
            raise StepFailed("round %d: the note windows in editors.settings: %s" % (round_number, saved))
        launch(w)
        poll("both note windows back", lambda: len(app_windows(w)[1]) == 2, 15, 0.2)
        s.screen_settles()
        main_window, opened = app_windows(w)
        now = dict({title: place for _x, title, place in opened}, main=main_window[2])
        if set(now) != set(expected):
            raise StepFailed("round %d: windows %s, not %s" % (round_number, sorted(now), sorted(expected)))
        moved = {title: (expected[title], now[title]) for title in now if not same_place(now[title], expected[title])}
        if moved:
            raise StepFailed("round %d: windows not where they were (then, now): %s" % (round_number, moved))
        for window, title, _place in [main_window] + opened:
            check_inside(screen, s, window, "round %d: %s" % (round_number, title))
        key = [hex(int(note_window(w, FIRST_NOTE)))]
        top = root_property(s, "_NET_CLIENT_LIST_STACKING")[-1:]
        active = root_property(s, "_NET_ACTIVE_WINDOW")[:1]
        if top != key or active != key:
            raise StepFailed("round %d: the key window is not in front (top %s, active %s, key %s)"
                             % (round_number, top, active, key))
        if round_number in (1, ROUNDS):
            s.screenshot("03-round-%d" % round_number)
    w.quit_by_keys()
    return ("first frame %s inside; settings: %s; the main and two note windows back within %d px, the key one "
            "in front, %d rounds" % (framed, notes, SLACK, ROUNDS))
