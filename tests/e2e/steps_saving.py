"""A save that cannot be done, and quitting then. The app runs as an ordinary user would: a throwaway
uid with a home of its own, so a folder made read-only really stops its writes (root writes
anywhere). The walk's own app and its home stay as they are."""

import os
import shutil
import subprocess
import tempfile

from session import StepFailed, StepSkipped, poll

# No account on the machine has it; its files go with the step.
UID = 64123
OLD = "# Plan\n\nold text\n"
TYPED = " new words"


def _as_user(s, home):
    """The session's environment for the throwaway user: its own home, folders and X cookie."""
    env = dict(s.env)
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "run"),
        "TMPDIR": os.path.join(home, "tmp"),
        # Not root, so the web engine would want its sandbox, which a container may not give.
        "QTWEBENGINE_DISABLE_SANDBOX": "1",
    })
    cookie = s.env.get("XAUTHORITY")
    if cookie and os.path.exists(cookie):
        env["XAUTHORITY"] = os.path.join(home, ".Xauthority")
        shutil.copyfile(cookie, env["XAUTHORITY"])
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    return env


def _spawn_as_user(s, env, name, argv, stdout=None):
    """Starts `argv` as the throwaway user through the session, which stops it by its id."""
    saved = s.env
    s.env = env
    try:
        return s.spawn(name, ["setpriv", "--reuid=%d" % UID, "--regid=%d" % UID, "--clear-groups", "--"] + argv,
                       stdout=stdout)
    finally:
        s.env = saved


def _log(s, name):
    try:
        with open(s.log_path(name), errors="replace") as log:
            return log.read()
    except OSError:
        return ""


def _window_named(s, pid, words, timeout=15):
    def found():
        return [x for x in s.windows(pid) if words in s.window_name(x)]

    return poll("a window named %r" % words, found, timeout, 0.2)[-1]


def unsaved_quit(w):
    s = w.session
    if os.geteuid() != 0:
        raise StepSkipped("running the app as another user needs root")
    home = tempfile.mkdtemp(prefix="quirnel-e2e-user-")
    locked = os.path.join(home, "Documents", "Quirnel", "Locked")
    app = bus = None
    try:
        for sub in (".config", ".local/share", ".cache", "run", "tmp", "Documents/Quirnel/Locked"):
            os.makedirs(os.path.join(home, sub))
        os.chmod(os.path.join(home, "run"), 0o700)
        note = os.path.join(locked, "Plan.md")
        with open(note, "w", encoding="utf-8") as out:
            out.write(OLD)
        env = _as_user(s, home)
        for folder, dirs, files in os.walk(home):
            for name in [folder] + [os.path.join(folder, n) for n in dirs + files]:
                os.chown(name, UID, UID)
        os.chmod(home, 0o700)
        # The note stays writable; its folder does not: the save's new file cannot be made there.
        os.chmod(locked, 0o555)

        bus = _spawn_as_user(s, env, "user-dbus", ["dbus-daemon", "--session", "--nofork", "--print-address=1",
                                                    "--nopidfile"], stdout=subprocess.PIPE)
        address = poll("the user's bus address", lambda: bus.stdout.readline(), 10)
        bus.stdout.close()
        env["DBUS_SESSION_BUS_ADDRESS"] = address.decode().strip()

        app = _spawn_as_user(s, env, "user-app", [s.app])
        _window_named(s, app.pid, "Quirnel", 60)
        s.screen_settles(15)
        # Found by its address, as another program would: the running window shows the note.
        second = _spawn_as_user(s, env, "user-app-again", [s.app, "quirnel://find?id=Plan"])
        try:
            second.wait(30)
        finally:
            s.stop(second)
        window = _window_named(s, app.pid, "Plan", 15)
        s.screen_settles(15)
        s.focus(window)
        s.keys("ctrl+End")
        s.type(TYPED)
        poll("the failed write in the log", lambda: "Write error: Permission denied" in _log(s, "user-app"), 10, 0.2)
        s.screen_settles()
        s.screenshot("saving-1-bar")
        if w.read(note) != OLD:
            raise StepFailed("the read-only folder's note changed to %r" % w.read(note))

        s.keys("ctrl+q")
        quit_window = _window_named(s, app.pid, "Unsaved Notes")
        s.screen_settles()
        s.screenshot("saving-2-quit-window")
        if app.poll() is not None:
            raise StepFailed("the app exited with %d although its note was not saved" % app.returncode)

        # "Save As…": the file dialog, a name in the user's home, Return.
        copy = os.path.join(home, "Plan copy.md")
        s.focus(quit_window)
        s.keys("alt+s")
        dialog = _window_named(s, app.pid, "Save a Copy")
        s.screen_settles()
        s.focus(dialog)
        s.keys("ctrl+a")
        s.type(copy)
        s.keys("Return")
        poll("the copy written elsewhere", lambda: TYPED in (w.read(copy) or ""), 10, 0.2)
        if not w.read(copy).startswith(OLD.rstrip("\n")):
            raise StepFailed("the copy holds %r" % w.read(copy))
        s.screen_settles()
        s.screenshot("saving-3-copy-saved")
        if len([x for x in s.windows(app.pid) if "Unsaved Notes" in s.window_name(x)]) != 1:
            raise StepFailed("not one quit window after the copy: %s" % s.windows(app.pid))

        s.focus(_window_named(s, app.pid, "Unsaved Notes"))
        s.keys("alt+q")
        poll("the app to exit after Quit Anyway", lambda: app.poll() is not None, 20)
        code = s.stop(app)
        app = None
        if code != 0:
            raise StepFailed("the app exited with %d after Quit Anyway" % code)
        log = _log(s, "user-app")
        for line in ("Quit held, not saved: Plan.md (Permission denied)", "Termination end, crash status: false"):
            if line not in log:
                raise StepFailed("the log lacks %r" % line)
        if w.read(note) != OLD or sorted(os.listdir(locked)) != ["Plan.md"]:
            raise StepFailed("after Quit Anyway the folder holds %s, the note %r"
                             % (sorted(os.listdir(locked)), w.read(note)))
        return "the quit waited in one window; the copy went to %s; Quit Anyway left the note as it was" % copy
    finally:
        for process in (app, bus):
            if process is not None:
                s.stop(process)
        if os.path.isdir(locked):
            os.chmod(locked, 0o755)
        if not s.keep:
            shutil.rmtree(home, ignore_errors=True)
