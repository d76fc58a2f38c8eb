#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installer under Wine: a silent install puts the program, its Start-menu shortcut and its
# uninstaller where Windows users expect them; a silent uninstall leaves nothing behind.
#   installer_test.sh ostrane-VERSION-setup.exe ostrane.exe
set -euo pipefail
setup=$(realpath "$1")
exe=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
source "$here/wine-gui.sh"
command -v wine >/dev/null || { echo "SKIPPED: wine is not installed"; exit 77; }
# Nothing here shows a window.
unset DISPLAY

work=$(dirname "$setup")/wine-installer-test
rm -rf "$work"
mkdir -p "$work"
start_wine "$work/prefix"
trap 'wineserver -k 2>/dev/null || true' EXIT
drive="$WINEPREFIX/drive_c"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Ostrane'
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# Everything a user could find afterwards: files outside the temporary folders, and registry.
snapshot() {
    wineserver -w
    (cd "$drive" && find . -path ./users -prune -o -path ./windows/temp -prune -o -print | sort)
    grep -i ostrane "$WINEPREFIX"/*.reg || true
}
snapshot >"$work/before.txt"

wine "$setup" /S
wineserver -w
installed="$drive/Program Files/Ostrane"
cmp "$installed/ostrane.exe" "$exe" || fail "the installed program is not the one built"
[ -f "$installed/uninstall.exe" ] || fail "no uninstaller"
[ -f "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Ostrane.lnk" ] ||
    fail "no Start-menu shortcut"
wine reg query "$key" >"$work/key.txt" 2>/dev/null || fail "no uninstall entry in the registry"
grep -q 'DisplayVersion.*1\.01' "$work/key.txt" || fail "uninstall entry without the version"
grep -q 'UninstallString.*uninstall.exe' "$work/key.txt" || fail "uninstall entry without its command"

# The uninstaller copies itself away and returns at once: wait for every process of the prefix.
wine "C:\\Program Files\\Ostrane\\uninstall.exe" /S
wineserver -w
snapshot >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" || fail "the uninstall left the lines above"

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "installed, found and uninstalled without a trace"
