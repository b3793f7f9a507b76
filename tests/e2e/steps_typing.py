"""A whole note typed with real keys, as a person writes one: headings each followed by Return, a
heading split in two, a list, a task, a quote, a fenced block, a table row and tags. The file then
holds what was typed, byte for byte, and the editor draws the note as it draws it freshly opened."""

import os

import xwd2png
from session import StepFailed, poll
from steps import SAVE_LIMIT

# What is typed, in turns: text (a line feed is Return) or a list of keys. The list and quote go on
# by themselves after Return, and an empty item's Return ends them, as a person expects; the
# language list after the fence and the tag lists close or let Return through as the words end.
TURNS = [
    "# Weekend plans\nSome text for the #weekend trip, see #ideas too.\n## Packing list- tent",
    # The heading split in two: the caret back before "- tent", Return, and on at the line's end.
    ["Left"] * 6 + ["Return", "End"],
    "\nsleeping bag\n\n\n- [ ] buy gas\n\n\n> Pack light.\n\n\n```python\nprint(\"hi\")\n```\n\n| Item | Count |",
]
TYPED = ("# Weekend plans\nSome text for the #weekend trip, see #ideas too.\n## Packing list\n- tent\n- sleeping bag\n\n"
         "- [ ] buy gas\n\n> Pack light.\n\n```python\nprint(\"hi\")\n```\n\n| Item | Count |")


def place_on_screen(w):
    """Where the window's contents are on the screen. Under a window manager that frames it, xdotool
    reports its place inside the frame added to the frame's; xwininfo gives where it is drawn."""
    info = w.session.run(["xwininfo", "-id", str(w.window)], timeout=10).stdout
    absolute = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        if key in ("Absolute upper-left X", "Absolute upper-left Y"):
            absolute[key[-1]] = int(value)
    if len(absolute) == 2:
        w.geometry = dict(w.geometry, X=absolute["X"], Y=absolute["Y"])


def text_area(w):
    """Every pixel of the editor pane, row by row, from the raw screen dump."""
    g = w.geometry
    width, _height, rgb = xwd2png.pixels(w.session.grab())
    x0, x1 = g["X"] + int(g["WIDTH"] * 0.52), g["X"] + int(g["WIDTH"] * 0.98)
    return b"".join(rgb[(y * width + x0) * 3:(y * width + x1) * 3] for y in range(g["Y"] + 60, g["Y"] + g["HEIGHT"] - 60))


def caret_out(w):
    """The focus to the search field: the editor draws no caret and hides all Markdown syntax."""
    w.click_search()
    w.session.screen_settles()


def typed_note(w):
    s = w.session
    s.focus(w.window)
    place_on_screen(w)
    before = w.note_files()
    s.keys("ctrl+n")
    made = poll("a note made by Ctrl+N", lambda: w.new_files(before), 5)
    if len(made) != 1:
        raise StepFailed("expected one new note file, found %s" % made)
    note = made[0]
    start = poll("the new note on disk", lambda: w.read(note) is not None, 5) and w.read(note)
    s.screen_settles()
    for turn in TURNS:
        if isinstance(turn, str):
            s.type(turn)
        else:
            s.keys(*turn)
    expected = start + TYPED
    took = w.wait_for_text(note, expected, "the typed note on disk", SAVE_LIMIT + 1)

    caret_out(w)
    typed = text_area(w)
    typed_shot = s.screenshot("typing-typed")

    # The same note freshly opened: another note shown first, then this one found by its name.
    # A big library is searched in the background: Return waits for the list to follow.
    title = os.path.splitext(os.path.basename(note))[0]
    for search in ("Welcome", title):
        listed = w.region("list")
        s.keys("ctrl+a")
        s.type(search)
        poll("the list to follow the search for %r" % search, lambda: w.changed(w.region("list"), listed) > 500, 10)
        s.screen_settles(10)
    files = w.note_files()
    s.keys("Return")
    s.screen_settles()
    if w.new_files(files):
        raise StepFailed("Return in the search field made %s instead of opening the note" % w.new_files(files))
    caret_out(w)
    opened = text_area(w)
    opened_shot = s.screenshot("typing-reopened")
    s.keys("ctrl+a", "BackSpace")
    if w.read(note) != expected:
        raise StepFailed("opening the note again changed its file to %r" % w.read(note))
    differing = w.changed(typed, opened)
    if differing:
        raise StepFailed("the typed note is drawn otherwise than the same note freshly opened: %d bytes of the "
                         "editor pane differ (%s, %s)" % (differing, typed_shot, opened_shot))
    return "on disk after %.1f s as typed; drawn as when freshly opened" % took
