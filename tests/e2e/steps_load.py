"""A big library: how quickly a typed key reaches the screen while the start-up's background stages
work through 5,000 notes, against the same delay once they are done; and search while typing."""

import os
import statistics
import time

import xwd2png
from session import StepFailed, poll
from steps import is_main_window

NOTES = 5000
SAMPLES = 5
# A typed word against the caret's blink: a blink changes a few dozen bytes of the field.
INK = 100
FINISHED = "4. git history cached"
PARAGRAPH = "Words to fill the note and its **preview** line, with a [link](https://example.com). " * 10 + "\n\n"


def generate(folder):
    os.makedirs(folder)
    for number in range(NOTES):
        with open(os.path.join(folder, "Load note %04d.md" % number), "w", encoding="utf-8") as note:
            # About 8 KB, with tags, emphasis and a task, as a kept note has; big enough that the
            # stages still run when the first keys arrive on a fast machine.
            note.write("# Load note %04d\n\nGenerated for the #load%d and #batch/%d test.\n\n%s\n- [ ] item %d\n"
                       % (number, number % 50, number % 7, PARAGRAPH * 8, number))


class Field:
    """The search field straight from the raw dump, so that a poll costs one grab and a slice."""

    def __init__(self, w):
        g = w.geometry
        self.session = w.session
        self.x0, self.x1 = g["X"] + int(g["WIDTH"] * 0.20), g["X"] + int(g["WIDTH"] * 0.36)
        self.y0, self.y1 = g["Y"] + 29, g["Y"] + 47

    def now(self):
        dump = self.session.grab()
        fields = xwd2png._HEADER.unpack_from(dump)
        base, step, line = fields[0] + fields[19] * 12, fields[11] // 8, fields[12]
        return b"".join(dump[base + y * line + self.x0 * step:base + y * line + self.x1 * step]
                        for y in range(self.y0, self.y1))


def key_delay(w, field, limit=10):
    """Seconds from a typed word to the search field showing it; the field is emptied after.
    The field, not the editor: the note shown in the editor may change while the stages run."""
    s = w.session
    before = field.now()
    started = time.monotonic()
    s.xdotool("type", "--clearmodifiers", "--delay", "0", "WWWW")
    shown = []

    def drawn():
        shown[:] = [field.now()]
        return w.changed(shown[0], before) > INK

    poll("the typed word on screen", drawn, limit, 0.01)
    took = time.monotonic() - started
    s.keys("ctrl+a", "BackSpace")
    poll("the word taken back", lambda: w.changed(field.now(), shown[0]) > INK, 10, 0.02)
    return took


NOTES_ROW = (61, 69)


def first_row_ink(w):
    """Dark pixels where the list's first row has its title."""
    g = w.geometry
    width, _height, rgb = xwd2png.pixels(w.session.grab())
    x0, x1 = g["X"] + int(g["WIDTH"] * 0.19), g["X"] + int(g["WIDTH"] * 0.45)
    return sum(1 for y in range(g["Y"] + 65, g["Y"] + 85, 2) for x in range(x0, x1, 2)
               if rgb[(y * width + x) * 3] < 110)


def search_field_takes_keys(w, field):
    w.click_search()
    try:
        return key_delay(w, field, limit=2)
    except StepFailed:
        w.session.keys("ctrl+z")
        return False


def log_since(w, offset):
    with open(w.session.log_path("app"), "rb") as log:
        log.seek(offset)
        return log.read().decode(errors="replace")


def launch_quickly(w):
    """As World.launch, without waiting for the screen to settle: the stages are to be caught running."""
    s = w.session
    w.app = s.spawn("app", [s.app])

    def shown():
        if w.app.poll() is not None:
            raise StepFailed("the app exited with %d at start" % w.app.returncode)
        return [x for x in s.windows(w.app.pid) if is_main_window(s.window_name(x))]

    poll("the main window", shown, 60, 0.05)
    w._shown = shown
    s.focus(w.window)
    w.geometry = s.window_geometry(w.window)


def big_library(w):
    s = w.session
    s.focus(w.window)
    w.quit_by_keys()
    started = time.monotonic()
    generate(os.path.join(s.storage, "Load"))
    generated = time.monotonic() - started
    offset = os.path.getsize(s.log_path("app"))
    launch_quickly(w)
    shown = time.monotonic()
    field = Field(w)
    busy = []
    # Until the field has the keys: the first click may come before the window takes clicks.
    first = poll("the search field to take keys", lambda: search_field_takes_keys(w, field), 30, 0)
    if FINISHED not in log_since(w, offset):
        busy.append(first)
    while FINISHED not in log_since(w, offset) and len(busy) < SAMPLES:
        busy.append(key_delay(w, field))
    s.screenshot("11-busy")
    still_busy = FINISHED not in log_since(w, offset)
    poll("the background stages to finish", lambda: FINISHED in log_since(w, offset), 120, 0.2)
    stages = time.monotonic() - shown
    s.screen_settles(30)
    idle = [key_delay(w, field) for _ in range(SAMPLES)]
    stage_lines = [line for line in log_since(w, offset).splitlines() if line[:2] in ("0.", "1.", "2.", "3.", "4.")]

    # Search while typing over all notes: each letter narrows the list at once, down to the one note.
    s.click(*w.at(*NOTES_ROW))
    s.screen_settles(10)
    w.click_search()
    s.keys("ctrl+a")
    before = w.region("list")
    s.type("Load note 4321", delay=60)
    typed = time.monotonic()
    poll("the list to follow the typed search", lambda: w.changed(w.region("list"), before) > 500, 5, 0.02)
    s.screen_settles(10)
    followed = time.monotonic() - typed
    s.screenshot("11-search")
    if first_row_ink(w) < 30:
        raise StepFailed("searching all notes for \"Load note 4321\" lists nothing")
    s.keys("Escape")

    figures = ("%d notes written in %.2f s; stages ran %.1f s after the window showed (%s); key to screen "
               "while busy %s, idle %s (medians %.3f / %.3f s); the search list settled %.2f s after the last key"
               % (NOTES, generated, stages, "; ".join(stage_lines), ["%.3f" % d for d in busy],
                  ["%.3f" % d for d in idle], statistics.median(busy) if busy else 0, statistics.median(idle),
                  followed))
    if not busy:
        # Stages over before the first key landed blocked nothing; slow ones should have been caught.
        if stages > 2:
            raise StepFailed("the stages were done before one key could be timed: " + figures)
        return "the stages were over before the first key landed; " + figures
    if statistics.median(busy) > 2 * statistics.median(idle):
        raise StepFailed("typing lags while the stages run: " + figures)
    if followed > 2:
        raise StepFailed("search while typing falls behind: " + figures)
    return ("" if still_busy else "the stages finished while keys were timed; ") + figures
