#!/usr/bin/env bash
# The real client on a desktop: Xvfb with the openbox window manager, so that the window has a frame
# with a title bar, against velmora-service with the demo data. The demo member logs in, drags a
# thumbnail onto another album with the real mouse (xdotool, through the desktop's drag and drop), and
# the photo moves there. The first start opens at an outer size of 800 x 600, frame included; closing
# stores that outer size, and the next start opens at the same size again. Saves screenshots.
#   desktop.sh ALBREVO VELMORA_SERVICE ALBREVO_CLI SHOTS_DIR
set -euo pipefail
program=$1
service=$2
cli=$3
shots=$4
mkdir -p "$shots"

if [ -z "${ALBREVO_DESKTOP_INNER:-}" ]; then
    export ALBREVO_DESKTOP_INNER=1
    exec xvfb-run -a -n $((200 + RANDOM % 500)) -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache
export XDG_RUNTIME_DIR=$work/home/run
mkdir -p "$XDG_CONFIG_HOME/Velmora"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
settings="$XDG_CONFIG_HOME/Velmora/Albrevo Assistant.conf"
title='^Albrevo Assistant by Velmora$'

fail() {
    echo "smoke desktop: $*" >&2
    import -window root "$shots/desktop-failure.png" 2>/dev/null || true
    exit 1
}
wait_window() {
    local id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
wait_gone() {
    for _ in $(seq 150); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}
# The client area's place and size on the screen, and the frame the window manager drew around it.
inner_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^  Width/ {w=$NF} /^  Height/ {h=$NF} END {print x, y, w, h}'
}
frame_extents() {
    xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'
}
setting() {
    sed -n "/^\[positions\]/,/^\[/ s/^$1=//p" "$settings"
}

openbox >/dev/null 2>&1 &
pids+=($!)
"$service" --seed-demo --data "$work/data" --port 0 --print-port >"$work/port" 2>"$work/service.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/port" ] && break
    sleep 0.1
done
port=$(head -n 1 "$work/port")
[ -n "$port" ] || fail "velmora-service did not start"
printf '[Dialogs]\nSkipIntro2=1\n' >"$settings"

# Starts the client, logs in as demo and waits for its frame, whose window id goes into $frame.
start_client() {
    "$program" "-service=127.0.0.1:$port" "-web=http://127.0.0.1:$port" >"$work/client.log" 2>&1 &
    pids+=($!)
    local login
    login=$(wait_window '^Velmora Login$') || fail "no login dialog"
    xdotool windowfocus --sync "$login" 2>/dev/null || true
    xdotool key --delay 30 ctrl+a
    xdotool type --delay 30 demo
    xdotool key --delay 30 Tab ctrl+a
    xdotool type --delay 30 demo
    xdotool key Return
    wait_gone '^Velmora Login$' || fail "the login dialog stays"
    frame=$(wait_window "$title") || fail "no main window"
}
close_client() {
    # Looked up again: the id found at the start may name a window that Qt has since replaced.
    local id
    id=$(wait_window "$title") || fail "no main window to close"
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id" 2>/dev/null || true
    xdotool key alt+F4
    wait_gone "$title" || fail "the main window does not close"
    sleep 0.3
}
photos_in() {
    ALBREVO_PASSWORD=demo "$cli" --service "127.0.0.1:$port" --user demo albums |
        awk -F'\t' -v t="$1" '$3 == t {print $4}'
}

# --- first start: 800 x 600 outside, the title bar inside that ---
start_client
sleep 2
read -r x y width height < <(inner_geometry "$frame")
read -r left right top bottom < <(frame_extents "$frame")
echo "smoke desktop: client ${width}x${height} at $x,$y; frame $left $right $top $bottom"
[ "$top" -gt 0 ] || fail "the window manager drew no title bar"
[ $((width + left + right)) -eq 800 ] && [ $((height + top + bottom)) -eq 600 ] ||
    fail "first start: outer size $((width + left + right))x$((height + top + bottom)), not 800x600"
import -window root "$shots/desktop-start.png"

# --- a real drag: the first thumbnail onto the album "New Album" (third row of the list) ---
[ "$(photos_in 'New Album')" = 0 ] || fail "New Album does not start empty"
from_x=$((x + 83)) from_y=$((y + 260))
to_x=$((x + 218)) to_y=$((y + 94))
xdotool mousemove "$from_x" "$from_y"
sleep 0.2
xdotool mousedown 1
for step in $(seq 1 12); do
    xdotool mousemove $((from_x + (to_x - from_x) * step / 12)) $((from_y + (to_y - from_y) * step / 12))
    sleep 0.08
done
sleep 0.3
xdotool mouseup 1
question=$(wait_window '^Albrevo Assistant$') || fail "no question after the drop"
import -window root "$shots/desktop-drop-question.png"
# Yes is the question's default.
xdotool windowfocus --sync "$question" 2>/dev/null || true
xdotool key Return
wait_gone '^Albrevo Assistant$' || fail "the question stays"
for _ in $(seq 50); do
    [ "$(photos_in 'New Album')" = 1 ] && break
    sleep 0.2
done
[ "$(photos_in 'New Album')" = 1 ] || fail "the dragged photo did not move to New Album"
sleep 1
import -window root "$shots/desktop-after-drop.png"

close_client
[ "$(setting main_cx)" = 800 ] && [ "$(setting main_cy)" = 600 ] ||
    fail "stored $(setting main_cx)x$(setting main_cy), not 800x600"

# --- second start: the same size again, not a title bar larger ---
start_client
sleep 1
read -r x2 y2 width2 height2 < <(inner_geometry "$frame")
[ "$width2" -eq "$width" ] && [ "$height2" -eq "$height" ] ||
    fail "second start: client ${width2}x${height2}, first start ${width}x${height}"
close_client
[ "$(setting main_cx)" = 800 ] && [ "$(setting main_cy)" = 600 ] ||
    fail "stored $(setting main_cx)x$(setting main_cy) after the second start"
echo "smoke: desktop passed"
