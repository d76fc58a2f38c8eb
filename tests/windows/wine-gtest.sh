#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Windows test program runs once under Wine (a fresh prefix for each case would take minutes)
# and writes GoogleTest's report; each of its cases is then a CTest test of its own that reads its
# result there. A case that cannot run is reported skipped with its reason, and a failing case is
# never hidden by a skipped one.
#   wine-gtest.sh list PROGRAM.exe CASES   the program's cases, Suite.Case a line, into CASES
#   wine-gtest.sh run PROGRAM.exe REPORT   every case under Wine (wine-run.sh), the XML report
#                                          into REPORT; fails when the program did not run to its
#                                          end (the cases' own failures are theirs to report)
#   wine-gtest.sh case REPORT Suite.Case   the case's result: passed; failed, with GoogleTest's
#                                          messages; or skipped (status 77), with its reason
set -euo pipefail
here=$(dirname "$(realpath "$0")")
mode=$1
case $mode in
list)
  program=$(realpath "$2")
  cases=$3
  # A prefix kept for listing alone (booting one takes seconds); one listing at a time in it.
  prefix="$(dirname "$program")/wineprefix-list"
  OSTRANE_WINE_PREFIX=$prefix flock "$prefix.lock" \
    bash "$here/wine-run.sh" "$program" --gtest_list_tests >"$cases.out"
  # Suites start at the left ("Suite." or "Values/Suite."), their cases are indented, with any
  # parameter after a "#".
  awk '/^[^ ]/ { suite = $1 } /^  [^ ]/ { print suite $1 }' "$cases.out" >"$cases.new"
  rm "$cases.out"
  [ -s "$cases.new" ] || { echo "wine-gtest.sh: $program lists no cases" >&2; exit 1; }
  mv "$cases.new" "$cases"
  ;;
run)
  program=$2
  report=$(realpath -m "$3")
  rm -f "$report"
  status=0
  # Wine's drive Z: is the root of the Linux file system.
  bash "$here/wine-run.sh" "$program" "--gtest_output=xml:Z:$report" || status=$?
  python3 - "$report" "$status" <<'PY'
import sys
import xml.etree.ElementTree as ET

report, status = sys.argv[1], int(sys.argv[2])
try:
    cases = list(ET.parse(report).getroot().iter("testcase"))
except (OSError, ET.ParseError) as error:
    sys.exit(f"FAIL the program ended with status {status} without a whole report ({error})")
failed = [c for c in cases if c.find("failure") is not None]
skipped = [c for c in cases if c.find("failure") is None and c.get("result") == "skipped"]
# GoogleTest ends with 1 when a case failed and 0 when none did; anything else is the program's.
if status != (1 if failed else 0):
    sys.exit(f"FAIL the program ended with status {status} after {len(cases)} cases, "
             f"{len(failed)} of them failed")
print(f"{len(cases)} cases ran: {len(failed)} failed, {len(skipped)} skipped "
      f"(each reported as a test of its own)")
PY
  ;;
case)
  python3 - "$2" "$3" <<'PY'
import sys
import xml.etree.ElementTree as ET

report, name = sys.argv[1:]
try:
    cases = ET.parse(report).getroot().iter("testcase")
except (OSError, ET.ParseError) as error:
    sys.exit(f"FAIL {name}: no report of its program's run ({error})")
case = next((c for c in cases if f"{c.get('classname')}.{c.get('name')}" == name), None)
if case is None:
    sys.exit(f"FAIL {name}: not in the report of its program's run")
failures = case.findall("failure")
if failures:
    for failure in failures:
        print(failure.text or failure.get("message"))
    sys.exit(f"[  FAILED  ] {name}")
if case.get("result") == "skipped":
    skipped = case.find("skipped")
    # Where it was skipped, then why.
    print(f"[  SKIPPED ] {name}")
    print(skipped.get("message") if skipped is not None else "no reason given")
    sys.exit(77)
print(f"[       OK ] {name} ({case.get('time')} s)")
PY
  ;;
*)
  echo "wine-gtest.sh: unknown mode '$mode' (list, run or case)" >&2
  exit 2
  ;;
esac
