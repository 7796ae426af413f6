"""kronbel and its plain baseline (kronbel_baseline) as the two sides of one round: each runs one scenario
group once in a process of its own over the same dataset and gives its scenarios' times and sanity
figures. Used by scripts/bench/run and by the check that the two give the same figures."""
import json
import os
import subprocess

GROUPS = ["import", "timeline", "search", "asset_tree", "xirr"]
# The baseline's own figure beside kronbel's full timeline: the same answer from the one statement kronbel
# must run, which sorts every valuation by date (the baseline's timeline reads them as stored). The pair
# is (the baseline's scenario, kronbel's scenario it is compared with).
STATEMENT_TIMELINE = ("report_timeline_full, by its statement", "report_timeline_full")


class Sides:
    def __init__(self, build, dataset, scratch):
        self.build, self.dataset, self.scratch = build, os.path.abspath(dataset), scratch
        self.data = os.path.join(scratch, "data")
        os.makedirs(self.data, exist_ok=True)
        link = os.path.join(self.data, os.path.basename(dataset))
        if not os.path.exists(link):
            os.symlink(self.dataset, link)
        self.schema = os.path.join(scratch, "schema.db")
        subprocess.run([os.path.join(build, "bench_schema"), self.schema], check=True)

    def kronbel(self, group=None):
        """scenario -> (ms, sanity) of one kronbel run."""
        out = os.path.join(self.scratch, "report.json")
        command = [os.path.join(self.build, "kronbel"), "--data-dir", self.data, "--out", out, "--db-dir",
                   os.path.join(self.scratch, "db"), "--runs", "1"]
        if group:
            command += ["--scenario", group]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out) as f:
            return {r["scenario"]: (r["median_ms"], r.get("sanity")) for r in json.load(f)["results"]}

    def baseline(self, group=None, variant=None):
        """scenario -> (ms, sanity) of one baseline run; with `variant` "plain" or "obvious" (a group
        named too), of that variant of it in CPU time, as its reference check compares them."""
        command = [os.path.join(self.build, "kronbel_baseline"), self.dataset, self.schema,
                   os.path.join(self.scratch, "base")] + ([group] if group else []) + ([variant] if variant else [])
        out = subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True).stdout
        return {name: (r["ms"], r["sanity"]) for name, r in json.loads(out).items()}
