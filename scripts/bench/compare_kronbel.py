#!/usr/bin/env python3
"""Runs kronbel on one dataset and the plain-SQLite baseline over the same rows, then prints both medians
and their ratios beside the targets (bulk_import 1.25x, each read 1.5x).

usage: compare_kronbel.py [--dataset scripts/bench/out/bench_100.json] [--runs 5] [--build build]
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dataset", default=os.path.join(ROOT, "scripts/bench/out/bench_100.json"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    name = os.path.basename(args.dataset)
    if not re.fullmatch(r"bench_\d+\.json", name):
        sys.exit("the dataset must be named bench_<n>.json")
    with tempfile.TemporaryDirectory(prefix="zantel-compare-") as scratch:
        data = os.path.join(scratch, "data")
        os.mkdir(data)
        os.symlink(os.path.abspath(args.dataset), os.path.join(data, name))
        report = subprocess.run(
            [os.path.join(args.build, "kronbel"), "--data-dir", data, "--out", os.path.join(scratch, "r.json"),
             "--db-dir", os.path.join(scratch, "db"), "--runs", str(args.runs)],
            check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        baseline = subprocess.run(
            [os.path.join(args.build, "kronbel_baseline"), args.dataset, os.path.join(scratch, "base"), str(args.runs)],
            check=True, stdout=subprocess.PIPE, text=True).stdout
    ours = {r["scenario"]: r["median_ms"] for r in json.loads(report)["results"]}
    base = json.loads(baseline)
    print("%-28s %12s %12s %7s %7s" % ("scenario", "kronbel ms", "baseline ms", "ratio", "target"))
    missed = 0
    for scenario, ms in ours.items():
        target = 1.25 if scenario == "bulk_import" else 1.5
        ratio = ms / base[scenario] if base.get(scenario) else float("nan")
        flag = "" if ratio <= target else "  over"
        missed += bool(flag)
        print("%-28s %12.3f %12.3f %7.2f %7.2f%s" % (scenario, ms, base.get(scenario, float("nan")), ratio, target, flag))
    print("%d of %d within target" % (len(ours) - missed, len(ours)))


if __name__ == "__main__":
    main()
