"""Input a person should not be able to hurt the app with: a huge paste, and files with hostile
names dropped on a folder from another program."""

import os
import time
import urllib.parse

from session import StepFailed, StepSkipped, poll
from steps import SAVE_LIMIT

PASTE_BYTES = 5 * 1024 * 1024
PASTE_LIMIT = 60


def big_text():
    line = "Line %06d of a long paste, with words enough to wrap a little in the editor pane.\n"
    lines, size = [], 0
    while size < PASTE_BYTES:
        lines.append(line % len(lines))
        size += len(lines[-1])
    return "".join(lines)


def offer_clipboard(s, path):
    """Another program owns the clipboard with the file's text until it is stopped."""
    owner = s.spawn("xclip", ["xclip", "-quiet", "-selection", "clipboard", "-i", path])

    def offered():
        if owner.poll() is not None:
            raise StepFailed("xclip exited with %d" % owner.returncode)
        return "UTF8_STRING" in s.run(["xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"], timeout=10).stdout

    poll("the text on the clipboard", offered, 10, 0.1)
    return owner


def huge_paste(w):
    s = w.session
    text = big_text()
    path = os.path.join(s.root, "paste.txt")
    with open(path, "w", encoding="utf-8") as source:
        source.write(text)
    owner = offer_clipboard(s, path)
    try:
        s.focus(w.window)
        before = w.note_files()
        s.keys("ctrl+n")
        made = poll("a note made by Ctrl+N", lambda: w.new_files(before), 5)
        note = made[0]
        start = poll("the new note on disk", lambda: w.read(note) is not None, 5) and w.read(note)
        s.screen_settles()
        pasted_at = time.monotonic()
        s.keys("ctrl+v")
        # Plain text is pasted without the white space around it.
        text = text.strip()
        try:
            poll("the pasted text on disk", lambda: w.read(note) == start + text, PASTE_LIMIT, 0.2)
        except StepFailed:
            held = w.read(note) or ""
            first = next((i for i, (a, b) in enumerate(zip(held, start + text)) if a != b), min(len(held), len(start + text)))
            raise StepFailed("%d s after the paste the note's file holds %d characters, not %d; they differ from "
                             "character %d on: %r" % (PASTE_LIMIT, len(held), len(start + text), first, held[first:first + 80]))
        saved = time.monotonic() - pasted_at
    finally:
        s.stop(owner)
    # Still answering keys: one more character reaches the disk in the usual time.
    typed_at = time.monotonic()
    s.type("!")
    try:
        poll("a key typed after the paste on disk", lambda: len(w.read(note) or "") == len(start + text) + 1,
             SAVE_LIMIT + 3, 0.2)
    except StepFailed:
        raise StepFailed("after the paste a typed key did not reach the disk within %.0f s" % (SAVE_LIMIT + 3))
    answered = time.monotonic() - typed_at
    s.screen_settles(30)
    s.screenshot("13-huge-paste")
    if w.app.poll() is not None:
        raise StepFailed("the app exited after the paste")
    # Gone again, removed by another program: the steps after this one search the library, and the
    # list lets go of the note.
    list_before = w.region("list")
    os.remove(note)
    poll("the list to let go of the pasted note", lambda: w.changed(w.region("list"), list_before) > 500, 10, 0.1)
    s.screen_settles(15)
    return "%.1f MB pasted and on disk after %.1f s; a key typed then saved after %.1f s" % (
        len(text) / 1e6, saved, answered)


def tree(folder):
    found = set()
    for parent, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(parent, name), folder))
    return found


def hostile_drop(w):
    s = w.session
    if not s.drag_source:
        raise StepSkipped("no drag source program given (--drag-source)")
    outside = os.path.join(s.root, "outside", "inner")
    os.makedirs(outside)
    with open(os.path.join(s.root, "outside", "x"), "w") as sibling:
        sibling.write("next to the dragged files\n")
    newline = "two\nlines.md"
    with open(os.path.join(outside, newline), "w") as dropped:
        dropped.write("# Dropped\n\nwith a newline in its name\n")
    urls = [
        # Names the drag hands over: one climbing out of its folder, one with a newline, one longer
        # than any file name may be.
        "file://" + urllib.parse.quote(outside) + "/..%2Fx",
        "file://" + urllib.parse.quote(os.path.join(outside, newline)),
        "file://" + urllib.parse.quote(outside) + "/" + "n" * 297 + ".md",
    ]
    root_before = set(os.listdir(s.root)) | {"drag.log"}
    outside_before = tree(os.path.join(s.root, "outside"))
    library_before = tree(s.storage)
    home_before = tree(s.home) - {os.path.relpath(os.path.join(s.storage, p), s.home) for p in library_before}

    source = s.spawn("drag", [s.drag_source, *urls])
    window = poll("the drag source's window", lambda: s.windows(source.pid, "drag source"), 20, 0.1)[0]
    # Beside the main window, whose right edge is short of the screen's.
    s.xdotool("windowmove", "--sync", window, "1320", "400")
    start = (1380, 440)
    target = w.at(*WELCOME_ROW)
    s.xdotool("mousemove", *map(str, start))
    s.xdotool("mousedown", "1")
    # A drag is a path of pointer moves, each one a position the drop target is told about.
    for fraction in (0.05, 0.2, 0.4, 0.6, 0.8, 0.95, 1.0):
        s.xdotool("mousemove", str(int(start[0] + (target[0] - start[0]) * fraction)),
                  str(int(start[1] + (target[1] - start[1]) * fraction)))
        time.sleep(0.05)
    s.xdotool("mouseup", "1")

    def ended():
        with open(s.log_path("drag"), errors="replace") as log:
            return [line for line in log.read().splitlines() if line.startswith("drop: ")]

    outcome = poll("the drag to end", ended, 20, 0.1)[-1]
    s.screen_settles(15)
    s.screenshot("14-hostile-drop")
    s.stop(source)

    # The refusal of a name no file can have comes as an alert, which may take a moment to show;
    # it is titled as the app is, and told from the main window by its size.
    def shown_alerts():
        def alert(x):
            g = s.window_geometry(x)
            return (g["WIDTH"], g["HEIGHT"]) != (w.geometry["WIDTH"], w.geometry["HEIGHT"])
        return [x for x in s.windows(w.app.pid) if alert(x)]

    try:
        alerts = poll("an alert", shown_alerts, 5, 0.1)
    except StepFailed:
        alerts = []
    if alerts:
        s.screenshot("14-hostile-drop-alert")
    alert_titles = [s.window_name(x) for x in alerts]
    for alert in alerts:
        # Its OK button, at the bottom right.
        g = s.window_geometry(alert)
        s.click(g["X"] + g["WIDTH"] - 52, g["Y"] + g["HEIGHT"] - 23)
    poll("the alerts to close", lambda: not shown_alerts(), 10, 0.1)
    if w.app.poll() is not None:
        raise StepFailed("the app exited after the drop")
    if set(os.listdir(s.root)) - root_before:
        raise StepFailed("the drop wrote beside the library: %s" % sorted(set(os.listdir(s.root)) - root_before))
    if tree(os.path.join(s.root, "outside")) != outside_before:
        raise StepFailed("the drop changed the folder the files came from")
    w.outside_storage_untouched()
    welcome = os.path.join(s.storage, "Welcome")
    arrived = sorted(tree(s.storage) - library_before)
    strays = [p for p in arrived if os.path.dirname(os.path.join(s.storage, p)) != welcome]
    if strays:
        raise StepFailed("dropped files landed outside the folder they were dropped on: %r" % strays)
    if any(len(os.fsencode(os.path.basename(p))) > 255 for p in arrived):
        raise StepFailed("a dropped name was not made plain: %r" % arrived)
    s.screen_settles(10)
    s.focus(w.window)
    return "the drag source says %r; into Welcome came %r; %d alert(s) refused the rest" % (
        outcome, [os.path.basename(p) for p in arrived], len(alert_titles))


WELCOME_ROW = (72, 209)
