#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real ostrane.exe under Wine on an X server (run it under xvfb-run): found by its caption,
# buttons clicked, the clipboard fed and read by other X clients, Save compared byte for byte
# with the file in the Wine user's profile folder, a Save that fails, access keys typed inside
# the text box, a whole message through the part chooser, Open Mail (its key and the command
# line), and Exit.
#   exe_test.sh ostrane.exe
set -euo pipefail
exe=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
source "$here/wine-gui.sh"
work=$(dirname "$exe")/wine-gui-test
begin_gui_test "$work" xclip python3

# expect MODE IN OUT: what the program should make of a text (UTF-8 files). The text box holds
# the text with CR LF line breaks, and that is what Encode encodes.
expect() {
    python3 - "$@" <<'PY'
import base64, sys
mode, src, dst = sys.argv[1:]
text = open(src, encoding="utf-8", newline="").read().replace("\n", "\r\n")
if mode == "encoded-wrapped":
    b = base64.b64encode(text.encode("cp1252")).decode()
    out = "".join(b[i:i + 80] + "\n" for i in range(0, len(b), 80)).encode()
elif mode == "encoded-file":
    out = base64.b64encode(text.encode("cp1252")) + b"\r\n"
elif mode == "decoded-file":
    out = text.encode("cp1252") + b"\r\n"
open(dst, "wb").write(out)
PY
}

wine "$exe" >"$work/wine.log" 2>&1 &
pid=$!
window=$(wait_window "^Ostrane - v[0-9.]* - Base64 for text and mail" 120 "$pid") || {
    cat "$work/wine.log"
    exit 1
}
echo "window $window: $(xdotool getwindowname "$window")"

# A mail-like text: accents, the euro sign, a no-break space, a tab and several lines.
printf 'Grüße aus Köln,\n1\xc2\xa0000 \xe2\x82\xac \xe2\x80\x93 caf\xc3\xa9\tok\n\nlast line' >"$work/text.txt"

# Paste, Encode, Copy: the wrapped encoding, as the X clipboard sees it (LF line breaks). The
# program takes each click in turn; Copy has happened once it has taken the clipboard.
set_clipboard "$work/text.txt"
click "$window" Paste
click "$window" Encode
click "$window" Copy
clipboard_taken || fail "Copy after Encode did not take the clipboard"
clipboard_to "$work/copied.txt"
expect encoded-wrapped "$work/text.txt" "$work/want.txt"
cmp -s "$work/copied.txt" "$work/want.txt" || fail "Encode then Copy: $(head -c 200 "$work/copied.txt")"

# Save: the encoding unwrapped plus CR LF, in the profile folder.
click "$window" Save
close_message "Save file" || fail "no 'Save file' message after saving the encoding"
expect encoded-file "$work/text.txt" "$work/want.fil"
cmp "$profile/encoded-64.fil" "$work/want.fil" || fail "encoded-64.fil differs"

# Paste the wrapped encoding back, Decode, Copy: the text again, every character kept.
set_clipboard "$work/copied.txt"
click "$window" Paste
click "$window" Decode
click "$window" Copy
clipboard_taken || fail "Copy after Decode did not take the clipboard"
clipboard_to "$work/decoded.txt"
cmp -s "$work/decoded.txt" "$work/text.txt" || fail "Decode then Copy: $(od -c "$work/decoded.txt" | head -5)"
click "$window" Save
close_message "Save file" || fail "no 'Save file' message after saving the decoding"
expect decoded-file "$work/text.txt" "$work/want.fil"
cmp "$profile/decoded-64.fil" "$work/want.fil" || fail "decoded-64.fil differs"

# Save As by Ctrl+Shift+S from inside the text box: the file the user names holds the result's
# bytes alone.
click_text_box "$window"
xdotool key ctrl+shift+s
dialog=$(wait_window "^Save Result As\$" 30) || fail "Ctrl+Shift+S showed no Save As dialog"
if [ -n "$dialog" ]; then
    # It takes keys once it shows (the file name has the focus), wherever the pointer is over
    # the program's windows.
    xdotool key ctrl+a
    xdotool type --delay 20 'C:\users\'"$(whoami)"'\picked.bin'
    xdotool key Return
    wait_gone "$dialog" 30 || fail "the Save As dialog stayed open"
    close_message "Save file" || fail "no 'Save file' message after Save As"
    expect decoded-file "$work/text.txt" "$work/want.fil"
    head -c -2 "$work/want.fil" >"$work/want.bin"
    cmp "$profile/picked.bin" "$work/want.bin" || fail "picked.bin differs"
fi

# A Save that fails: the old file is read-only; it stays as it was and the user is told.
cp "$profile/decoded-64.fil" "$work/before.fil"
chmod a-w "$profile/decoded-64.fil"
click "$window" Save
close_message "Save error" || fail "no 'Save error' message for a read-only file"
cmp "$profile/decoded-64.fil" "$work/before.fil" || fail "the read-only file changed"
chmod u+w "$profile/decoded-64.fil"

# Access keys with the focus inside the text box: Alt+P pastes, Alt+E encodes, Alt+S saves. The
# program takes clicks and keys in the order they come; the message says all three are done.
printf 'typed by keys' >"$work/keys.txt"
set_clipboard "$work/keys.txt"
click_text_box "$window"
xdotool key alt+p
click_text_box "$window"
xdotool key alt+e
click_text_box "$window"
xdotool key alt+s
close_message "Save file" || fail "Alt+S from the text box did not save"
expect encoded-file "$work/keys.txt" "$work/want.fil"
cmp "$profile/encoded-64.fil" "$work/want.fil" || fail "Alt+P, Alt+E, Alt+S: encoded-64.fil differs"

# Tab leaves the text box for the buttons in their tab order: Paste first, then Copy; Space
# presses the one with the focus. Copy has happened once the program has taken the clipboard,
# and it holds the pasted text only if Paste came first.
printf 'reached by Tab' >"$work/tab.txt"
set_clipboard "$work/tab.txt"
click_text_box "$window"
xdotool key Tab space
xdotool key Tab space
clipboard_taken || fail "Tab, Space, Tab, Space from the text box did not take the clipboard"
clipboard_to "$work/copied.txt"
cmp -s "$work/copied.txt" "$work/tab.txt" ||
    fail "Tab, Space, Tab, Space from the text box: clipboard holds '$(cat "$work/copied.txt")'"

# A UTF-8 part pasted whole: its header ticks the UTF-8 box, the box and Copy show its real
# text, Save writes its exact bytes. Then Alt+U from the text box shows the result again as
# Windows-1252, and once more as UTF-8.
printf -- '--0000abc\nContent-Type: text/plain; charset="UTF-8"\n\nR3LDvMOfZSBhdXMgS8O2bG4=\n--0000abc--\n' \
    >"$work/utf8-part.txt"
set_clipboard "$work/utf8-part.txt"
click "$window" Paste
click "$window" Decode
close_message "Project1" || fail "no header message for the UTF-8 part"
close_message "Project1" || fail "no trailer message for the UTF-8 part"
click "$window" Copy
clipboard_to "$work/copied.txt"
[ "$(cat "$work/copied.txt")" = "Grüße aus Köln" ] ||
    fail "a UTF-8 part shows '$(cat "$work/copied.txt")', not its text"
click "$window" Save
close_message "Save file" || fail "no 'Save file' message after saving the UTF-8 part"
printf 'Grüße aus Köln\r\n' | cmp - "$profile/decoded-64.fil" || fail "the UTF-8 part's bytes differ"
# shows TEXT: within 10 s, Copy puts TEXT on the clipboard.
shows() {
    for ((i = 0; i < 50; i++)); do
        click "$window" Copy
        clipboard_to "$work/copied.txt"
        [ "$(cat "$work/copied.txt")" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}
for shown in "GrÃ¼ÃŸe aus KÃ¶ln" "Grüße aus Köln"; do
    click_text_box "$window"
    xdotool key alt+u
    shows "$shown" || fail "after Alt+U the box shows '$(cat "$work/copied.txt")', not '$shown'"
done

# Files to Base64: Ctrl+O from the text box, a binary file with CR, LF and NUL bytes named in
# the dialog; its bytes are encoded exactly, as GNU base64 encodes them.
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR\r\r\n\n\xff\0end' >"$profile/pixel.png"
click_text_box "$window"
xdotool key ctrl+o
dialog=$(wait_window "^Encode File\$" 30) || fail "Ctrl+O showed no Encode File dialog"
if [ -n "$dialog" ]; then
    xdotool key ctrl+a
    xdotool type --delay 20 'C:\users\'"$(whoami)"'\pixel.png'
    xdotool key Return
    wait_gone "$dialog" 30 || fail "the Encode File dialog stayed open"
    click "$window" Save
    close_message "Save file" || fail "no 'Save file' message after encoding a file"
    { base64 -w 0 "$profile/pixel.png"; printf '\r\n'; } >"$work/want.fil"
    cmp "$profile/encoded-64.fil" "$work/want.fil" || fail "the file's encoding differs"
fi

# A whole multipart message pasted: Decode asks which part in a small dialog listing the two
# attachments. Enter takes the first (chosen at first), Down and Enter the second, Escape none
# and changes nothing. Save writes the part's bytes as Python's email package decodes them.
structure="$here/../data/mail/structure"
python3 - "$structure/multipart.expected" "$work" <<'PY'
import sys
part = None
for line in open(sys.argv[1]):
    key, _, value = line.rstrip("\n").partition(" ")
    if key == "part":
        part = value
    elif key == "bytes":
        open("%s/part%s.bin" % (sys.argv[2], part), "wb").write(bytes.fromhex(value) + b"\r\n")
PY
# choose KEY...: Decode, and the keys in the part chooser once it shows.
choose() {
    local chooser
    click "$window" Decode
    chooser=$(wait_window '^Decode Which Part\?$' 30) || { fail "Decode showed no part chooser"; return 1; }
    xdotool windowfocus --sync "$chooser" 2>/dev/null || true
    xdotool key "$@"
    wait_gone "$chooser" 30 || fail "the part chooser stayed open after $*"
}
# take_first_choice WHAT [SECONDS]: Enter in the part chooser that WHAT opened.
take_first_choice() {
    local chooser
    chooser=$(wait_window '^Decode Which Part\?$' "${2:-30}") || { fail "$1: no part chooser"; return 1; }
    xdotool windowfocus --sync "$chooser" 2>/dev/null || true
    xdotool key Return
    wait_gone "$chooser" 30 || fail "$1: the part chooser stayed open after Return"
}
for keys in Return "Down Return"; do
    set_clipboard "$structure/multipart.eml"
    click "$window" Paste
    # shellcheck disable=SC2086
    if choose $keys; then
        close_message "Project1" || fail "$keys: no header message for the part taken"
        close_message "Project1" || fail "$keys: no tail message for the part taken"
        # The UTF-8 box is still ticked from above: the notes say how many bytes are no UTF-8.
        close_message "Project1" || fail "$keys: no notes on the bytes that are no UTF-8"
        click "$window" Save
        close_message "Save file" || fail "$keys: no 'Save file' message for the part taken"
        want=$work/part2.bin
        [ "$keys" = Return ] || want=$work/part3.bin
        cmp "$profile/decoded-64.fil" "$want" || fail "$keys: the part's bytes differ"
    fi
done
set_clipboard "$structure/multipart.eml"
click "$window" Paste
if choose Escape; then
    if xdotool search --onlyvisible --name '^Project1$' >/dev/null 2>&1; then
        fail "Escape in the part chooser: a message showed"
    fi
    click "$window" Copy
    clipboard_taken || fail "Copy after Escape did not take the clipboard"
    clipboard_to "$work/copied.txt"
    cmp -s "$work/copied.txt" "$structure/multipart.eml" ||
        fail "Escape in the part chooser changed the box: $(head -c 200 "$work/copied.txt")"
fi

# Open Mail: Ctrl+Shift+O from the text box, a message saved in an mbox named in the dialog.
# It holds a text and an attachment: Enter in the part chooser takes the attachment.
cp "$structure/mbox.eml" "$profile/saved.mbox"
click_text_box "$window"
xdotool key ctrl+shift+o
dialog=$(wait_window "^Open Mail\$" 30) || fail "Ctrl+Shift+O showed no Open Mail dialog"
if [ -n "$dialog" ]; then
    xdotool key ctrl+a
    xdotool type --delay 20 'C:\users\'"$(whoami)"'\saved.mbox'
    xdotool key Return
    wait_gone "$dialog" 30 || fail "the Open Mail dialog stayed open"
    take_first_choice "Open Mail"
    for what in header tail; do
        close_message "Project1" || fail "Open Mail: no $what message"
    done
    click "$window" Save
    close_message "Save file" || fail "no 'Save file' message after Open Mail"
    printf 'kept in an mbox\r\n' | cmp - "$profile/decoded-64.fil" || fail "Open Mail: the part's bytes differ"
fi

# Enter presses the button with the focus: Tab from the text box to Encode (the fourth stop).
printf 'pressed by Enter' >"$work/enter.txt"
set_clipboard "$work/enter.txt"
click "$window" Paste
click_text_box "$window"
xdotool key Tab Tab Tab Tab Return
click "$window" Save
close_message "Save file" || fail "no 'Save file' message after Enter on Encode"
expect encoded-file "$work/enter.txt" "$work/want.fil"
cmp "$profile/encoded-64.fil" "$work/want.fil" || fail "Enter on Encode: encoded-64.fil differs"

# Exit ends the program with status 0.
click "$window" Exit
status=0
wait_exit "$pid" 30 || status=$?
[ "$status" -eq 0 ] || fail "Exit: status $status"

# A mail file on the command line is opened and decoded once the window shows.
wine "$exe" 'C:\users\'"$(whoami)"'\saved.mbox' >>"$work/wine.log" 2>&1 &
pid=$!
window=$(wait_window "^Ostrane - v[0-9.]* - Base64 for text and mail" 120 "$pid") ||
    fail "no window with a mail file on the command line"
if [ -n "$window" ]; then
    take_first_choice "a mail file on the command line" 60
    for what in header tail; do
        close_message "Project1" 60 || fail "a mail file on the command line: no $what message"
    done
    click "$window" Copy
    clipboard_to "$work/copied.txt"
    [ "$(cat "$work/copied.txt")" = "kept in an mbox" ] ||
        fail "a mail file on the command line shows '$(cat "$work/copied.txt")'"
    click "$window" Exit
    status=0
    wait_exit "$pid" 30 || status=$?
    [ "$status" -eq 0 ] || fail "Exit after a mail file: status $status"
fi

# At 144 dpi every control and the window itself are half as large again: the client area, at
# 10 twips a pixel.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wineserver -w
wine "$exe" >>"$work/wine.log" 2>&1 &
pid=$!
window=$(wait_window "^Ostrane - v[0-9.]* - Base64 for text and mail" 120 "$pid") ||
    fail "no window at 144 dpi"
if [ -n "$window" ]; then
    size=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
    want=$(((CLIENT_WIDTH + 5) / 10))x$(((CLIENT_HEIGHT + 5) / 10))
    [ "$size" = "$want" ] || fail "at 144 dpi the window is $size, not $want"
    xdotool mousemove --sync --window "$window" \
        $(((CONTROL_LEFT[Command2] + CONTROL_WIDTH[Command2] / 2) / 10)) \
        $(((CONTROL_TOP[Command2] + CONTROL_HEIGHT[Command2] / 2) / 10)) click 1
    status=0
    wait_exit "$pid" 30 || status=$?
    [ "$status" -eq 0 ] || fail "Exit at 144 dpi: status $status"
fi

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all checks passed"
