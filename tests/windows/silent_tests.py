#!/usr/bin/env python3
"""Reads ctest's JUnit report of the tests run under Wine. A failed test whose only output is
wine_test's "no output at all" line has not run: it runs once more, with Wine's own error
channel on (WINEDEBUG=err+all), and counts by that second try. A test that printed anything
and failed is a failure at once. Prints both tries of each such test, then a ctest-style
summary line for the totals; exits 0 when no test failed.

usage: silent_tests.py JUNIT_XML   (run from the source tree, WINEPREFIX set by the caller)
"""
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SILENT = re.compile(r"^wine_test: no output at all, exit status (\d+)\s*$")


def cases(junit):
    """(name, failed, output) of each test in a JUnit report."""
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        out = case.find("system-out")
        yield case.get("name"), case.get("status") == "fail", (out.text or "") if out is not None else ""


def main():
    junit = sys.argv[1]
    all_cases = list(cases(junit))
    failed = [(name, out) for name, bad, out in all_cases if bad]
    loud = [name for name, out in failed if not SILENT.match(out)]
    still_failed = list(loud)
    for name, out in failed:
        first = SILENT.match(out)
        if not first:
            continue
        print(f"{name}: first try printed nothing under Wine, exit status {first.group(1)}; "
              "running it once more")
        again = junit + ".again.xml"
        if os.path.exists(again):
            os.remove(again)
        run = subprocess.run(
            ["ctest", "--preset", "windows-test", "-R", "^" + re.escape(name) + "$",
             "--output-junit", os.path.abspath(again)],
            env=dict(os.environ, WINEDEBUG="err+all"), capture_output=True, text=True)
        second = [(bad, text) for _, bad, text in cases(again)] if os.path.exists(again) else []
        if len(second) == 1 and not second[0][0]:
            print(f"{name}: second try passed")
            continue
        text = second[0][1] if second else run.stdout + run.stderr
        status = SILENT.match(text)
        print(f"{name}: second try FAILED" +
              (f", again no output, exit status {status.group(1)}" if status else
               ", Wine's and the test's output:\n" + text.rstrip()))
        still_failed.append(name)
    for name in loud:
        print(f"{name}: FAILED (see its output above)")
    total = len(all_cases)
    passed = total - len(still_failed)
    print(f"{100 * passed // max(total, 1)}% tests passed, {len(still_failed)} tests failed out "
          f"of {total} (under Wine, after the second tries)")
    return 1 if still_failed else 0


if __name__ == "__main__":
    sys.exit(main())
