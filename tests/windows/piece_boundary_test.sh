#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real ostrane.exe under Wine on an X server (run it under xvfb-run): the text control takes
# a text in pieces of 2,048 UTF-16 units, and texts whose line breaks and surrogate pairs fall on
# every place around those boundaries come back exactly. Paste then Copy gives the pasted text;
# Encode then Save writes the Base64 of exactly the pasted text; Paste of that Base64, Decode and
# Copy give the text again. The clipboard is fed and read by other X clients.
#   piece_boundary_test.sh ostrane.exe
set -euo pipefail
exe=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
source "$here/wine-gui.sh"
work=$(dirname "$exe")/wine-boundary-test
begin_gui_test "$work" xclip python3
mkdir -p "$work/texts"

# The texts, as the X clipboard carries them (UTF-8, LF line breaks). Positions count in the
# box's text: UTF-16 units, each line break CR LF. NAME.txt is the text; NAME.b64 its Base64 in
# lines of 76 for Decode, and NAME.fil what Save writes after Encode, where Windows-1252 has
# every character.
python3 - "$work/texts" <<'PY'
import base64, os, sys
folder = sys.argv[1]
piece = 2048

def units(s):
    return len(s.encode("utf-16-le")) // 2

def at_boundaries(mark):
    # mark (box form) starting 3 units before boundary 1, 2 before boundary 2 ... 1 after
    # boundary 5: every offset at which a mark of up to 4 units meets a boundary
    box = ""
    for boundary, offset in enumerate(range(-3, 2), start=1):
        box += "x" * (boundary * piece + offset - units(box)) + mark
    return box + "tail"

texts = {
    "breaks": at_boundaries("\r\n"),
    "blank-lines": at_boundaries("\r\n\r\n"),
    "pairs": at_boundaries("\U0001F600"),
    "pairs-and-breaks": at_boundaries("\U0001F600\r\n"),
}
texts["breaks-only"] = "\r\n" * (3 * piece // 2)
texts["x-then-breaks-only"] = "x" + "\r\n" * (3 * piece // 2)
texts["lines-of-one-x"] = "x\r\n" * piece
texts["lines-of-one-pair"] = "\U0001F600\r\n" * piece
texts["x-then-pairs-only"] = "x" + "\U0001F600" * (3 * piece // 2)
for name, box in texts.items():
    assert units(box) > 2 * piece
    with open(os.path.join(folder, name + ".txt"), "w", encoding="utf-8", newline="") as f:
        f.write(box.replace("\r\n", "\n"))
    try:
        data = box.encode("cp1252")
    except UnicodeEncodeError:
        continue
    encoded = base64.b64encode(data)
    with open(os.path.join(folder, name + ".fil"), "wb") as f:
        f.write(encoded + b"\r\n")
    with open(os.path.join(folder, name + ".b64"), "wb") as f:
        f.write(b"".join(encoded[i:i + 76] + b"\n" for i in range(0, len(encoded), 76)))
PY

wine "$exe" >"$work/wine.log" 2>&1 &
window=$(wait_window "^Ostrane - v[0-9.]* - Base64 for text and mail" 120) || {
    cat "$work/wine.log"
    exit 1
}

# copied_to FILE: the clipboard's text once the program has taken the clipboard over from the
# X client that fed it (that client then ends).
copied_to() {
    local i
    for ((i = 0; i < 600; i++)); do
        kill -0 "$CLIPBOARD_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$CLIPBOARD_PID" 2>/dev/null; then
        echo "(Copy did not take the clipboard within 60 s)" >"$1"
        return
    fi
    clipboard_to "$1"
}
# differs WANT GOT: where two files part, for the message.
differs() {
    cmp "$1" "$2" 2>&1 | head -1 || true
}

for text in "$work"/texts/*.txt; do
    name=$(basename "$text" .txt)
    set_clipboard "$text"
    click "$window" Paste
    click "$window" Copy
    copied_to "$work/copied.txt"
    cmp -s "$text" "$work/copied.txt" ||
        fail "$name: Paste then Copy changed the text ($(differs "$text" "$work/copied.txt"))"

    [ -f "${text%.txt}.fil" ] || continue
    rm -f "$profile/encoded-64.fil"
    click "$window" Encode
    click "$window" Save
    if close_message "Save file"; then
        cmp -s "${text%.txt}.fil" "$profile/encoded-64.fil" ||
            fail "$name: Encode then Save did not write the Base64 of the pasted text" \
                "($(differs "${text%.txt}.fil" "$profile/encoded-64.fil"))"
    else
        fail "$name: no 'Save file' message after Encode and Save"
    fi

    set_clipboard "${text%.txt}.b64"
    click "$window" Paste
    click "$window" Decode
    click "$window" Copy
    copied_to "$work/decoded.txt"
    cmp -s "$text" "$work/decoded.txt" ||
        fail "$name: Decode then Copy did not give the text back" \
            "($(differs "$text" "$work/decoded.txt"))"
done

click "$window" Exit
if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "every text came back exactly"
