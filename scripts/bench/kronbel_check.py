#!/usr/bin/env python3
"""Checks that kronbel_baseline gives kronbel's sanity figures (counts, points, totals, rates solved) for
every scenario on the smallest dataset, so the baseline cannot drift into doing less.

usage: kronbel_check.py --build BUILD
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kronbel_sides import Sides  # noqa: E402


def same(a, b):
    if a.keys() != b.keys():
        return False
    return all(abs(a[k] - b[k]) <= 1e-9 * max(1.0, abs(a[k])) for k in a)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="zantel-kronbel-check-") as scratch:
        subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                     "generate_datasets.py"), "--out", scratch, "--only",
                        "bench_1"], check=True, stderr=subprocess.DEVNULL)
        sides = Sides(args.build, os.path.join(scratch, "bench_1.json"), os.path.join(scratch, "work"))
        ours, theirs = sides.kronbel(), sides.baseline()
    failed = 0
    for scenario, (_, sanity) in sorted(ours.items()):
        if scenario not in theirs:
            print("%s: the baseline lacks it" % scenario)
            failed += 1
        elif not same(sanity or {}, theirs[scenario][1]):
            print("%s: kronbel %s, baseline %s" % (scenario, sanity, theirs[scenario][1]))
            failed += 1
    print("%d of %d scenarios agree" % (len(ours) - failed, len(ours)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
