#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installer under Wine on an X server (run it under xvfb-run): a silent install puts the
# program, its Start-menu shortcut and its uninstaller where Windows users expect them; a copy of
# the program running from another folder neither blocks an install or an uninstall nor is asked
# about; while the installed program runs, a silent install or uninstall fails with a non-zero
# exit code and changes nothing; once it is closed, a silent uninstall leaves nothing behind.
# The uninstaller is run as the registry's QuietUninstallString says, and its exit code is read
# as a script would: it has done its work when it returns.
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
quiet=$(wine reg query "$key" /v QuietUninstallString 2>/dev/null | tr -d '\r' |
    sed -n 's/.*QuietUninstallString *REG_SZ *//p')
[ "$quiet" = '"C:\Program Files\Ostrane\uninstall.exe" /S' ] ||
    fail "QuietUninstallString is '$quiet', not the command run below"
# quiet_uninstall: the uninstaller exactly as QuietUninstallString starts it; its exit status.
quiet_uninstall() {
    wine "C:\\Program Files\\Ostrane\\uninstall.exe" /S
}
# removed_on_return WHAT: once quiet_uninstall has returned 0, the program, its shortcut and its
# entry are gone already; only the uninstaller's own file and the folder may take a moment more
# (they can go only once it has ended).
removed_on_return() {
    [ ! -e "$installed/ostrane.exe" ] || fail "$1 returned with the program still there"
    [ ! -e "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Ostrane.lnk" ] ||
        fail "$1 returned with the shortcut still there"
    wine reg query "$key" >/dev/null 2>&1 && fail "$1 returned with the registry entry still there"
    for ((i = 0; i < 100; i++)); do
        [ -e "$installed" ] || return 0
        sleep 0.1
    done
    fail "$1 left the installed folder for 10 s after it returned"
}
snapshot >"$work/installed.txt"

# A copy of the program in another folder, running: it keeps no file of the installation, so
# installing over it and uninstalling go through without a question, and it runs on.
elsewhere="$profile/Desktop/elsewhere"
mkdir -p "$elsewhere"
cp "$exe" "$elsewhere/ostrane.exe"
wine "C:\\users\\$(whoami)\\Desktop\\elsewhere\\ostrane.exe" >"$work/elsewhere.log" 2>&1 &
copy=$!
copy_window=$(wait_window "^Ostrane - v[0-9.]* - Base64 for text and mail" 120 "$copy") || {
    cat "$work/elsewhere.log"
    exit 1
}
status=0
wine "$setup" /S || status=$?
[ "$status" -eq 0 ] || fail "a copy running elsewhere made the silent install end with $status"
cmp "$installed/ostrane.exe" "$exe" || fail "the install over a copy running elsewhere failed"
status=0
quiet_uninstall || status=$?
[ "$status" -eq 0 ] || fail "a copy running elsewhere made the silent uninstall end with $status"
removed_on_return "the silent uninstall beside a copy running elsewhere"
kill -0 "$copy" 2>/dev/null || fail "the copy running elsewhere ended"
click "$copy_window" Exit
status=0
wait "$copy" || status=$?
[ "$status" -eq 0 ] || fail "the copy running elsewhere ended with $status"
rm -rf "$elsewhere"
status=0
wine "$setup" /S || status=$?
wineserver -w
[ "$status" -eq 0 ] || fail "the silent install again ended with $status"
cmp "$installed/ostrane.exe" "$exe" || fail "the install again did not put the program back"
[ -f "$installed/uninstall.exe" ] || fail "the install again did not put the uninstaller back"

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
# As QuietUninstallString starts it: the uninstaller waits for its work and says by its exit
# code that it removed nothing.
status=0
quiet_uninstall || status=$?
[ "$status" -eq 2 ] || fail "the silent uninstall while the program runs ended with $status, not 2"
unchanged "the uninstaller, started as QuietUninstallString says, while the program runs"

# Closed, the program can be uninstalled, and nothing is left.
click "$window" Exit
status=0
wait "$program" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with $status"
status=0
quiet_uninstall || status=$?
[ "$status" -eq 0 ] || fail "the silent uninstall ended with $status"
removed_on_return "the silent uninstall"
snapshot >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" || fail "the uninstall left the lines above"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "installed, found, kept while running and uninstalled without a trace"
