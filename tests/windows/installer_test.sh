#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installer under Wine on an X server (run it under xvfb-run): a silent install puts the
# program, its Start-menu shortcut and its uninstaller where Windows users expect them; while
# the installed program runs, a silent install or uninstall fails with a non-zero exit code and
# changes nothing; once it is closed, a silent uninstall leaves nothing behind.
#   installer_test.sh ostrane-VERSION-setup.exe ostrane.exe
set -euo pipefail
setup=$(realpath "$1")
exe=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
source "$here/wine-gui.sh"
work=$(dirname "$setup")/wine-installer-test
begin_gui_test "$work"
drive="$WINEPREFIX/drive_c"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrane'
# Everything a user could find afterwards: files outside the temporary folders, and registry.
# Once every process of the prefix has ended, the registry files hold all of it.
snapshot() {
    wineserver -w
    (cd "$drive" && find . -path ./users -prune -o -path ./windows/temp -prune -o -print | sort)
    grep -i ostrane "$WINEPREFIX"/*.reg || true
}
# The same while the program runs: the registry as the running Wine has it.
snapshot_running() {
    (cd "$drive" && find . -path ./users -prune -o -path ./windows/temp -prune -o -print | sort)
    wine reg query "$key" /s 2>&1 | tr -d '\r' || true
}
snapshot >"$work/before.txt"

status=0
wine "$setup" /S || status=$?
wineserver -w
[ "$status" -eq 0 ] || fail "the silent install ended with $status"
installed="$drive/Program Files/Ostrane"
cmp "$installed/ostrane.exe" "$exe" || fail "the installed program is not the one built"
[ -f "$installed/uninstall.exe" ] || fail "no uninstaller"
[ -f "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Ostrane.lnk" ] ||
    fail "no Start-menu shortcut"
wine reg query "$key" >"$work/key.txt" 2>/dev/null || fail "no uninstall entry in the registry"
grep -q 'DisplayVersion.*1\.01' "$work/key.txt" || fail "uninstall entry without the version"
grep -q 'UninstallString.*uninstall.exe' "$work/key.txt" || fail "uninstall entry without its command"
snapshot >"$work/installed.txt"

# The installed program runs: installing again or uninstalling changes nothing and says so by
# its exit code.
wine "C:\\Program Files\\Ostrane\\ostrane.exe" >"$work/wine.log" 2>&1 &
program=$!
window=$(wait_window "^Ostrane - v[0-9.]* - Base64 for text and mail" 120) || {
    cat "$work/wine.log"
    exit 1
}
snapshot_running >"$work/running.txt"
unchanged() {
    snapshot_running >"$work/now.txt"
    diff "$work/running.txt" "$work/now.txt" || fail "$1 changed the lines above"
}
status=0
wine "$setup" /S || status=$?
[ "$status" -ne 0 ] || fail "a silent install while the program runs ended with 0"
unchanged "a silent install while the program runs"
# With _?= the uninstaller runs where it is and its exit code is its own. The folder follows
# unquoted, as the uninstaller wants it: as two words, which Wine joins with a space.
status=0
wine "C:\\Program Files\\Ostrane\\uninstall.exe" /S '_?=C:\Program' 'Files\Ostrane' || status=$?
[ "$status" -ne 0 ] || fail "a silent uninstall while the program runs ended with 0"
unchanged "a silent uninstall while the program runs"
# As Windows starts it: a copy of itself in the temporary folder (Temp\~nsu*.tmp\Un.exe), which
# the first one does not wait for. Done once this prefix has no such copy left.
copy_running() {
    local pid
    for pid in $(pgrep -f 'nsu.*Un[.]exe'); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
    done
    return 1
}
wine "C:\\Program Files\\Ostrane\\uninstall.exe" /S
for ((i = 0; i < 600; i++)); do
    copy_running || break
    sleep 0.1
done
copy_running && fail "the uninstaller's copy still runs after 60 s"
unchanged "the uninstaller, started as Windows starts it, while the program runs"

# Closed, the program can be uninstalled, and nothing is left.
click "$window" Exit
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status"
status=0
wine "C:\\Program Files\\Ostrane\\uninstall.exe" /S || status=$?
[ "$status" -eq 0 ] || fail "the silent uninstall ended with $status"
# The uninstaller copies itself away and returns at once: wait for every process of the prefix.
snapshot >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" || fail "the uninstall left the lines above"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "installed, found, kept while running and uninstalled without a trace"
