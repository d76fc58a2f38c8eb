#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A GoogleTest program that runs once (under Wine, on a virtual X server of its own) while each of
# its cases is a CTest test of its own, reading its result from that run: passed; failed, with
# GoogleTest's messages; or skipped (status 77), with its reason. A failing case is never hidden
# by a skipped one, and a program that ends early fails every case it did not finish.
#   gtest-cases.sh list CASES COMMAND...   the cases COMMAND --gtest_list_tests names, Suite.Case
#                                          a line, into CASES
#   gtest-cases.sh run REPORT XML COMMAND...
#                                          COMMAND --gtest_output=xml:XML (XML is how the program
#                                          names the file REPORT), its output shown and kept in
#                                          REPORT.log, each case's result into REPORT.cases/. A
#                                          case that runs longer than OSTRANE_CASE_SECONDS (120)
#                                          is stopped, and the program with it. Fails when it
#                                          could not give every case a result.
#   gtest-cases.sh case REPORT Suite.Case  the case's result from that run
set -uo pipefail
mode=$1
shift
case $mode in
list)
  cases=$1
  shift
  "$@" --gtest_list_tests >"$cases.out" || { cat "$cases.out" >&2; exit 1; }
  # Suites start at the left ("Suite." or "Values/Suite."), their cases are indented, with any
  # parameter after a "#".
  awk '/^[^ ]/ { suite = $1 } /^  [^ ]/ { print suite $1 }' "$cases.out" >"$cases.new"
  rm "$cases.out"
  [ -s "$cases.new" ] || { echo "gtest-cases.sh: $* lists no cases" >&2; exit 1; }
  mv "$cases.new" "$cases"
  ;;
run)
  report=$(realpath -m "$1")
  xml=$2
  shift 2
  rm -rf "$report" "$report.cases" "$report.log"
  limit=${OSTRANE_CASE_SECONDS:-120}
  "$@" "--gtest_output=xml:$xml" >"$report.log" 2>&1 &
  program=$!
  trap 'kill "$program" 2>/dev/null' EXIT
  # Each case has its time from its start on: the output says when the next one starts.
  started=0
  deadline=$((SECONDS + limit))
  stopped=
  while kill -0 "$program" 2>/dev/null; do
    sleep 0.2
    now=$(grep -c '^\[ RUN      \] ' "$report.log")
    if [ "$now" != "$started" ]; then
      started=$now
      deadline=$((SECONDS + limit))
    elif [ "$SECONDS" -ge "$deadline" ]; then
      stopped=$limit
      kill "$program" 2>/dev/null
    fi
  done
  wait "$program"
  status=$?
  trap - EXIT
  cat "$report.log"
  python3 - "$report" "$status" "$stopped" <<'PY'
import os
import re
import signal
import sys
import xml.etree.ElementTree as ET

report, status, stopped = sys.argv[1], int(sys.argv[2]), sys.argv[3]
results = {}  # Suite.Case -> (outcome, text), in the order they ran
try:
    for case in ET.parse(report).getroot().iter("testcase"):
        name = f"{case.get('classname')}.{case.get('name')}"
        failures = case.findall("failure")
        skipped = case.find("skipped")
        if failures:
            results[name] = ("failed", "\n".join(f.text or f.get("message") for f in failures))
        elif case.get("result") == "skipped":
            # Where it was skipped, then why.
            results[name] = ("skipped", skipped.get("message") if skipped is not None else "")
        else:
            results[name] = ("passed", "")
    whole = True
except (OSError, ET.ParseError):
    whole = False

# Without a whole report the program ended early: what its output shows stands, the case it
# was in fails, and so does every case after it.
if stopped:
    ended = f"ran for more than {stopped} s, and the program was stopped"
elif status > 128 or status < 0:
    number = status - 128 if status > 128 else -status
    try:
        ended = f"the program was killed by {signal.Signals(number).name}"
    except ValueError:
        ended = f"the program ended with status {status}"
else:
    ended = f"the program ended with status {status}"
running = None
if not whole:
    sections = {}
    try:
        with open(report + ".log", errors="replace") as log:
            for line in log:
                start = re.match(r"\[ RUN      \] (\S+)", line)
                end = re.match(r"\[ +(OK|FAILED|SKIPPED) +\] (\S+)( \(|$)", line)
                if start:
                    running = start.group(1)
                    sections[running] = []
                elif end and end.group(2) == running:
                    outcome = {"OK": "passed", "FAILED": "failed", "SKIPPED": "skipped"}
                    results[running] = (outcome[end.group(1)], "".join(sections[running]))
                    running = None
                elif running:
                    sections[running].append(line)
    except OSError:
        pass
    if running:
        during = f"this case {ended}" if stopped else f"{ended} while this case ran"
        results[running] = ("failed", "".join(sections[running]) + f"FAIL {during}")
if running:
    after = f"{running} {ended}" if stopped else f"{ended} during {running}"
elif stopped:
    after = f"the program ran {stopped} s without starting or ending a case, and was stopped"
else:
    after = ended

os.mkdir(report + ".cases")
counts = {"passed": 0, "failed": 0, "skipped": 0}
for name, (outcome, text) in results.items():
    counts[outcome] += 1
    with open(os.path.join(report + ".cases", name.replace("/", "%")), "w") as out:
        out.write(f"{outcome}\n{text}\n")
with open(os.path.join(report + ".cases", "%unfinished"), "w") as out:
    if whole:
        out.write("failed\nFAIL the program's report has no result for this case\n")
    else:
        out.write(f"failed\nFAIL this case did not run: {after}\n")
summary = (f"{len(results)} cases ran: {counts['failed']} failed, {counts['skipped']} skipped "
           "(each is reported as a test of its own)")
if whole:
    # GoogleTest ends with 1 when a case failed and 0 when none did; anything else is the
    # program's own failure, after its cases.
    if status != (1 if counts["failed"] else 0):
        sys.exit(f"FAIL {after}, after its {len(results)} cases")
    print(summary)
elif running:
    print(f"{summary}; {after}, and every case after it fails")
else:
    sys.exit(f"FAIL {after} without a whole report, in no case")
PY
  ;;
case)
  report=$1
  name=$2
  result="$report.cases/${name//\//%}"
  # A case the run did not reach fails as the run ended.
  [ -f "$result" ] || result="$report.cases/%unfinished"
  [ -f "$result" ] || { echo "FAIL $name: no result from its program's run"; exit 1; }
  { read -r outcome; cat; } <"$result"
  case $outcome in
    passed) echo "[       OK ] $name" ;;
    failed) echo "[  FAILED  ] $name"; exit 1 ;;
    skipped) echo "[  SKIPPED ] $name"; exit 77 ;;
    *) echo "FAIL $name: '$outcome' is no result"; exit 1 ;;
  esac
  ;;
*)
  echo "gtest-cases.sh: unknown mode '$mode' (list, run or case)" >&2
  exit 2
  ;;
esac
