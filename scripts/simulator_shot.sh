#!/usr/bin/env bash
# A session on the simulator on a private X server with openbox, for the pictures in the README:
# zandrel (a copy in a directory of its own, so that it keeps its settings there) opens
# hello_uart and downloads it. Scene "back" (the default) runs to a breakpoint in square()
# twice, steps and steps back, with the source, the Konsole and the Zyklen windows open; scene
# "data" sets a data breakpoint on squares[3] from the keyboard and runs until it is written,
# with the source, the variables and the Konsole open.
#   scripts/simulator_shot.sh [--dark] [--font PT] [--scale F] [BUILD_DIR] [PICTURE] [SCENE]
#   (defaults: build/, docs/simulator.png or docs/simulator-data-breakpoint.png, back; a look's
#   options add to the name: simulator-dunkel.png)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source=scripts/shot_look.sh
. "$root/scripts/shot_look.sh"
look_parse "$@"
set -- "${look_rest[@]}"
build="${1:-$root/build}"
scene="${3:-back}"
case "$scene" in
back) picture="${2:-$root/docs/simulator$look_suffix.png}" ;;
data) picture="${2:-$root/docs/simulator-data-breakpoint$look_suffix.png}" ;;
*) echo "Szene $scene gibt es nicht: back oder data" >&2; exit 2 ;;
esac
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
case "$picture" in /*) ;; *) picture="$PWD/$picture" ;; esac
for tool in Xvfb xdotool xwininfo xprop import openbox; do
    command -v "$tool" >/dev/null || { echo "$tool fehlt: scripts/deps.sh ausführen" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zandrel-simshot.XXXXXX")
xvfb_pid="" wm_pid="" app_pid=""
finish() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

app="$work/app"
mkdir -p "$app"
cp "$build/bin/zandrel" "$build"/bin/*.sfr "$app/"
for f in hello_uart.hex hello_uart.cdb hello_uart.map hello_uart.sym hello_uart.rst hello_uart.c; do
    cp "$build/bin/examples/$f" "$app/"
done
# Default settings, on the simulator, 8032/8052.
printf '\001\000\002\000' >"$app/zandrel.cfg"
head -c 20 /dev/zero >>"$app/zandrel.cfg"
printf '\002\000OBJ\000' >>"$app/zandrel.cfg"
printf 'target=simulator\n' >"$app/zandrel.ini"

exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
export XDG_RUNTIME_DIR="$work"
look_apply "$work"
look_openbox

(cd "$app" && exec ./zandrel) >"$work/zandrel.log" 2>&1 &
app_pid=$!
wid=""
for _ in $(seq 100); do
    wid=$(xdotool search --name '^ZANDREL$' 2>/dev/null | head -n 1) && [ -n "$wid" ] && break
    sleep 0.3
done
[ -n "$wid" ] || { cat "$work/zandrel.log" >&2; echo "zandrel erscheint nicht" >&2; exit 1; }
xdotool windowsize --sync "$wid" 1180 740
xdotool windowmove --sync "$wid" 20 20
sleep 0.5

key() { xdotool key --clearmodifiers "$@"; sleep 0.7; }
typ() { xdotool type --delay 40 "$1"; sleep 0.3; }

key F2
typ "$app/hello_uart.hex"
key Return
key F3
if [ "$scene" = back ]; then
    # The breakpoint dialog opens with the focus in its field; Enter adds, then OK.
    key ctrl+b
    typ square
    key Return
    sleep 0.3
    key alt+o || true
    for _ in 1 2 3 4; do
        key F7
        sleep 0.5
    done
    key F8
    key ctrl+shift+F8
else
    # squares[3], the fourth unsigned int from where the debug file puts the array.
    base=$(sed -n 's/^L:Fhello_uart\$squares\$0_0\$0:\([0-9A-Fa-f]*\)$/\1/p' "$app/hello_uart.cdb")
    [ -n "$base" ] || { echo "squares fehlt in hello_uart.cdb" >&2; exit 1; }
    first=$(printf '%02X' $((16#$base + 6)))
    last=$(printf '%02X' $((16#$base + 7)))
    # Programm > Datenbreakpoints..., Neu..., the range, writes only; OK twice.
    key alt+p
    key d
    key alt+n
    key alt+v
    typ "$first"
    key alt+i
    typ "$last"
    key alt+s
    key Return
    key Return
    # Watch > Variablen.
    key alt+w
    key v
fi
# Watch > Quelltext, Watch > Konsole.
key alt+w
key q
key alt+w
key k
sleep 1
if [ "$scene" = data ]; then
    # The start-up code clears the two bytes; the third stop is main's write of 9. The menus
    # are closed by then, so the status bar keeps the stop's text.
    for _ in 1 2 3; do
        key F7
        sleep 1
    done
fi

x=$(xwininfo -id "$wid" | awk '/Absolute upper-left X/{print $4}')
y=$(xwininfo -id "$wid" | awk '/Absolute upper-left Y/{print $4}')
w=$(xwininfo -id "$wid" | awk '/Width:/{print $2}')
h=$(xwininfo -id "$wid" | awk '/Height:/{print $2}')
l=0 r=0 t=0 b=0
extents=$(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ,)
if [ -n "$extents" ]; then read -r l r t b <<<"$extents"; fi
mkdir -p "$(dirname "$picture")"
import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$picture"
echo "$picture"
