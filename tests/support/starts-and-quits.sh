#!/usr/bin/env bash
# Starts the app headless in a throwaway home, waits for its window, asks it to quit, checks the exit.
set -u
app=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/run" "$home/Documents"
chmod 700 "$home/run"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
  XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS
"$app" >"$home/out.log" 2>&1 &
pid=$!
sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
  echo "the app did not stay up"; cat "$home/out.log"; exit 1
fi
kill -TERM "$pid"
wait "$pid"
rc=$?
cat "$home/out.log"
[ "$rc" -eq 0 ] || { echo "exit code $rc"; exit 1; }
tail -n 1 "$home/out.log" | grep -q "^Termination end, crash status: false$" || { echo "no clean termination"; exit 1; }
echo "started and quit cleanly"
