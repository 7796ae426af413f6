#!/usr/bin/env python3
"""Holds the start-up floor to the simplest program for the same answer (startup_floor --obvious, which
reads the list through sqlite3_exec): started alternately on the same data folder until each has given
its first answer, the floor must cost no more CPU than it beyond the noise of a start on a loaded
machine (15 %), or the start-up row would flatter zantel. A round takes the cheapest of a few starts of
each; both programs are held to zantel's answer first.

usage: startup_floor_reference.py --build BUILD [--rounds 15]
"""
import argparse
import os
import resource
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bridge_start  # noqa: E402

NOISE = 1.15
STARTS_PER_ROUND = 3


def children_cpu_ms():
    used = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (used.ru_utime + used.ru_stime) * 1000


def started_answer(program, folder, args=()):
    """The CPU `program` took to its first answer and its ending, and that answer's body."""
    before = children_cpu_ms()
    with bridge_start.started(program, folder, args) as (_, url):
        _, _, body = bridge_start.first_command_answer(url)
    return children_cpu_ms() - before, body


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int, default=15)
    args = parser.parse_args()
    floor = os.path.join(args.build, "startup_floor")
    with tempfile.TemporaryDirectory(prefix="zantel-startup-reference-") as folder:
        _, wanted = started_answer(os.path.join(args.build, "zantel"), folder)  # makes the database
        sides = {"floor": lambda: started_answer(floor, folder), "obvious": lambda: started_answer(
            floor, folder, ["--obvious"])}
        for name, side in sides.items():
            if side()[1] != wanted:
                print("the %s program's answer is not zantel's %r" % (name, wanted))
                return 1
        ratios = []
        for r in range(args.rounds):
            order = ["floor", "obvious"] if r % 2 == 0 else ["obvious", "floor"]
            cpu = {name: min(sides[name]()[0] for _ in range(STARTS_PER_ROUND)) for name in order}
            ratios.append(cpu["floor"] / cpu["obvious"])
    ratio = statistics.median(ratios)
    print("the floor's CPU to its first answer over the obvious program's: %.3f (rounds %.3f-%.3f)" % (
        ratio, min(ratios), max(ratios)))
    return 0 if ratio <= NOISE else 1


if __name__ == "__main__":
    sys.exit(main())
