#!/usr/bin/env bash
# A debugging session as a user has it, on a private X server: scripts/run.sh starts the virtual
# board and zandrel, xdotool drives zandrel with keyboard and mouse (connection test, open,
# download, breakpoints, continue, SFR window, register and SFR changes, single steps, memory
# dialog, end), and the pictures of the README are taken on the way. At the end it checks that
# closing zandrel ended the board and removed its COM1 link.
#   scripts/desktop_shots.sh [--dark] [--font PT] [--scale F] [BUILD_DIR] [PICTURE_DIR]
#   (defaults: build/, docs/; a look's options add to the names: session-debugging-dunkel.png,
#   see scripts/shot_look.sh)
# The mouse positions fit the fonts of a Debian desktop; check the pictures after a run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/shot_look.sh
. "$root/scripts/shot_look.sh"
look_parse "$@"
set -- "${look_rest[@]}"
build="${1:-$root/build}"
out="${2:-$root/docs}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
bin="$build/bin"
mkdir -p "$out"
for tool in Xvfb xdotool xwininfo xprop import; do
    command -v "$tool" >/dev/null || { echo "$tool fehlt: scripts/deps.sh ausführen" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zandrel-shots.XXXXXX")
xvfb_pid="" wm_pid="" run_pid=""
finish() {
    [ -n "$run_pid" ] && kill "$run_pid" 2>/dev/null && wait "$run_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    # The session's settings go; the user's come back.
    for f in zandrel.cfg zandrel.ini zandrel.sessions; do
        rm -f "$bin/$f"
        if [ -e "$work/saved/$f" ]; then mv -f "$work/saved/$f" "$bin/$f"; fi
    done
    rm -rf "$work"
}
trap finish EXIT

# The session starts with zandrel's default settings; a configuration of the user's comes back.
mkdir -p "$work/saved"
for f in zandrel.cfg zandrel.ini zandrel.sessions; do
    if [ -f "$bin/$f" ]; then mv "$bin/$f" "$work/saved/$f"; fi
done

exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
export XDG_RUNTIME_DIR="$work"
look_apply "$work"
if command -v openbox >/dev/null; then
    look_openbox
fi

bash "$root/scripts/run.sh" "$build" >"$work/run.log" 2>&1 &
run_pid=$!
wid=""
for _ in $(seq 600); do
    wid=$(xdotool search --name '^ZANDREL$' 2>/dev/null | head -n 1) && [ -n "$wid" ] && break
    kill -0 "$run_pid" 2>/dev/null || { cat "$work/run.log" >&2; exit 1; }
    sleep 0.5
done
[ -n "$wid" ] || { echo "zandrel erscheint nicht" >&2; exit 1; }
sed -n '/^Zandrel und/,/^Beim Beenden/p' "$work/run.log"

xdotool windowsize --sync "$wid" 660 450
xdotool windowmove --sync "$wid" 20 20
sleep 0.5

key() { xdotool key --clearmodifiers "$@"; sleep 0.6; }
typ() { xdotool type --delay 60 "$1"; sleep 0.3; }
# A click at x,y of the main window's client area.
click() { xdotool mousemove --window "$wid" "$1" "$2" click "${3:-1}"; sleep 0.8; }
dclick() { xdotool mousemove --window "$wid" "$1" "$2" click --repeat 2 --delay 80 1; sleep 0.8; }
# The main window with its frame.
shot() {
    local x y w h l=0 r=0 t=0 b=0 extents
    x=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/{print $4}')
    y=$(xwininfo -id "$wid" | awk '/Absolute upper-left Y/{print $4}')
    w=$(xwininfo -id "$wid" | awk '/Width:/{print $2}')
    h=$(xwininfo -id "$wid" | awk '/Height:/{print $2}')
    extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
    if [ -n "$extents" ]; then read -r l r t b <<<"$extents"; fi
    import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage \
        "$out/$1$look_suffix.png"
    echo "Bild: $out/$1$look_suffix.png"
}

click 400 300                       # focus into the main window
key F9                              # connection test
shot session-verbindung
key Return

key F2                              # the open dialog starts on *.obj in the program directory
typ counter.obj
key Return
sleep 1
key F3                              # download at 2400 Bd
sleep 3

key ctrl+b                          # breakpoints: the address field has the focus; add two, OK
typ 8054
key Return
key ctrl+a
typ 8050
key Return
shot session-breakpoints
key alt+o
sleep 1

key F7                              # continue to the breakpoint in add_entry
sleep 3
key alt+w                           # menu "Watch", item "SFRs"
key f
sleep 1.5
click 272 227                       # the SFR window's line P1: value entry, hex field first
typ 5A
key Tab
key Return
sleep 1.5
click 18 165                        # the register window's A: change dialog
typ 5A
key Return
sleep 1.5
key F8                              # MOV @R0,A stores the changed A at 40h
sleep 1
key F8
sleep 1
shot session-debugging

key ctrl+s                          # memory dialog at 0040h
typ 0040
key Return
sleep 1.5
dclick 295 148                      # internal RAM 41h: change dialog, 77
typ 77
key Return
sleep 1.5
shot session-speicher
key Escape
sleep 1.5

key alt+F4                          # "Programm beenden": Ja
key alt+j
for _ in $(seq 100); do kill -0 "$run_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$run_pid" 2>/dev/null; then
    echo "zandrel läuft nach „Programm beenden“ noch" >&2
    exit 1
fi
wait "$run_pid" || true
run_pid=""
if [ -e "$bin/COM1" ] || [ -L "$bin/COM1" ] || pgrep -f "$bin/zandrel-board" >/dev/null; then
    echo "Die virtuelle Platine läuft nach dem Ende von zandrel noch" >&2
    exit 1
fi
echo "zandrel beendet, die virtuelle Platine mit ihm."
