#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How long Encode and Decode of a 1 MB and a 10 MB text take in the real ostrane.exe under Wine
# (run under xvfb-run). For reference only: Wine is not Windows. Each time runs from the click
# until the text box shows the first line of the result, as seen once before.
#   speed.sh ostrane.exe
set -euo pipefail
exe=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
source "$here/wine-gui.sh"
work=$(dirname "$exe")/wine-speed
rm -rf "$work"
mkdir -p "$work"
start_wine "$work/prefix"
trap '[ -z "$CLIPBOARD_PID" ] || kill "$CLIPBOARD_PID" 2>/dev/null; end_wine' EXIT
wine "$exe" >"$work/wine.log" 2>&1 &
window=$(wait_window "^Ostrane - v" 120)

now() { date +%s.%N; }
# The top of the text box, as the screen shows it, right of where the caret blinks.
box_picture() {
    import -window "$window" -crop 250x30+130+8 rgb:- 2>/dev/null | md5sum
}
# timed BUTTON PICTURE: seconds from clicking BUTTON until the box shows PICTURE (an hour at most).
timed() {
    local t0 t1 deadline=$((SECONDS + 3600))
    t0=$(now)
    click "$window" "$1"
    while [ "$(box_picture)" != "$2" ]; do
        [ "$SECONDS" -lt "$deadline" ] || { echo "the box never showed the result" >&2; return 1; }
        sleep 0.05
    done
    t1=$(now)
    echo "$t0 $t1" | awk '{ printf "%.2f", $2 - $1 }'
}
saved() {
    click "$window" Save
    close_message "Save file" 3600 >/dev/null
}

for megabytes in 1 10; do
    # Mail-like text: lines of 76 letters and digits.
    head -c $((megabytes * 1000000 * 3 / 4)) /dev/urandom | base64 -w 76 | tr '+/' 'ab' \
        >"$work/text.txt"
    # Pasted and encoded once (the X clipboard is slow with large texts under Wine); from then
    # on Decode and Encode turn the box's text back and forth without it.
    set_clipboard "$work/text.txt"
    t0=$(now)
    click "$window" Paste
    click "$window" Encode
    saved
    t1=$(now)
    encoded=$(box_picture)
    click "$window" Decode
    saved
    decoded=$(box_picture)
    profile="$WINEPREFIX/drive_c/users/$(whoami)"
    cmp -s <(tr -d '\r' <"$profile/decoded-64.fil") <(cat "$work/text.txt"; echo) ||
        echo "(decoded text differs)"
    encode=$(timed Encode "$encoded")
    decode=$(timed Decode "$decoded")
    echo "${megabytes} MB: Encode ${encode} s, Decode ${decode} s" \
        "(first Paste and Encode $(echo "$t0 $t1" | awk '{ printf "%.2f", $2 - $1 }') s)"
done
click "$window" Exit
