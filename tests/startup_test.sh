#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program from outside, as a user starts it.
#   startup_test.sh cli PROGRAM VERSION  its command line, and start-up with no usable display
#   startup_test.sh destroyed PROGRAM    on Xvfb: the window destroyed by another X client
#   startup_test.sh latin1-home PROGRAM  on Xvfb: a home folder whose name is not UTF-8
#   startup_test.sh bus PROGRAM          on Xvfb: no session bus, and no daemon left behind
#   startup_test.sh fatal-warnings PROGRAM  on Xvfb: Qt's warnings made fatal, one of them due
#   startup_test.sh keeps-nothing PROGRAM  on Xvfb: a run that uses the file dialogs writes
#                                          nothing into a fresh home folder
set -uo pipefail
mode=$1
program=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run NAME STATUS STDOUT-PATTERN STDERR-PATTERN -- COMMAND...: the command's exit status, its
# standard output (a pattern, or empty for none) and its standard error (one line matching the
# pattern, or empty for none).
run() {
  local name=$1 status=$2 out=$3 err=$4
  shift 5
  timeout 30 "$@" >"$scratch/out" 2>"$scratch/err"
  check "$name" "$?" "$status" "$out" "$err"
}

# check NAME GOT STATUS STDOUT-PATTERN STDERR-PATTERN: as run, for a command that has run, its
# output in $scratch/out and $scratch/err.
check() {
  local name=$1 got=$2 status=$3 out=$4 err=$5
  [ "$got" = "$status" ] || fail "$name: exit status $got, expected $status"
  if [ -z "$out" ]; then
    [ ! -s "$scratch/out" ] || fail "$name: unexpected output: $(cat "$scratch/out")"
  else
    grep -Eq -- "$out" "$scratch/out" || fail "$name: output lacks /$out/: $(cat "$scratch/out")"
  fi
  if [ -z "$err" ]; then
    [ ! -s "$scratch/err" ] || fail "$name: unexpected stderr: $(cat "$scratch/err")"
  else
    [ "$(wc -l <"$scratch/err")" = 1 ] || fail "$name: stderr is not one line: $(cat "$scratch/err")"
    grep -Eq -- "$err" "$scratch/err" || fail "$name: stderr lacks /$err/: $(cat "$scratch/err")"
  fi
  echo "ran: $name"
}

case $mode in
cli)
  version=$3
  # No display at all, so that nothing here can open a window; Qt's choice left to the program.
  bare=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE)
  # An X display number with no server behind it.
  for n in $(seq 4242 4342); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { none=":$n"; break; }
  done
  hint="; to run it without a screen: xvfb-run -a $program\$"
  usage="^Usage: ostrane \[options\]"
  run "help" 0 "$usage" "" -- "${bare[@]}" "$program" --help
  run "help, short" 0 "$usage" "" -- "${bare[@]}" "$program" -h
  grep -q -- "-h, --help" "$scratch/out" && grep -q -- "-v, --version" "$scratch/out" ||
    fail "help does not list -h, --help and -v, --version"
  run "version" 0 "^Ostrane $version\$" "" -- "${bare[@]}" "$program" --version
  run "version, short" 0 "^Ostrane $version\$" "" -- "${bare[@]}" "$program" -v
  [ "$(wc -l <"$scratch/out")" = 1 ] || fail "version is not one line"
  run "unknown option" 2 "" "unknown option '--bogus'" -- "${bare[@]}" "$program" --bogus
  run "a second mail file" 2 "" "unexpected argument 'b.eml': the program opens one mail file" -- \
    "${bare[@]}" "$program" a.eml b.eml
  # One mail file is taken: with no display the window cannot open to decode it.
  run "a mail file, DISPLAY unset" 1 "" "DISPLAY is not set$hint" -- "${bare[@]}" "$program" a.eml
  run "option without its value" 2 "" "'-platform' needs a value" -- \
    "${bare[@]}" "$program" -platform
  run "DISPLAY unset" 1 "" "DISPLAY is not set$hint" -- "${bare[@]}" "$program"
  run "DISPLAY empty" 1 "" "DISPLAY is empty$hint" -- "${bare[@]}" DISPLAY= "$program"
  run "no X server" 1 "" "no X server answers at DISPLAY=$none.*$hint" -- \
    "${bare[@]}" DISPLAY="$none" "$program"
  run "-display with no X server" 1 "" "no X server answers at DISPLAY=$none.*$hint" -- \
    "${bare[@]}" DISPLAY=:0 "$program" -display "$none"
  run "DISPLAY garbage" 1 "" "DISPLAY=garbage is not a display name.*$hint" -- \
    "${bare[@]}" DISPLAY=garbage "$program"
  run "Wayland without a compositor" 1 "" "no Wayland compositor at $scratch/wayland-0.*$hint" -- \
    "${bare[@]}" QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR="$scratch" "$program"
  # Qt ends the program at its first warning, as it was asked to (SIGABRT): the warning is said.
  run "DISPLAY unset, warnings fatal" 134 "" \
    "^$program: cannot start: .*QT_FATAL_WARNINGS is set.*could not connect to display" -- \
    "${bare[@]}" QT_FATAL_WARNINGS=1 "$program"
  ;;
fatal-warnings)
  # On a display, but without XDG_RUNTIME_DIR, which Qt warns about; the warning made fatal.
  # The program's own error output goes to a file: the shells on the way report the abort too.
  env -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM QT_FATAL_WARNINGS=1 \
    bash "$(dirname "$0")/xvfb.sh" bash -c '
      timeout 30 "$1" >"$2/out" 2>"$2/err"
      echo $? >"$2/status"' _ "$program" "$scratch" 2>/dev/null
  check "XDG_RUNTIME_DIR unset, warnings fatal" "$(cat "$scratch/status")" 134 "" \
    "^$program: cannot start: .*QT_FATAL_WARNINGS is set.*XDG_RUNTIME_DIR not set"
  ;;
keeps-nothing)
  home="$scratch/home"
  mkdir "$home"
  printf 'kept?' >"$scratch/input.txt"
  # A file encoded through Encode File's dialog, Save As's dialog opened and cancelled, then
  # Exit: nothing of it is kept for the next run.
  env -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$home" \
    bash "$(dirname "$0")/xvfb.sh" bash -c '
    source "$2"
    start_window "$1" "^Ostrane - " || { echo "no window appeared" >&2; exit 1; }
    # dialog KEYS TITLE TYPED: KEYS open the dialog TITLE; TYPED (and Return), or Escape, ends it.
    dialog() {
      local box i
      xdotool windowfocus --sync "$id" key "$1"
      for i in $(seq 1 100); do
        box=$(xdotool search --onlyvisible --name "^$2\$" | head -n1)
        [ -n "$box" ] && break
        sleep 0.1
      done
      [ -n "$box" ] || { echo "$1 showed no dialog $2" >&2; exit 1; }
      if [ -n "$3" ]; then
        xdotool windowfocus --sync "$box" key ctrl+a type "$3"
        xdotool key Return
      else
        xdotool windowfocus --sync "$box" key Escape
      fi
      for i in $(seq 1 100); do xdotool getwindowname "$box" >/dev/null 2>&1 || return 0; sleep 0.1; done
      echo "the dialog $2 stayed open" >&2
      exit 1
    }
    dialog ctrl+o "Encode File" "$3"
    dialog ctrl+shift+s "Save Result As" ""
    xdotool windowfocus --sync "$id" key alt+x
    wait "$pid"
  ' _ "$program" "$(dirname "$0")/start_window.sh" "$scratch/input.txt" >"$scratch/log" 2>&1
  status=$?
  [ "$status" = 0 ] || fail "the run ended with status $status: $(cat "$scratch/log")"
  kept=$(cd "$home" && find . -mindepth 1 -type f)
  [ -z "$kept" ] || fail "a run kept these in the home folder: $kept"
  echo "ran: $mode"
  ;;
destroyed | latin1-home | bus)
  if [ "$mode" = bus ] && ! command -v dbus-launch >/dev/null; then
    echo "SKIPPED: dbus-launch is not installed, so the program could not start a bus anyway"
    exit 77
  fi
  home="$scratch/home"
  [ "$mode" = latin1-home ] && home=$(printf '%s/h-\xe9' "$scratch")
  mkdir "$home"
  # Marks the program and whatever it starts, to find them afterwards.
  mark="OSTRANE_STARTUP_TEST=$$"
  env -u QT_QPA_PLATFORM -u DBUS_SESSION_BUS_ADDRESS HOME="$home" "$mark" \
    bash "$(dirname "$0")/xvfb.sh" bash -c '
    source "$2"
    start_window "$1" "^Ostrane - " || { echo "no window appeared" >&2; exit 1; }
    xdotool windowclose "$id"
    for i in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      echo "still running 10 s after its window was destroyed" >&2
      kill "$pid"
    fi
    wait "$pid"
  ' _ "$program" "$(dirname "$0")/start_window.sh" >"$scratch/log" 2>&1
  status=$?
  if [ "$mode" != bus ]; then
    [ "$status" = 0 ] || fail "exit status $status after the window was destroyed: $(cat "$scratch/log")"
  else
    # What the program started may take a moment to follow it out; 3 s at most.
    marked() {
      local environ
      for environ in /proc/[0-9]*/environ; do
        grep -qxz -- "$mark" "$environ" 2>/dev/null && basename "$(dirname "$environ")"
      done
    }
    deadline=$((SECONDS + 3))
    while left=$(marked) && [ -n "$left" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    for pid in $left; do
      fail "left running: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
      kill "$pid" 2>/dev/null
    done
    [ ! -e "$home/.dbus" ] || fail "created ~/.dbus"
  fi
  echo "ran: $mode"
  ;;
esac
[ "$failures" = 0 ]
