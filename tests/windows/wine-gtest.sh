#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Windows test program runs once under Wine (a fresh prefix for each case would take minutes)
# and writes GoogleTest's report; each of its cases is then a CTest test of its own that reads its
# result there. A case that cannot run is reported skipped with its reason, and a failing case is
# never hidden by a skipped one.
#   wine-gtest.sh list PROGRAM.exe CASES   the program's cases, Suite.Case a line, into CASES
#   wine-gtest.sh run PROGRAM.exe REPORT   every case under Wine (wine-run.sh), the XML report
#                                          into REPORT and each case's result into REPORT.cases/;
#                                          fails when the program did not run to its end (the
#                                          cases' own failures are theirs to report)
#   wine-gtest.sh case REPORT Suite.Case   the case's result from that run: passed; failed, with
#                                          GoogleTest's messages; or skipped (status 77), with its
#                                          reason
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
  rm -rf "$report" "$report.cases"
  status=0
  # Wine's drive Z: is the root of the Linux file system.
  bash "$here/wine-run.sh" "$program" "--gtest_output=xml:Z:$report" || status=$?
  # Each case's result into a file of its own, for its test to show: "passed", "failed" or
  # "skipped" on the first line, GoogleTest's messages after it.
  python3 - "$report" "$status" <<'PY'
import os
import sys
import xml.etree.ElementTree as ET

report, status = sys.argv[1], int(sys.argv[2])
try:
    cases = list(ET.parse(report).getroot().iter("testcase"))
except (OSError, ET.ParseError) as error:
    sys.exit(f"FAIL the program ended with status {status} without a whole report ({error})")
os.mkdir(report + ".cases")
counts = {"passed": 0, "failed": 0, "skipped": 0}
for case in cases:
    name = f"{case.get('classname')}.{case.get('name')}"
    failures = case.findall("failure")
    skipped = case.find("skipped")
    if failures:
        result, text = "failed", "\n".join(f.text or f.get("message") for f in failures)
    elif case.get("result") == "skipped":
        # Where it was skipped, then why.
        result, text = "skipped", skipped.get("message") if skipped is not None else ""
    else:
        result, text = "passed", ""
    counts[result] += 1
    with open(os.path.join(report + ".cases", name.replace("/", "%")), "w") as out:
        out.write(f"{result}\n{text}\n")
# GoogleTest ends with 1 when a case failed and 0 when none did; anything else is the program's.
if status != (1 if counts["failed"] else 0):
    sys.exit(f"FAIL the program ended with status {status} after {len(cases)} cases")
print(f"{len(cases)} cases ran: {counts['failed']} failed, {counts['skipped']} skipped "
      "(each is reported as a test of its own)")
PY
  ;;
case)
  name=$3
  result="$2.cases/${name//\//%}"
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
  echo "wine-gtest.sh: unknown mode '$mode' (list, run or case)" >&2
  exit 2
  ;;
esac
