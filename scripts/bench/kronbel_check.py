#!/usr/bin/env python3
"""Checks that kronbel_baseline gives kronbel's sanity figures (counts, points, totals, rates solved) for
every scenario on the smallest dataset, so the baseline cannot drift into doing less; and that it is no
slower than the obvious program for the same answers (an import through a JSON tree with copies bound,
rows read into strings, the timeline keyed by id texts), which gives the same figures, on a dataset of
10k valuations, so its ratios cannot flatter kronbel.

usage: kronbel_check.py --build BUILD
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from kronbel_sides import STATEMENT_TIMELINE, Sides  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
# The scenarios whose obvious variant does clearly more work per row read, by group. The others read too
# few rows, or the variant too little more, for a time to tell the two apart on a busy machine: the
# filtered timeline and the summary measured 0.5-0.9 idle and up to 1.06 beside a build, and the
# timeline on kronbel's statement 0.94-1.45 against the obvious timeline, which runs that statement too:
# its sort is most of either's time.
REFERENCE = {
    "import": ["bulk_import"],
    "timeline": ["report_timeline_full"],
    "search": ["search_keyword_broad"],
}
ROUNDS = 9


def same(a, b):
    if a.keys() != b.keys():
        return False
    return all(abs(a[k] - b[k]) <= 1e-9 * max(1.0, abs(a[k])) for k in a)


def dataset(scratch, name):
    subprocess.run([sys.executable, os.path.join(HERE, "generate_datasets.py"), "--out", scratch, "--only", name],
                   check=True, stderr=subprocess.DEVNULL)
    return os.path.join(scratch, name + ".json")


def answers(build, scratch):
    """The failures of the baseline's figures against kronbel's."""
    sides = Sides(build, dataset(scratch, "bench_1"), os.path.join(scratch, "work"))
    ours, theirs = sides.kronbel(), sides.baseline()
    baseline_name, kronbel_name = STATEMENT_TIMELINE
    pairs = sorted((name, name) for name in ours) + [(kronbel_name, baseline_name)]
    failed = 0
    for ours_name, theirs_name in pairs:
        sanity = ours[ours_name][1]
        if theirs_name not in theirs:
            print("%s: the baseline lacks it" % theirs_name)
            failed += 1
        elif not same(sanity or {}, theirs[theirs_name][1]):
            print("%s: kronbel %s, baseline %s" % (theirs_name, sanity, theirs[theirs_name][1]))
            failed += 1
    print("%d of %d scenarios agree" % (len(pairs) - failed, len(pairs)))
    return failed


def reference(build, scratch):
    """The failures of the baseline against the obvious variant: other figures, or a median per-round
    ratio of the baseline's CPU time over the variant's of 1 or more. The two alternate round by
    round."""
    sides = Sides(build, dataset(scratch, "bench_10"), os.path.join(scratch, "reference"))
    failed = 0
    for group, scenarios in REFERENCE.items():
        ratios = {s: [] for s in scenarios}
        for r in range(ROUNDS + 1):
            order = ["plain", "obvious"] if r % 2 == 0 else ["obvious", "plain"]
            runs = {variant: sides.baseline(group, variant) for variant in order}
            if r == 0:  # the warm-up round: only the figures count
                for s, (_, sanity) in runs["plain"].items():
                    if not same(sanity or {}, runs["obvious"][s][1]):
                        print("%s: baseline %s, obvious %s" % (s, sanity, runs["obvious"][s][1]))
                        failed += 1
                continue
            for s in scenarios:
                ratios[s].append(runs["plain"][s][0] / runs["obvious"][s][0])
        for s in scenarios:
            ratio = statistics.median(ratios[s])
            print("%s: baseline / obvious %.2f (%.2f-%.2f)" % (s, ratio, min(ratios[s]), max(ratios[s])))
            failed += ratio >= 1
    return failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="zantel-kronbel-check-") as scratch:
        failed = answers(args.build, scratch) + reference(args.build, scratch)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
