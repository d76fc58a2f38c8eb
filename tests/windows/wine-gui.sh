# SPDX-License-Identifier: MIT
# Helpers for driving the real ostrane.exe under Wine on an X server (sourced by the tests).
# The window has no window manager around it: its X window is its client area, where the
# controls sit at their places in the control table.

# start_wine PREFIX: a fresh prefix, booted.
start_wine() {
    # No Mono or Gecko (nothing needs them), and no menu entries or icons in the real home folder.
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
}

# begin_gui_test WORK TOOL...: skips (exit 77) without the tools or an X server; then a fresh
# folder WORK with a booted prefix in it, profile set to the Wine user's folder, fail() counting
# into failures, and the clipboard owner and Wine ended with the script, the prefix (700 MB)
# removed.
begin_gui_test() {
    local work=$1 tool
    shift
    for tool in wine xdotool "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed"; exit 77; }
    done
    [ -n "${DISPLAY:-}" ] || { echo "SKIPPED: no X server (run under xvfb-run)"; exit 77; }
    rm -rf "$work"
    mkdir -p "$work"
    start_wine "$work/prefix"
    profile="$WINEPREFIX/drive_c/users/$(whoami)"
    failures=0
    trap end_gui_test EXIT
}
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
end_gui_test() {
    [ -z "${CLIPBOARD_PID:-}" ] || kill "$CLIPBOARD_PID" 2>/dev/null || true
    end_wine
}
# end_wine: every process of the prefix ended, then the prefix removed.
end_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}

# wait_window NAME-PATTERN [SECONDS [PID]]: prints the id of the first visible window whose name
# matches. Fails after SECONDS, or as soon as the process PID (the program) has ended.
wait_window() {
    local pattern=$1 seconds=${2:-60} pid=${3:-} id
    local deadline=$((SECONDS + seconds))
    while :; do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
            echo "the program ended before a window named '$pattern' showed" >&2
            return 1
        fi
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.1
    done
    echo "no window named '$pattern' within ${seconds}s" >&2
    return 1
}

# wait_exit PID [SECONDS]: the exit status of the process PID (the program) once it has ended;
# 124, as timeout(1) gives, when it still runs after SECONDS.
wait_exit() {
    local deadline=$((SECONDS + ${2:-30}))
    while kill -0 "$1" 2>/dev/null; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "the program still runs after ${2:-30}s" >&2
            return 124
        fi
        sleep 0.1
    done
    wait "$1"
}

# wait_gone ID [SECONDS]
wait_gone() {
    for ((i = 0; i < ${2:-30} * 10; i++)); do
        xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    echo "window $1 still there" >&2
    return 1
}

# The control table, as the build wrote it for scripts (positions in twips; Wine runs at 96 dpi,
# 15 twips a pixel). OSTRANE_CONTROLS names the file; by default the one beside the program.
source "${OSTRANE_CONTROLS:-$(dirname "${exe:-.}")/controls.sh}"

# click_control WINDOW NAME: a click in the middle of the control of that name in the table.
click_control() {
    local name=$2
    xdotool mousemove --sync --window "$1" \
        $(((CONTROL_LEFT[$name] + CONTROL_WIDTH[$name] / 2) / 15)) \
        $(((CONTROL_TOP[$name] + CONTROL_HEIGHT[$name] / 2) / 15)) click 1
}

# click WINDOW CAPTION: the button whose caption (without its "&") that is, as a user finds it.
click() {
    click_control "$1" "${CONTROL_NAMED[$2]}"
}

# click_text_box WINDOW: puts the focus in the text box.
click_text_box() {
    click_control "$1" text1
}

# set_clipboard TEXT-FILE [SECONDS]: another X client serves the file's text; returns once it
# owns the clipboard (it says so on its output, beside the file).
CLIPBOARD_PID=
set_clipboard() {
    local deadline=$((SECONDS + ${2:-10}))
    [ -z "$CLIPBOARD_PID" ] || kill "$CLIPBOARD_PID" 2>/dev/null || true
    xclip -quiet -selection clipboard -t UTF8_STRING -i "$1" >"$1.owner" 2>&1 &
    CLIPBOARD_PID=$!
    until grep -q "^Waiting for selection requests" "$1.owner"; do
        if ! kill -0 "$CLIPBOARD_PID" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
            echo "xclip did not take the clipboard for $1: $(cat "$1.owner")" >&2
            return 1
        fi
        sleep 0.05
    done
}

# clipboard_taken [SECONDS]: waits until another client (the program) has taken the clipboard
# from the one set_clipboard started, which then ends.
clipboard_taken() {
    local deadline=$((SECONDS + ${1:-10}))
    while kill -0 "$CLIPBOARD_PID" 2>/dev/null; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "nothing took the clipboard within ${1:-10}s" >&2
            return 1
        fi
        sleep 0.05
    done
    CLIPBOARD_PID=
}

# clipboard_to FILE: the clipboard's text, as another X client reads it.
clipboard_to() {
    xclip -o -selection clipboard -t UTF8_STRING >"$1"
}

# close_message TITLE [SECONDS]: the message box with that title is there; OK closes it.
close_message() {
    local box
    box=$(wait_window "^$1\$" "${2:-30}") || return 1
    xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
    wait_gone "$box" 30
}
