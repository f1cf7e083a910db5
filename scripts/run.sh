#!/usr/bin/env bash
# The demo: installs what is missing, builds, starts the virtual board on COM1 and zandrel with
# an example program ready to open. Closing zandrel ends the board too.
#   scripts/run.sh [BUILD_DIR]     (default: build/ at the top of the tree)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac

bash "$root/scripts/deps.sh"
bash "$root/scripts/build.sh" "$build"

bin="$build/bin"
for program in zandrel zandrel-board; do
    if [ ! -x "$bin/$program" ]; then
        echo "Gebaut, aber $bin/$program fehlt; die Tests laufen mit: scripts/test.sh" >&2
        exit 1
    fi
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Kein Bildschirm gefunden (DISPLAY ist leer): bitte in einer Desktop-Sitzung starten." >&2
    exit 1
fi

# The board follows the settings zandrel starts with: its defaults (COM1, 2400 Bd, 8031/8051),
# or those of a zandrel.cfg left by an earlier run, as long as the board can offer them.
port=1 baud_index=2 type=1 extension=obj
cfg="$bin/zandrel.cfg"
if [ -f "$cfg" ] && [ -r "$cfg" ]; then
    word() { od -An -tu2 -j "$1" -N2 --endian=little "$cfg" | tr -d ' '; }
    w=$(word 0) && [[ "$w" =~ ^[1-4]$ ]] && port=$w
    w=$(word 2) && [[ "$w" =~ ^[1-5]$ ]] && baud_index=$w
    w=$(word 24) && [[ "$w" =~ ^[1-3]$ ]] && type=$w
    nuls=$(tail -c +27 "$cfg" | head -c 4 | tr -dc '\000' | wc -c)
    if [ "$nuls" -gt 0 ]; then
        w=$(tail -c +27 "$cfg" | head -c 4 | tr '\000' '\n' | head -n 1)
        # Only plain letters and digits make a safe file name here.
        if [[ "$w" =~ ^[A-Za-z0-9_]*$ ]]; then extension=$w; fi
    fi
fi
# A faster rate than the record holds stands beside it in zandrel.ini, the record keeping 2400.
ini="$bin/zandrel.ini"
if [ "$baud_index" = 2 ] && [ -f "$ini" ] && [ -r "$ini" ]; then
    case "$(grep -m1 '^baud=' "$ini" | cut -d= -f2- | tr -d '\r')" in
    57600) baud_index=6 ;;
    115200) baud_index=7 ;;
    esac
fi
bauds=(0 1200 2400 4800 9600 19200 57600 115200)
baud=${bauds[$baud_index]}
chips=(0 8031 8032 80535)
chip=${chips[$type]}
# Every rate of the port dialog but 115200 has an image for the 8031/8051 and 8032/8052 (115200
# needs the 8032/8052's timer 2); the 80535's crystal divides to 9600 Bd only.
if { [ "$chip" = 80535 ] && [ "$baud" != 9600 ]; } || { [ "$chip" = 8031 ] && [ "$baud" = 115200 ]; }; then
    echo "Hinweis: zandrel ist auf $chip mit $baud Baud eingestellt; das bietet die virtuelle Platine nicht."
    echo "Die virtuelle Platine läuft mit 8031/8051 bei 2400 Baud; in zandrel unter"
    echo "„Einstellungen“ passend einstellen."
    chip=8031 baud=2400
fi

# An example program under the object-file extension the open dialog offers.
example_src=""
for f in "$bin/examples/counter.hex" "$bin/examples/"*.hex; do
    if [ -z "$example_src" ] && [ -f "$f" ]; then example_src="$f"; fi
done
example=""
if [ -n "$example_src" ]; then
    base=$(basename "$example_src")
    name="${base%.*}"
    example="$name.$extension"
    cp "$example_src" "$bin/$example"
    # Everything the debug session reads beside it under the same name: debug file, map, symbol
    # listing, relocated listing and the source.
    for f in "$(dirname "$example_src")/$name".*; do
        case "${f##*.}" in hex | "$extension") ;; *) cp "$f" "$bin/" ;; esac
    done
fi

log=$(mktemp "${TMPDIR:-/tmp}/zandrel-board.XXXXXX")
board_pid=""
finish() {
    if [ -n "$board_pid" ] && kill -0 "$board_pid" 2>/dev/null; then
        kill "$board_pid" 2>/dev/null || true
        wait "$board_pid" 2>/dev/null || true
    fi
    rm -f "$log"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

"$bin/zandrel-board" --type "$chip" --baud "$baud" --port "COM$port" --dir "$bin" >"$log" 2>&1 &
board_pid=$!
# The board prints its line once the COMn link points at its pseudo-terminal.
for _ in $(seq 100); do
    if grep -q ' -> /dev/' "$log"; then break; fi
    if ! kill -0 "$board_pid" 2>/dev/null; then
        cat "$log" >&2
        echo "Die virtuelle Platine ließ sich nicht starten." >&2
        exit 1
    fi
    sleep 0.1
done
if ! grep -q ' -> /dev/' "$log"; then
    cat "$log" >&2
    echo "Die virtuelle Platine meldet sich nicht." >&2
    exit 1
fi
head -n 1 "$log"

cat <<EOF

Zandrel und die virtuelle Platine ($chip, $baud Baud, COM$port) laufen.
Die ersten Schritte in Zandrel:
  F9   prüft die Verbindung zur Platine („Kommunikation mit Mikrocontroller in Ordnung“)
EOF
if [ -n "$example" ]; then
    cat <<EOF
  F2   öffnet ein Programm: $example wählen (es liegt in $bin)
EOF
else
    cat <<EOF
  F2   öffnet ein Programm im Intel-HEX-Format (Endung .${extension})
EOF
fi
cat <<EOF
  F3   lädt es in die Platine; dann Strg+B für Breakpoints, F7 fortsetzen, F8 Einzelschritt,
       „Watch“ > „SFRs“ und Strg+S für SFRs und Speicher
Reset-Taste der Platine (etwa nach „Ausführen“, das den Monitor taub macht):
  kill -USR1 $board_pid
Beim Beenden von Zandrel wird die Platine mit beendet.

EOF

cd "$bin"
status=0
./zandrel || status=$?
exit "$status"
