#!/usr/bin/env bash
# The real program under Xvfb: it opens its window, keeps its settings private, and a second start
# raises the first one and ends with 0. Saves a screenshot of the screen.
set -euo pipefail
program=$1
shots=$2
mkdir -p "$shots"

if [ -z "${ALBREVO_SMOKE_INNER:-}" ]; then
    export ALBREVO_SMOKE_INNER=1
    # -noreset: the server must not reset (and move the pointer) whenever its last client leaves.
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

home=$(mktemp -d)
trap 'kill $first 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

title="Albrevo Assistant by Velmora"
windows() { xwininfo -root -tree | grep -c "\"$title\"" || true; }

"$program" &
first=$!
for _ in $(seq 100); do
    [ "$(windows)" -ge 1 ] && break
    sleep 0.1
done
[ "$(windows)" -ge 1 ] || { echo "no window titled \"$title\""; exit 1; }
sleep 0.5
import -window root "$shots/startup.png"

settings="$XDG_CONFIG_HOME/Velmora/Albrevo Assistant.conf"
[ -f "$settings" ] || { echo "no settings file at $settings"; exit 1; }
mode=$(stat -c %a "$settings")
[ "$mode" = 600 ] || { echo "settings file mode is $mode, not 600"; exit 1; }
grep -q "AppEXEPath=" "$settings" || { echo "AppEXEPath not recorded"; exit 1; }

status=0
timeout 20 "$program" || status=$?
[ "$status" -eq 0 ] || { echo "the second start ended with $status"; exit 1; }
kill -0 "$first" || { echo "the first program is gone"; exit 1; }
[ "$(windows)" -eq 1 ] || { echo "expected one window, found $(windows)"; exit 1; }
echo "smoke: startup passed"
