"""A throwaway desktop session for the app: its own home, D-Bus bus and keyring, on the X server
xvfb-run gave us. Every process started here is stopped by its id."""

import os
import shutil
import signal
import subprocess
import tempfile
import time

import xwd2png


# What reads the screen as an XWD dump. `xwd -root` composes its dump window by window and can
# write a window the server shows as black; drive.py names a program that reads the root at once.
SCREEN_DUMP = ["xwd", "-root", "-silent"]


class StepFailed(Exception):
    pass


class StepSkipped(Exception):
    pass


def poll(what, check, timeout, interval=0.05):
    """Calls `check` until it returns something true or `timeout` seconds pass; returns its value."""
    started = time.monotonic()
    deadline = started + timeout
    while True:
        value = check()
        if value:
            if os.environ.get("QUIRNEL_E2E_TRACE"):
                print("  waited %.2f s for %s" % (time.monotonic() - started, what), flush=True)
            return value
        if time.monotonic() > deadline:
            raise StepFailed("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


class Session:
    def __init__(self, app, share, shots, keep=False):
        self.app = app
        self.share = share
        self.shots = shots
        self.keep = keep
        self.root = tempfile.mkdtemp(prefix="quirnel-e2e-")
        self.home = os.path.join(self.root, "home")
        self.children = []
        self.env = {
            key: value for key, value in os.environ.items()
            if key in ("PATH", "DISPLAY", "XAUTHORITY", "LANG", "LC_ALL", "TERM", "TZ")
        }
        self.env.setdefault("LANG", "C.UTF-8")
        self.env["QT_QPA_PLATFORM"] = "xcb"
        # No accessibility bus: nothing of the real desktop is reached.
        self.env["NO_AT_BRIDGE"] = "1"
        self.env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu"
        self.bus = None
        self.keyring = None
        shutil.rmtree(shots, ignore_errors=True)
        os.makedirs(shots)
        self.fresh_home()

    # --- home and folders -------------------------------------------------------------------

    def fresh_home(self):
        if os.path.exists(self.home):
            shutil.rmtree(self.home)
        for sub in (".config", ".local/share", ".cache", "run", "Documents"):
            os.makedirs(os.path.join(self.home, sub))
        os.chmod(os.path.join(self.home, "run"), 0o700)
        self.env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            "TMPDIR": os.path.join(self.root, "tmp"),
        })
        os.makedirs(self.env["TMPDIR"], exist_ok=True)

    @property
    def storage(self):
        return os.path.join(self.home, "Documents", "Quirnel")

    def log_path(self, name):
        return os.path.join(self.root, name + ".log")

    # --- processes ---------------------------------------------------------------------------

    def spawn(self, name, argv, stdin=None, stdout=None, env=None):
        log = open(self.log_path(name), "ab")
        process = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.PIPE if stdin is not None else subprocess.DEVNULL,
                                   stdout=stdout or log, stderr=log, cwd=self.home)
        if stdin is not None:
            process.stdin.write(stdin)
            process.stdin.close()
        self.children.append((name, process, log))
        return process

    def stop(self, process, timeout=15):
        """SIGTERM, then SIGKILL after `timeout` seconds; returns the exit code."""
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(5)
        for entry in list(self.children):
            if entry[1] is process:
                entry[2].close()
                self.children.remove(entry)
        return process.returncode

    def run(self, argv, timeout=30, **kwargs):
        return subprocess.run(argv, env=self.env, timeout=timeout, capture_output=True, text=True, **kwargs)

    def start_bus(self):
        process = self.spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--print-address=1", "--nopidfile"],
                             stdout=subprocess.PIPE)
        line = poll("the bus address", lambda: process.stdout.readline(), 10)
        process.stdout.close()
        self.bus = process
        self.env["DBUS_SESSION_BUS_ADDRESS"] = line.decode().strip()

    def start_keyring(self):
        self.keyring = self.spawn("keyring", ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                  stdin=b"throwaway-e2e-password")

        def owned():
            reply = self.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                              "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                              "string:org.freedesktop.secrets"], timeout=10)
            return "boolean true" in reply.stdout

        poll("the keyring on the private bus", owned, 15, 0.1)

    def start_window_manager(self):
        """Openbox with the walk's own settings, as a desktop frames and places windows; returns once it
        manages the screen. Its home is apart from the app's."""
        env = dict(self.env, HOME=os.path.join(self.root, "wm"))
        for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            env.pop(key, None)
        os.makedirs(env["HOME"], exist_ok=True)
        config = os.path.join(os.path.dirname(os.path.abspath(__file__)), "openbox-rc.xml")
        manager = self.spawn("openbox", ["openbox", "--config-file", config], env=env)

        def managing():
            if manager.poll() is not None:
                raise StepFailed("openbox exited with %d" % manager.returncode)
            reply = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True)
            return "window id #" in reply.stdout

        poll("the window manager", managing, 15, 0.1)

    def close(self):
        for name, process, log in reversed(list(self.children)):
            self.stop(process, 5)
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)

    # --- the X server ------------------------------------------------------------------------

    def xdotool(self, *args, timeout=20):
        started = time.monotonic()
        result = self.run(["xdotool", *args], timeout=timeout)
        if os.environ.get("QUIRNEL_E2E_TRACE") and time.monotonic() - started > 0.5:
            print("  xdotool %s took %.2f s" % (" ".join(args)[:60], time.monotonic() - started), flush=True)
        if result.returncode != 0 and args[0] not in ("search",):
            raise StepFailed("xdotool %s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout.strip()

    def windows(self, pid=None, name=None):
        args = ["search", "--onlyvisible"]
        if pid is not None:
            args += ["--pid", str(pid)]
        args += ["--name", name or "."]
        return [w for w in self.xdotool(*args).split() if w]

    def window_name(self, window):
        return self.xdotool("getwindowname", window)

    def window_geometry(self, window):
        """The window's own area on the screen (X, Y, WIDTH, HEIGHT), without the frame the window
        manager draws around it."""
        result = self.run(["xwininfo", "-id", str(window)], timeout=20)
        if result.returncode != 0:
            raise StepFailed("xwininfo %s failed: %s" % (window, result.stderr.strip()))
        names = {"Absolute upper-left X": "X", "Absolute upper-left Y": "Y", "Width": "WIDTH", "Height": "HEIGHT"}
        values = {}
        for line in result.stdout.splitlines():
            key, _, value = line.strip().partition(":")
            if key in names:
                values[names[key]] = int(value)
        return values

    def focus(self, window):
        self.xdotool("windowfocus", "--sync", window)

    def keys(self, *keys):
        self.xdotool("key", "--clearmodifiers", "--delay", "30", *keys)

    def type(self, text, delay=8):
        # xdotool types a newline as Linefeed, which no editor takes: lines end with Return here.
        for number, line in enumerate(text.split("\n")):
            if number:
                self.keys("Return")
            if line:
                self.xdotool("type", "--clearmodifiers", "--delay", str(delay), "--", line, timeout=120)

    def click(self, x, y, button=1):
        # Not "mousemove --sync": it waits for a motion that never comes when the pointer is there already.
        self.xdotool("mousemove", str(x), str(y))
        poll("the pointer at %d,%d" % (x, y),
             lambda: self.xdotool("getmouselocation", "--shell").startswith("X=%d\nY=%d\n" % (x, y)), 5)
        self.xdotool("click", str(button))

    def grab(self):
        def dump():
            result = subprocess.run(SCREEN_DUMP, env=self.env, capture_output=True, timeout=30)
            # A window going away during the dump fails it; the next one is whole.
            dump.error = result.stderr.decode(errors="replace")
            return result.stdout if result.returncode == 0 else None

        try:
            return poll("a screen dump", dump, 5, 0.1)
        except StepFailed:
            raise StepFailed("the screen dump failed: " + dump.error)

    def screenshot(self, name):
        path = os.path.join(self.shots, name + ".png")
        xwd2png.convert(self.grab(), path)
        return path

    def screen_settles(self, timeout=10):
        """Waits until two grabs in a row are the same (nothing left to paint)."""
        last = [None]

        def same():
            now = self.grab()
            if now == last[0]:
                return True
            last[0] = now
            return False

        poll("the screen to settle", same, timeout, 0.15)
