#!/usr/bin/env bash
# The real program on a real (virtual) display with a window manager: start it, type, click, read
# the windows it shows, close it; and a program whose description is damaged fails to start.
# usage: end_to_end.sh <depositor-check> <depositor-check-broken>
set -euo pipefail

if [ "${1:-}" != --inner ]; then
    unset QT_QPA_PLATFORM
    exec timeout 150 xvfb-run -a -s "-screen 0 1024x768x24" "$0" --inner "$@"
fi
shift
program=$1
broken=$2
export FORMS_SILENT=1
work=$(mktemp -d)
trap 'kill $(jobs -p) $(cat "$work/bus.pid" 2>/dev/null) 2>/dev/null || true; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/../../../scripts/window-manager.sh"
# Every wait below is for a state, polled, and gives up after this many seconds: a loaded machine
# (the sanitizer build on two busy cores) can take many seconds to start the program or to answer
# the window manager, and the whole run stays inside its own timeout.
bound=30
# Waits for a visible window whose name matches the pattern; prints its id.
wait_window() {
    local id end=$((SECONDS + bound))
    while [ "$SECONDS" -lt "$end" ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        sleep 0.1
    done
    return 1
}
wait_gone() {
    local end=$((SECONDS + bound))
    while [ "$SECONDS" -lt "$end" ]; do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# A window the main window opens is its dialog: transient for it (no task-bar entry of its own,
# kept above it, minimised with it).
belongs_to_main() {
    local owner
    owner=$(xprop -id "$1" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*' || true)
    [ -n "$owner" ] && [ $((owner)) = $((main)) ] ||
        fail "$2 is not transient for the main window: $(xprop -id "$1" WM_TRANSIENT_FOR)"
    xprop -id "$1" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_DIALOG' ||
        fail "$2 is not a dialog: $(xprop -id "$1" _NET_WM_WINDOW_TYPE)"
}
map_state() { xwininfo -id "$1" | sed -n 's/^ *Map State: //p'; }
wait_map_state() { # <window> <state>
    local end=$((SECONDS + bound))
    while [ "$SECONDS" -lt "$end" ]; do
        [ "$(map_state "$1")" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

# Keys go to the active window: make a window active and wait until it is. The window manager
# hands the focus over only once the program answers it, so the request is repeated each second,
# not each poll.
activate() {
    local end=$((SECONDS + bound)) asked=-1
    while [ "$SECONDS" -lt "$end" ]; do
        if [ "$asked" != "$SECONDS" ]; then
            xdotool windowactivate "$1" >/dev/null 2>&1 || true
            asked=$SECONDS
        fi
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "window $1 did not become active within $bound s"
}

start_window_manager "$work/openbox.log" "$bound" ||
    fail "the window manager did not start within $bound s"

caption='رقم کنترلي شناسه واريز کننده'
# Window titles as the window system has them: a left-to-right line (LRM) of the caption and the
# application title, each isolated in its own direction (FSI ... PDI). xdotool searches WM_NAME,
# the caption alone; _NET_WM_NAME has the application title appended.
lrm=$'\xe2\x80\x8e' fsi=$'\xe2\x81\xa8' pdi=$'\xe2\x81\xa9'
titled() { echo "$lrm$fsi$1$pdi — ${fsi}depositor-check$pdi"; }
result_name="^$lrm${fsi}رقم کنترلي$pdi\$"
report_name="^$lrm${fsi}depositor-check$pdi\$"
"$program" >"$work/out.log" 2>&1 &
pid=$!
main=$(wait_window "^$lrm$fsi$caption") || fail "the main window did not appear"
echo "main window: $(xdotool getwindowname "$main")"
[ "$(xdotool getwindowname "$main")" = "$(titled "$caption")" ] ||
    fail "the main window's title is not the isolated caption and application title"
xprop -id "$main" WM_CLASS | grep -qF '= "depositor-check", "depositor-check"' ||
    fail "the window's class is not the program's: $(xprop -id "$main" WM_CLASS)"
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$WIDTH" = 338 ] && [ "$HEIGHT" = 208 ] || fail "main window is ${WIDTH}x${HEIGHT}, not 338x208"
cx=$((X + WIDTH / 2)); cy=$((Y + HEIGHT / 2))
[ $((cx - 512)) -ge -2 ] && [ $((cx - 512)) -le 2 ] && [ $((cy - 384)) -ge -2 ] && [ $((cy - 384)) -le 2 ] ||
    fail "main window is not centred: centre at $cx,$cy"

# The program's icon is on the window for panels and switchers (it comes after the first paint).
icons=0
for _ in $(seq 100); do
    icons=$(xprop -id "$main" _NET_WM_ICON 2>/dev/null | grep -c 'Icon (' || true)
    [ "$icons" -gt 0 ] && break
    sleep 0.1
done
[ "$icons" -gt 0 ] || fail "the main window has no icon (_NET_WM_ICON)"
echo "icon: $icons sizes"

activate "$main"
# The entry field has the focus: typing goes there. Letters are refused.
xdotool type --delay 20 "12a345"
# The button: 120,128 on the panel, which starts 1 pixel in.
xdotool mousemove --window "$main" 161 141 click 1
result=$(wait_window "$result_name") || fail "no result window"
echo "result window: $(xdotool getwindowname "$result")"
[ "$(xdotool getwindowname "$result")" = "$(titled 'رقم کنترلي')" ] ||
    fail "the result window's title is not the isolated caption and application title"
belongs_to_main "$result" "the result window"
# Ctrl+C in the result window copies the check number, as the platform's message box copies its
# text.
clipboard_is() { # <text>: waits until the clipboard holds it
    for _ in $(seq 100); do
        [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
activate "$result"
xdotool key ctrl+c
clipboard_is 01 || fail "Ctrl+C in the result window: the clipboard has '$(xclip -o -selection clipboard 2>/dev/null)', not 01"
echo "Ctrl+C in the result window: 01 copied"
# The result window keeps its size: the window manager neither maximises it nor resizes it by
# Alt and the right button. A request that the window manager does carry out, made after those,
# tells when it has dealt with them.
size_of() { eval "$(xdotool getwindowgeometry --shell "$1")"; echo "${WIDTH}x$HEIGHT"; }
handled() { # <window>: the window manager has dealt with what was asked of it before
    wmctrl -i -r "$1" -b add,above
    for _ in $(seq 100); do
        xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE && break
        sleep 0.1
    done
    wmctrl -i -r "$1" -b remove,above
}
result_size=$(size_of "$result")
xprop -id "$result" WM_NORMAL_HINTS | grep -q "program specified maximum size: ${result_size/x/ by }" ||
    fail "the result window's largest size is not its size ($result_size): $(xprop -id "$result" WM_NORMAL_HINTS)"
wmctrl -i -r "$result" -b add,maximized_vert,maximized_horz
eval "$(xdotool getwindowgeometry --shell "$result")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 10)) keydown alt mousedown 3 \
    mousemove $((X + WIDTH / 2 + 60)) $((Y + HEIGHT + 40)) mouseup 3 keyup alt
handled "$result"
[ "$(size_of "$result")" = "$result_size" ] ||
    fail "the result window was $result_size and is $(size_of "$result") after a maximise and an Alt+drag"
xprop -id "$result" _NET_WM_STATE | grep -q MAXIMIZED && fail "the result window is maximised"
echo "the result window keeps its size: $result_size"
xdotool windowminimize "$main"
wait_map_state "$result" IsUnMapped || fail "the result window stayed on screen, its owner minimised"
xdotool windowactivate "$main" >/dev/null 2>&1 || true
wait_map_state "$result" IsViewable || fail "the result window did not come back with its owner"
activate "$result"
xdotool key Return
wait_gone "$result_name" || fail "the result window did not close"

# Keyboard only, the window activated again first: back to the field, type, Tab to the button,
# Space shows the result, Escape closes it; the focus is back on the button, so Space shows it
# again, and Shift+Tab reaches the field.
activate "$main"
xdotool key shift+Tab
xdotool type --delay 20 "58"
xdotool key Tab space
wait_window "$result_name" >/dev/null || fail "keyboard: no result window"
# Come in by Shift+Tab, the field had its text selected: the result is 58's alone.
xdotool key ctrl+c
clipboard_is 00 ||
    fail "keyboard: 58 typed after Shift+Tab shows $(xclip -o -selection clipboard 2>/dev/null), not 00"
xdotool key Escape
wait_gone "$result_name" || fail "keyboard: Escape did not close the result window"
xdotool key space
wait_window "$result_name" >/dev/null ||
    fail "keyboard: the focus did not come back to the button after the result window"
xdotool key Escape
wait_gone "$result_name" || fail "keyboard: the result window did not close again"
xdotool key shift+Tab
xdotool type --delay 20 "-"
xdotool key Tab space
wait_window "$report_name" >/dev/null || fail "keyboard: Shift+Tab, type: no error report"
xdotool key Return
wait_gone "$report_name" || fail "keyboard: the error report did not close"
xdotool key space
wait_window "$report_name" >/dev/null ||
    fail "keyboard: the focus did not come back to the button after the error report"
xdotool key Return
wait_gone "$report_name" || fail "keyboard: the error report did not close again"
echo "keyboard only: passed"

# A minus sign passes the key filter but is not a digit: only the error report.
activate "$main"
xdotool mousemove --window "$main" 120 76 click 1
xdotool key ctrl+a BackSpace
xdotool type --delay 20 "12-45"
xdotool mousemove --window "$main" 161 141 click 1
report=$(wait_window "$report_name") || fail "no error report"
echo "error report: $(xdotool getwindowname "$report")"
belongs_to_main "$report" "the error report"
# It is centred over the main window, frame and all, as the platform's message box is.
frame_centre() { # <window>: the centre of the window with the window manager's frame, "x y"
    local l r t b x y w h
    read -r x y w h <<<"$(xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF }
        /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
        END { print x, y, w, h }')"
    read -r l r t b <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)"
    echo "$((x - ${l:-0} + (w + ${l:-0} + ${r:-0}) / 2)) $((y - ${t:-0} + (h + ${t:-0} + ${b:-0}) / 2))"
}
centred_over_main() {
    local rx ry mx my
    read -r rx ry <<<"$(frame_centre "$report")"
    read -r mx my <<<"$(frame_centre "$main")"
    [ $((rx - mx)) -ge -1 ] && [ $((rx - mx)) -le 1 ] && [ $((ry - my)) -ge -1 ] && [ $((ry - my)) -le 1 ]
}
for _ in $(seq 100); do centred_over_main && break; sleep 0.1; done
centred_over_main ||
    fail "the error report's centre is at $(frame_centre "$report"), the main window's at $(frame_centre "$main")"
echo "error report: centred over the main window at $(frame_centre "$report")"
activate "$report"
xdotool key Return
wait_gone "$report_name" || fail "the error report did not close"

# A spreadsheet cell copies with its line break: the field keeps the one line, so the number
# has its result and no error report.
printf '12345\n' | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
for _ in $(seq 100); do
    [ "$(xclip -o -selection clipboard 2>/dev/null)" = 12345 ] && break
    sleep 0.1
done
activate "$main"
xdotool mousemove --window "$main" 120 76 click 1
xdotool key ctrl+a ctrl+v
xdotool mousemove --window "$main" 161 141 click 1
result=$(wait_window "$result_name") ||
    fail "pasted 12345 with a line break: no result window$(xdotool search --onlyvisible --name "$report_name" >/dev/null 2>&1 && echo ', an error report instead')"
echo "pasted a line: $(xdotool getwindowname "$result")"
activate "$result"
xdotool key Return
wait_gone "$result_name" || fail "the result window did not close"

# The main window's place and size, as "x y width height".
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$main")"
    echo "$X $Y $WIDTH $HEIGHT"
}
# Waits until the main window's place and size are "$1"; prints them when they never are.
wait_geometry() {
    local end=$((SECONDS + bound))
    while [ "$SECONDS" -lt "$end" ]; do
        [ "$(geometry)" = "$1" ] && return 0
        sleep 0.05
    done
    geometry
    return 1
}
# Presses the left button at a point of the main window (x, y from its top-left corner, or from
# its far side when negative: -1 is the last pixel) and drags
# by (dx, dy) in 1 px steps; after each step the window is where the drag has brought it:
# `follows` says which of left, top, width, height follow the pointer (1) or stay (0), with -1
# for a width or height that shrinks as the pointer goes right or down.
drag_check() {
    local what=$1 x=$2 y=$3 dx=$4 dy=$5 fl=$6 ft=$7 fw=$8 fh=$9
    read -r x0 y0 w0 h0 <<<"$(geometry)"
    [ "$x" -lt 0 ] && x=$((w0 + x))
    [ "$y" -lt 0 ] && y=$((h0 + y))
    xdotool mousemove $((x0 + x)) $((y0 + y)) mousedown 1
    local steps=$(( ${dx#-} > ${dy#-} ? ${dx#-} : ${dy#-} )) i px py want
    for i in $(seq "$steps"); do
        px=$((dx * i / steps)); py=$((dy * i / steps))
        xdotool mousemove $((x0 + x + px)) $((y0 + y + py))
        # Below the drag threshold the window may stay; from there on it follows exactly.
        [ $(( ${px#-} + ${py#-} )) -lt 3 ] && continue
        want="$((x0 + fl * px)) $((y0 + ft * py)) $((w0 + fw * px)) $((h0 + fh * py))"
        got=$(wait_geometry "$want") || { xdotool mouseup 1; fail "$what: after $px,$py the window is $got, not $want"; }
    done
    xdotool mouseup 1
    echo "$what: followed the pointer by $dx,$dy"
}
activate "$main"
# A double click on the title bar still maximises and restores: the move that its first press
# started has ended with no way.
before=$(geometry)
read -r X Y _ _ <<<"$before"
xdotool mousemove $((X + 150)) $((Y + 10)) click --repeat 2 --delay 80 1
got=$(wait_geometry "0 0 1024 768") || fail "a double click on the title bar did not maximise: $got"
xdotool mousemove 150 10 click --repeat 2 --delay 80 1
got=$(wait_geometry "$before") || fail "a second double click did not restore: $got, not $before"
echo "double click on the title bar: maximised and restored"
drag_check "title bar" 150 10 40 20 1 1 0 0
drag_check "title bar back" 200 12 -30 -25 1 1 0 0
# The outermost pixel of each edge and the bottom corners resize.
drag_check "left edge's outer pixel" 0 100 -20 0 1 0 -1 0
drag_check "right edge's outer pixel" -1 100 25 0 0 0 1 0
drag_check "bottom edge's outer pixel" 150 -1 0 15 0 0 0 1
drag_check "bottom-left corner's outer pixel" 0 -1 -10 12 1 0 -1 1
drag_check "bottom-right corner's outer pixel" -1 -1 12 10 0 0 1 1
# A press that the program takes only after the pointer has moved on (a busy machine): the window
# still follows the pointer's whole way from the press, not from where the pointer was when the
# program got to it. The program is stopped while the pointer moves.
late_drag_check() {
    local what=$1 x=$2 y=$3 dx=$4 dy=$5 fl=$6 ft=$7 fw=$8 fh=$9 i got
    read -r x0 y0 w0 h0 <<<"$(geometry)"
    [ "$x" -lt 0 ] && x=$((w0 + x))
    [ "$y" -lt 0 ] && y=$((h0 + y))
    kill -STOP "$pid"
    xdotool mousemove $((x0 + x)) $((y0 + y)) mousedown 1
    for i in $(seq 4); do
        xdotool mousemove $((x0 + x + dx * i / 4)) $((y0 + y + dy * i / 4))
    done
    kill -CONT "$pid"
    local want="$((x0 + fl * dx)) $((y0 + ft * dy)) $((w0 + fw * dx)) $((h0 + fh * dy))"
    got=$(wait_geometry "$want") || { xdotool mouseup 1; fail "$what, taken late: the window is $got, not $want"; }
    xdotool mouseup 1
    echo "$what, taken late: followed the pointer by $dx,$dy"
}
late_drag_check "title bar" 150 10 8 4 1 1 0 0
late_drag_check "right edge's outer pixel" -1 100 4 0 0 0 1 0
late_drag_check "left edge's outer pixel" 0 100 -4 0 1 0 -1 0

# Closing the main window ends the program with exit code 0 and leaves no window.
activate "$main"
xdotool key alt+F4
end=$((SECONDS + bound))
while [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after its window was closed"
status=0; wait "$pid" || status=$?
[ "$status" = 0 ] || fail "exit code $status after closing the window"
xdotool search --onlyvisible --name "^$lrm$fsi$caption" >/dev/null 2>&1 && fail "a window stayed open"
echo "closed: exit code 0"

# Maximised, the title-bar buttons reach the screen's edges, as a native title bar's do: the top
# edge above the maximise button (the second from the right: 21 px wide, 3 px from the close
# button, which is 3 px from the end) restores the window, and the screen's top-right pixel closes
# it.
"$program" >"$work/corner.log" 2>&1 &
pid=$!
main=$(wait_window "^$lrm$fsi$caption") || fail "corner: the main window did not appear"
activate "$main"
before=$(geometry)
read -r X Y _ _ <<<"$before"
xdotool mousemove $((X + 150)) $((Y + 10)) click --repeat 2 --delay 80 1
got=$(wait_geometry "0 0 1024 768") || fail "corner: a double click did not maximise: $got"
xdotool mousemove $((1024 - 3 - 21 - 3 - 10)) 0 click 1
got=$(wait_geometry "$before") ||
    fail "corner: a click on the top edge above the maximise button did not restore: $got"
xdotool mousemove $((X + 150)) $((Y + 10)) click --repeat 2 --delay 80 1
got=$(wait_geometry "0 0 1024 768") || fail "corner: a double click did not maximise again: $got"
xdotool mousemove 1023 0 click 1
end=$((SECONDS + bound))
while [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "corner: a click on the screen's top-right pixel did not close the window"
status=0; wait "$pid" || status=$?
[ "$status" = 0 ] || fail "corner: exit code $status"
echo "maximised: the top edge restored, the top-right pixel closed (exit code 0)"

# The display is whatever the toolkit can reach: with the socket file hidden (a private /tmp),
# the abstract socket still serves.
if unshare -rm true 2>/dev/null; then
    unshare -rm sh -c 'mount -t tmpfs tmpfs /tmp/.X11-unix && exec "$0"' "$program" \
        >"$work/hidden.log" 2>&1 &
    hpid=$!
    hidden=$(wait_window "^$lrm$fsi$caption") ||
        fail "with the socket file hidden, no window: $(cat "$work/hidden.log")"
    kill -TERM "$hpid"
    status=0; wait "$hpid" || status=$?
    [ "$status" = 0 ] || fail "with the socket file hidden: exit code $status"
    echo "socket file hidden: the window came, exit code 0"
else
    echo "socket file hidden: not checked (no mount namespace here)"
fi

# Without a session bus the program goes without: no bus of its own (dbus-launch, a dbus-daemon)
# outlives it. With the session's bus at its standard place it connects to it, as a screen
# reader needs.
bus_processes() { # on this display
    local p
    for p in $(pgrep -x dbus-daemon) $(pgrep -x dbus-launch); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "DISPLAY=$DISPLAY" && echo "$p"
    done
    return 0
}
run_closed() { # <log> env...: starts the program, waits for its window, ends it as log-off does
    local log=$1 status=0
    shift
    # shellcheck disable=SC2086 # the wrapper is words: a command and its options, or none
    env "$@" FORMS_SILENT=1 $run_wrapper "$program" >"$log" 2>&1 &
    run_pid=$!
    wait_window "^$lrm$fsi$caption" >/dev/null || fail "no window ($*): $(cat "$log")"
    on_run_shown
    kill -TERM "$run_pid"
    wait "$run_pid" || status=$?
    [ "$status" = 0 ] || fail "exit code $status ($*)"
}
on_run_shown() { :; }
run_wrapper=
rundir=$work/runtime
mkdir -m 700 "$rundir"
no_bus_left() {
    for _ in $(seq 20); do [ -z "$(bus_processes)" ] && return 0; sleep 0.1; done
    fail "without a session bus, the program left a bus running: $(
        for p in $(bus_processes); do tr '\0' ' ' <"/proc/$p/cmdline"; echo; done)"
}
no_bus_left # after the runs above, with the environment's bus or none
run_closed "$work/nobus.log" -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$rundir"
no_bus_left
echo "no session bus: none left running"
dbus-daemon --session --fork --address="unix:path=$rundir/bus" --print-pid=1 >"$work/bus.pid"
bus=unix:path=$rundir/bus
connected=
on_run_shown() {
    local name
    for _ in $(seq 100); do
        for name in $(dbus-send --bus="$bus" --print-reply --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.ListNames | grep -o '":[0-9.]*"' | tr -d '"'); do
            [ "$(dbus-send --bus="$bus" --print-reply --dest=org.freedesktop.DBus / \
                org.freedesktop.DBus.GetConnectionUnixProcessID string:"$name" 2>/dev/null |
                awk '/uint32/ { print $2 }')" = "$run_pid" ] && connected=$name
        done
        [ -n "$connected" ] && return 0
        sleep 0.1
    done
}
run_closed "$work/bus.log" -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$rundir"
kill "$(cat "$work/bus.pid")" && rm "$work/bus.pid"
[ -n "$connected" ] || fail "the program did not connect to the session's bus at $rundir/bus"
echo "the session's bus: connected as $connected"

# A font folder whose Tahoma is damaged, or is no font file at all, is not used: the texts draw in
# the stand-in font, not blank, and the start neither waits on the file nor reads it without end
# (held to an address space limit here, where the sanitizers' own reservations allow one).
mkdir "$work/fonts"
tahoma=/usr/share/wine/fonts/tahoma.ttf
limit="prlimit --as=4000000000 --"
[[ $(ldd "$program") == *libasan* ]] && limit=
damage() { # <case>: puts that Tahoma into the folder
    rm -f "$work/fonts/tahoma.ttf"
    case $1 in
    cut) head -c 43000 "$tahoma" >"$work/fonts/tahoma.ttf" ;;
    fifo) mkfifo "$work/fonts/tahoma.ttf" ;;
    zero) ln -s /dev/zero "$work/fonts/tahoma.ttf" ;;
    glyf) # its glyph data zeroed, the table directory whole
        python3 - "$tahoma" "$work/fonts/tahoma.ttf" <<'PY'
import struct, sys
b = bytearray(open(sys.argv[1], "rb").read())
for i in range(struct.unpack(">H", b[4:6])[0]):
    tag, _, at, n = struct.unpack(">4sIII", b[12 + 16 * i:28 + 16 * i])
    if tag == b"glyf":
        b[at:at + n] = bytes(n)
open(sys.argv[2], "wb").write(b)
PY
        ;;
    esac
}
ink=
on_run_shown() {
    local id
    id=$(wait_window "^$lrm$fsi$caption")
    # The label «شناسه واريز کننده», 101x16 at 202,65: its dark pixels.
    for _ in $(seq 50); do
        import -window "$id" "$work/font.png"
        ink=$(convert "$work/font.png" -crop 101x16+202+65 +repage -colorspace Gray -threshold 50% \
            -negate -format '%[fx:round(mean*w*h)]' info:)
        [ "$ink" -gt 20 ] && return 0
        sleep 0.1
    done
}
while IFS='|' read -r what how; do
    damage "$how"
    ink=0
    run_wrapper=$limit
    run_closed "$work/font.log" FORMS_FONT_DIR="$work/fonts"
    run_wrapper=
    [ "$ink" -gt 20 ] || fail "with $what as the font file the label draws blank ($ink dark pixels)"
    echo "$what as the font file: the label has $ink dark pixels"
done <<'CASES'
a file cut short|cut
a FIFO|fifo
a link to /dev/zero|zero
glyph data zeroed|glyf
CASES

# Whatever the machine has, a start prints nothing, and a display that cannot be reached ends the
# start with one line naming it, and exit code 1: with XDG_RUNTIME_DIR set and without it (where
# the toolkit and libwayland would each say so), with the toolkit's Wayland plugin and without it
# (hidden in a mount namespace of the run's own where the machine has it).
platforms=$(dirname "$(ls /usr/lib/*/qt6/plugins/platforms/libqxcb.so | head -n 1)")
plugins="as installed"
if ls "$platforms"/libqwayland-*.so >/dev/null 2>&1 && unshare -rm true 2>/dev/null; then
    mkdir "$work/platforms"
    for f in "$platforms"/*.so; do
        case $(basename "$f") in libqwayland-*) ;; *) cp "$f" "$work/platforms/" ;; esac
    done
    printf '#!/bin/sh\nmount --bind "%s" "%s" && exec "$@"\n' "$work/platforms" "$platforms" \
        >"$work/without-wayland"
    chmod +x "$work/without-wayland"
    plugins="as installed|hidden"
elif ls "$platforms"/libqwayland-*.so >/dev/null 2>&1; then
    echo "the Wayland plugin hidden: not checked (no mount namespace here)"
else
    echo "the Wayland plugin: not installed here, checked without it only"
fi
mkdir -m 700 "$work/xdg"
IFS='|' read -ra plugin_cases <<<"$plugins"
for runtime in unset set; do
    for plugin in "${plugin_cases[@]}"; do
        machine="XDG_RUNTIME_DIR $runtime, Wayland plugin $plugin"
        runtime_env=(-u XDG_RUNTIME_DIR)
        [ "$runtime" = set ] && runtime_env=(XDG_RUNTIME_DIR="$work/xdg")
        run_wrapper=
        [ "$plugin" = hidden ] && run_wrapper="unshare -rm $work/without-wayland"
        on_run_shown() { :; }
        run_closed "$work/start.log" "${runtime_env[@]}"
        [ ! -s "$work/start.log" ] || fail "$machine: a start printed: $(cat "$work/start.log")"
        while IFS='|' read -r setting named; do
            status=0
            # shellcheck disable=SC2086 # the setting and the wrapper are words for env
            env "${runtime_env[@]}" env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $setting $run_wrapper \
                "$program" </dev/null >"$work/unreachable.out" 2>"$work/unreachable.err" ||
                status=$?
            what="$machine, $setting"
            [ "$status" = 1 ] ||
                fail "$what: exit code $status, not 1: $(cat "$work/unreachable.err")"
            [ "$(wc -l <"$work/unreachable.err")" = 1 ] ||
                fail "$what: not one line on standard error: $(cat "$work/unreachable.err")"
            grep -qF -- "$named" "$work/unreachable.err" ||
                fail "$what: the report does not name $named: $(cat "$work/unreachable.err")"
            grep -q "make run" "$work/unreachable.err" &&
                fail "$what: a build instruction in the report"
            echo "$what: $(cat "$work/unreachable.err")"
        done <<'CASES'
-u DISPLAY DISPLAY=bogus:0|bogus:0
-u DISPLAY DISPLAY=localhost:179|localhost:179
-u DISPLAY WAYLAND_DISPLAY=wayland-99|wayland-99
QT_QPA_PLATFORM=foo|'foo'
CASES
    done
done
run_wrapper=

# Start-up with a damaged description: a report naming the line, then exit code 1.
"$broken" >"$work/broken.log" 2>&1 &
bpid=$!
box=$(wait_window "^$lrm${fsi}depositor-check-broken$pdi\$") || fail "no start-up failure report"
activate "$box"
xdotool key Return
status=0; wait "$bpid" || status=$?
[ "$status" = 1 ] || fail "broken description: exit code $status, not 1"
grep -q "TFORM1([0-9]*): unknown property 'MaxLenght'" "$work/broken.log" ||
    fail "start-up report does not name the line and property: $(cat "$work/broken.log")"
echo "broken description: $(cat "$work/broken.log")"
echo "end to end: passed"
