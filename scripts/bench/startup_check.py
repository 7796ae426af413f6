#!/usr/bin/env python3
"""Checks that the empty program the start-up benchmark compares zantel with is a fair floor: it loads
the same shared libraries as zantel in web-bridge mode (and zantel maps no other one by its first answer,
the window's among them), and it answers the page's first database command with zantel's status, headers
and text.

usage: startup_check.py --build BUILD
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bridge_start  # noqa: E402

HEADERS = ["Content-Type", "Cache-Control", "Referrer-Policy", "X-Content-Type-Options"]


def linked_libraries(program):
    """The shared libraries the loader maps for `program`, by their real paths."""
    out = subprocess.run(["ldd", program], check=True, stdout=subprocess.PIPE, text=True).stdout
    paths = set()
    for line in out.splitlines():
        parts = line.split()
        path = parts[2] if len(parts) > 2 and parts[1] == "=>" else parts[0]
        if path.startswith("/"):
            paths.add(os.path.realpath(path))
    return paths


def mapped_libraries(pid):
    paths = set()
    with open("/proc/%d/maps" % pid) as maps:
        for line in maps:
            parts = line.split()
            if len(parts) > 5 and ".so" in os.path.basename(parts[5]):
                paths.add(os.path.realpath(parts[5]))
    return paths


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    zantel = os.path.join(args.build, "zantel")
    floor = os.path.join(args.build, "startup_floor")
    failed = []

    zantel_libraries = linked_libraries(zantel)
    floor_libraries = linked_libraries(floor)
    if zantel_libraries != floor_libraries:
        failed.append("linked libraries differ: zantel alone %s, the floor alone %s" % (
            sorted(zantel_libraries - floor_libraries), sorted(floor_libraries - zantel_libraries)))

    with tempfile.TemporaryDirectory(prefix="zantel-startup-check-") as folder:
        answers = {}
        for name, program in (("zantel", zantel), ("floor", floor)):
            with bridge_start.started(program, folder) as (child, url):
                status, headers, body = bridge_start.first_command_answer(url)
                answers[name] = (status, [headers.get(h) for h in HEADERS], body)
                if name == "zantel":
                    extra = mapped_libraries(child.pid) - floor_libraries
                    if extra:
                        failed.append("zantel maps libraries the floor does not load: %s" % sorted(extra))
        if answers["zantel"] != answers["floor"]:
            failed.append("first answers differ: zantel %s, floor %s (status, %s, body)" % (
                answers["zantel"], answers["floor"], ", ".join(HEADERS)))

    for line in failed:
        print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
