#!/usr/bin/env python3
"""Writes the list of zantel's own functions that a start runs, up to the answer to the page's first
database command, for the linker to place side by side (cmake/startup_order.txt). Scattered over the
program's code, they cost a page fault for every 64 KiB of it they touch, each dearer than all the work
between two of them. It runs the start under valgrind; run it again after a change to what a start
does. A function the list names that the program no longer has is passed over, so a stale list costs
time, never a build.

usage: startup_order.py --build BUILD [--out cmake/startup_order.txt]
"""
import argparse
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bridge_start  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# A name line of callgrind's output: "ob=(3) /path" or "fn=(12) _ZN...", the name given once per id,
# shared with the lines of a call's target ("cob=", "cfn=").
NAME_LINE = re.compile(r"^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$")


def functions_of(profile, program):
    """The mangled names of the functions of `program` that the profile saw run."""
    objects, functions, current, run = {}, {}, None, set()
    with open(profile) as lines:
        for line in lines:
            match = NAME_LINE.match(line.rstrip("\n"))
            if not match:
                continue
            kind, number, name = match.groups()
            table = objects if kind.endswith("ob") else functions
            if name:
                table[number] = name
            if kind == "ob":
                current = objects[number]
            elif kind == "fn" and current == program:
                run.add(functions[number])
    # What callgrind could not name ("0x..." addresses, "(below main)") the linker cannot place.
    return sorted(name for name in run if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_.$]*", name))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--out", default=os.path.join(ROOT, "cmake/startup_order.txt"))
    args = parser.parse_args()
    program = os.path.realpath(os.path.join(args.build, "zantel"))
    with tempfile.TemporaryDirectory(prefix="zantel-startup-order-") as folder:
        profile = os.path.join(folder, "callgrind.out")
        # The data folder and its database made first, as every start but the first finds them.
        with bridge_start.started(program, folder) as (_, url):
            bridge_start.first_command_answer(url)
        wrapped = ["valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=" + profile, program]
        with bridge_start.started(wrapped[0], folder, wrapped[1:]) as (_, url):
            bridge_start.first_command_answer(url)
        names = functions_of(profile, program)
    if not names:
        sys.exit("startup_order.py: the profile names no function of " + program)
    with open(args.out, "w") as out:
        out.write("".join(name + "\n" for name in names))
    print("%d functions written to %s" % (len(names), args.out))


if __name__ == "__main__":
    main()
