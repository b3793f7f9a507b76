#!/usr/bin/env python3
"""Walks through the real app as a person uses it: starts `quirnel` on the X server it is given
(run it under xvfb-run) under a window manager (openbox), types and clicks with xdotool, and checks the disk and the screen.

    drive.py --app PATH --share PATH --source DIR --shots DIR [--keep]

Exits 0 when every step passed or was skipped, 1 when one failed."""

import argparse
import os
import signal
import sys
import time
import traceback

# Nothing is written into the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import session as session_module  # noqa: E402
from session import Session, StepFailed, StepSkipped  # noqa: E402
import steps  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--share", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--drag-source", help="a program whose window drags the URLs it is given")
    parser.add_argument("--screen-dump", help="a program that writes the screen as an XWD dump (else xwd -root)")
    parser.add_argument("--keep", action="store_true", help="leave the throwaway home for a look")
    args = parser.parse_args()
    for name in ("app", "share", "source", "shots"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    if not os.environ.get("DISPLAY"):
        print("no X server: run under xvfb-run -a")
        return 1

    # A time limit's SIGTERM still stops everything started here.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if args.screen_dump:
        session_module.SCREEN_DUMP = [os.path.abspath(args.screen_dump)]
    session = Session(args.app, args.share, args.shots, keep=args.keep)
    session.drag_source = args.drag_source and os.path.abspath(args.drag_source)
    print("throwaway home:", session.home, flush=True)
    results = []
    try:
        session.start_window_manager()
        session.start_bus()
        session.start_keyring()
        world = steps.World(session, args.source)
        for number, title, step in steps.ALL:
            started = time.monotonic()
            if any(r[2] == "FAIL" for r in results):
                # The steps build on each other.
                results.append((number, title, "skip", "an earlier step failed"))
                continue
            try:
                note = step(world)
                outcome = ("pass", note or "")
            except StepSkipped as skipped:
                outcome = ("skip", str(skipped))
            except StepFailed as failed:
                outcome = ("FAIL", str(failed))
            except Exception:  # a fault of the driver itself still reports the other steps
                outcome = ("FAIL", traceback.format_exc())
            results.append((number, title, *outcome))
            print("[%s] %s %s (%.1f s) %s" % (outcome[0], number, title, time.monotonic() - started, outcome[1]),
                  flush=True)
            if outcome[0] == "FAIL":
                # While the throwaway home and its logs are still there.
                print("--- the app's log, last lines:\n" + world.log_tail(), flush=True)
                try:
                    session.screenshot("failed-%s" % number)
                except StepFailed:
                    pass
    finally:
        session.close()
        if args.keep:
            print("kept:", session.root)

    print("\nsteps:")
    for number, title, status, note in results:
        print("  %-4s %-4s %s%s" % (status, number, title, (": " + note.splitlines()[0]) if status != "pass" and note else ""))
    failed = [r for r in results if r[2] == "FAIL"]
    if failed:
        for number, title, _status, note in failed:
            print("\n--- %s %s\n%s" % (number, title, note))
        for name in ("app", "app-again", "keyring", "dbus"):
            path = session.log_path(name)
            if args.keep and os.path.exists(path):
                print("log:", path)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
