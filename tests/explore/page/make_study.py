#!/usr/bin/env python3
"""Writes the results.csv of a made-up study, for the page test: DESIGNS designs at K=4 under
N in 2..16, four I rules and two option sets (power off, the baseline, and power on), about
DESIGNS * 56 rows, with the columns the workflow writes (the point, its status and first error
line, its directory, the reports' fields and their time columns), a few failed points, and
values that follow the shapes a real study shows. The same arguments give the same bytes.

  usage: make_study.py OUT_DIR [DESIGNS [N_COUNT]]   (N_COUNT: N in 2, 4, ... 2*N_COUNT instead)
"""

import csv
import math
import os
import random
import sys

N_VALUES = [2, 4, 6, 8, 10, 12, 16]
I_RULES = ["2*N+2", "N*K", "N+3", "2*N"]
OPTION_SETS = ["power_off", "power_on"]
K = 4
# Columns a real CSV also carries, behind the summary's: the table keeps them as raw columns.
FILLER = [f"ploxen.results.blocks_per_cluster.{s}" for s in ("average", "min", "max", "histogram")] + \
    [f"check.results.{name}" for name in ("passed", "violations", "clusters", "nets", "luts_compared")] + \
    [f"ploxen.parameters.{name}" for name in ("alpha", "beta", "hill_climbing", "timing_driven")]


def i_value(rule, n):
    return {"2*N+2": 2 * n + 2, "N*K": n * K, "N+3": n + 3, "2*N": 2 * n}[rule]


def points(n_values):
    """(N, I, the rules giving I) in grid order: a point two rules give appears once."""
    for n in n_values:
        by_value = {}
        for rule in I_RULES:
            value = i_value(rule, n)
            if K <= value <= n * K:
                by_value.setdefault(value, []).append(rule)
        for value, rules in by_value.items():
            yield n, value, rules


def design_name(index):
    return f"d{index:02d}_k{K}"


def metrics(rng, luts, n, i, power_on):
    fill = min(1.0, i / (2 * n + 2)) * (0.93 + 0.06 * rng.random())
    clusters = max(1, math.ceil(luts / (n * fill)))
    nets = round(luts * (0.9 - 0.03 * n ** 0.5) * (1.02 if power_on else 1.0))
    delay = 1.1 * (1 + luts ** 0.33 / (1 + n ** 0.5)) * (0.95 if power_on else 1.0)
    power = (luts * 0.8 / (1 + 0.05 * n)) * (0.9 if power_on else 1.0)
    return {"ploxen.results.clusters": str(clusters),
            "ploxen.results.logic_utilization": repr(luts / (clusters * n)),
            "ploxen.results.intercluster_nets": str(nets),
            "ploxen.netlist.luts": str(luts),
            "ploxen.results.critical_path.delay": "%.7g" % delay,
            "ploxen.results.power.total": "%.8g" % power,
            "ploxen.parameters.activity_in": "design.act",
            "ploxen.time.wall_seconds": "%.6g" % (luts * 2.1e-6 * (1 + rng.random()))}


def rows(designs, n_values):
    rng = random.Random(25)
    for index in range(designs):
        design = design_name(index)
        luts = int(40 * 1.45 ** index)
        for options in OPTION_SETS:
            for n, i, rules in points(n_values):
                row = {"design": design, "K": str(K), "N": str(n), "I": str(i), "Q": "1",
                       "options": options, "I_rule": " ".join(rules), "Q_rule": "1",
                       "point_dir": f"points/{design}/k{K}/{options}/n{n}_i{i}_q1"}
                if rng.random() < 0.01:
                    row.update(status="failed", error=f"ploxen: could not open '{design}.net' <&>")
                else:
                    row.update(status="ok", error="")
                    row.update(metrics(rng, luts, n, i, options == "power_on"))
                    row.update({name: str(rng.randint(0, 9)) for name in FILLER})
                yield row


def main():
    out_dir = sys.argv[1]
    designs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    n_values = [2 * (i + 1) for i in range(int(sys.argv[3]))] if len(sys.argv) > 3 else N_VALUES
    os.makedirs(out_dir, exist_ok=True)
    columns = ["design", "K", "N", "I", "Q", "options", "I_rule", "Q_rule", "status", "error",
               "point_dir", "ploxen.netlist.luts", "ploxen.parameters.activity_in", *FILLER,
               "ploxen.results.clusters", "ploxen.results.logic_utilization",
               "ploxen.results.intercluster_nets", "ploxen.results.critical_path.delay",
               "ploxen.results.power.total", "ploxen.time.wall_seconds"]
    with open(os.path.join(out_dir, "results.csv"), "w", encoding="utf-8", newline="") as out:
        writer = csv.DictWriter(out, columns, lineterminator="\n")
        writer.writeheader()
        writer.writerows(rows(designs, n_values))


if __name__ == "__main__":
    main()
