#!/usr/bin/env python3
"""Checks of the workflow's results for explore_test.sh; prints what is wrong and exits 1.

  check_results.py results OUT CONFIG        every point of CONFIG packed, checked and proved
  check_results.py failures OUT CONFIG       the failing points of failures.yaml recorded
  check_results.py time_limit OUT            every point of time_limit.yaml stopped at its limit
  check_results.py same LOCAL SLURM CTLD_LOG two runs agree (time columns aside), via Slurm
"""

import csv
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "explore", "workflow", "lib"))
import yaml  # noqa: E402
from explore_config import expand  # noqa: E402

# Figures whose values are times differ between runs as the times do.
TIMED_FIGURES = {"summary_time", "run_time"}
problems = []


def expect(condition, message):
    if not condition:
        problems.append(message)
    return condition


def is_time_column(name):
    return ".time." in name or name.startswith("workflow.seconds.")


def read_csv(path):
    with open(path, encoding="utf-8", newline="") as source:
        rows = list(csv.reader(source))
    return rows[0], [dict(zip(rows[0], row)) for row in rows[1:]], rows


def check_layout(out, config_path):
    """Rows in the grid's order with the point's values; time columns last; every output file."""
    with open(config_path, encoding="utf-8") as source:
        _, _, points, _ = expand(yaml.safe_load(source))
    header, rows, _ = read_csv(os.path.join(out, "results.csv"))
    expect(len(rows) == len(points), f"{len(rows)} rows for {len(points)} points")
    first_time = next((i for i, c in enumerate(header) if is_time_column(c)), len(header))
    expect(first_time < len(header), "no time columns")
    expect(all(is_time_column(c) for c in header[first_time:]), f"time columns are not last: {header}")
    for point, row in zip(points, rows):
        values = (row["design"], row["K"], row["options"], row["N"], row["I"], row["Q"])
        wanted = (point["design"], str(point["lut_size"]), point["options_name"],
                  str(point["cluster_size"]), str(point["inputs_per_cluster"]),
                  str(point["clocks_per_cluster"]))
        expect(values == wanted, f"row {values} where point {wanted} belongs")
        # Every point keeps its logs where the CSV says.
        logs = os.path.join(out, row["point_dir"])
        expect(os.path.exists(os.path.join(logs, "status.json")), f"no status.json in {logs}")
        if row["stage"]:
            log = "prepare/ploxen-prep.out" if row["stage"] == "prepare" else f"{row['stage']}.out"
            expect(os.path.exists(os.path.join(logs, log)), f"no {log} in {logs}")
    designs = {point["design"] for point in points}
    figures = figures_of(out)
    expect({f["design"] for f in figures if f["group"] == "design"} == designs,
           "not every design has its figure")
    for figure in figures:
        for ext in ("svg", "png"):
            path = os.path.join(out, "plots", f"{figure['name']}.{ext}")
            expect(os.path.exists(path) and os.path.getsize(path) > 1000, f"{path} missing or empty")
    expect(os.path.exists(os.path.join(out, "index.html")), "index.html missing")
    return points, rows


def figures_of(out):
    with open(os.path.join(out, "plots", "plots.json"), encoding="utf-8") as source:
        return json.load(source)["figures"]


def check_results(out, config_path):
    points, rows = check_layout(out, config_path)
    for point, row in zip(points, rows):
        where = point["id"]
        if not expect(row["status"] == "ok", f"{where} failed: {row['stage']}: {row['message']}"):
            continue
        expect(row["proved"] == "true" and row["proof"] in ("cec", "dsec"), f"{where} not proved")
        expect(row.get("check.results.passed") == "true", f"{where}: the check did not pass")
        # The values the workflow meant to run with are the ones ploxen reports it ran with.
        for key in ("lut_size", "cluster_size", "inputs_per_cluster", "clocks_per_cluster"):
            expect(row.get(f"ploxen.parameters.{key}") == str(point[key]),
                   f"{where}: ploxen ran with {key} {row.get(f'ploxen.parameters.{key}')}")
        luts = int(row["ploxen.netlist.luts"] or 0)
        expect(luts > 0, f"{where}: no LUTs reported")
        utilization = float(row["ploxen.results.logic_utilization"])
        expect(0 < utilization <= 1, f"{where}: logic utilisation {utilization}")


def check_failures(out, config_path):
    points, rows = check_layout(out, config_path)
    # The error column holds the program's own first error line, not its usage text or banner.
    prep_error = "1 LUT(s) have more than 4 inputs"
    wanted = {("counter3", "ok"): ("ok", None, None, ""),
              ("counter3", "bad"): ("failed", "ploxen", "alpha must be between 0 and 1",
                                    "Error:  alpha must be between 0 and 1."),
              ("wide", "ok"): ("failed", "prepare", "ploxen-prep", prep_error),
              ("wide", "bad"): ("failed", "prepare", "ploxen-prep", prep_error)}
    for row in rows:
        status, stage, text, error = wanted[(row["design"], row["options"])]
        where = f"{row['design']}/{row['options']} N={row['cluster_size']}"
        expect(row["status"] == status, f"{where}: status {row['status']}, expected {status}")
        if stage:
            expect(row["stage"] == stage, f"{where}: failed at {row['stage']}, expected {stage}")
            expect(text in row["message"], f"{where}: message {row['message']!r} lacks {text!r}")
            expect(row.get("ploxen.results.clusters", "") == "", f"{where}: a failed point has results")
        expect(error in row["error"] and row["error"].startswith(("Error", "ploxen-prep: error")) if error
               else row["error"] == "", f"{where}: error {row['error']!r}, expected {error!r}")


def check_time_limit(out):
    _, rows, _ = read_csv(os.path.join(out, "results.csv"))
    expect(len(rows) == 2, f"{len(rows)} rows for 2 points")
    for row in rows:
        where = f"N={row['N']}"
        expect((row["status"], row["stage"], row["error"]) == ("failed", "ploxen-check", "timed out after 1 s"),
               f"{where}: {row['status']} at {row['stage']}: {row['error']!r}")


def check_same(local, slurm, ctld_log):
    header_a, rows_a, _ = read_csv(os.path.join(local, "results.csv"))
    header_b, rows_b, _ = read_csv(os.path.join(slurm, "results.csv"))
    expect(header_a == header_b, "the two runs have different columns")
    kept = [c for c in header_a if not is_time_column(c)]
    for index, (a, b) in enumerate(zip(rows_a, rows_b)):
        differ = [c for c in kept if a.get(c) != b.get(c)]
        expect(not differ, f"row {index + 1} differs in {differ[:5]}")
    expect(len(rows_a) == len(rows_b), f"{len(rows_a)} rows locally, {len(rows_b)} under Slurm")
    # The plots of deterministic values are the same bytes, however the points ran.
    for plot in [f["name"] for f in figures_of(local) if f["name"] not in TIMED_FIGURES]:
        for ext in ("svg", "png"):
            with open(os.path.join(local, "plots", f"{plot}.{ext}"), "rb") as a, \
                    open(os.path.join(slurm, "plots", f"{plot}.{ext}"), "rb") as b:
                expect(a.read() == b.read(), f"{plot}.{ext} differs between the runs")
    with open(ctld_log, encoding="utf-8", errors="replace") as log:
        allocated = sum(1 for line in log if "Allocate JobId" in line)
    expect(allocated > 0, "Slurm ran no job")


def main():
    mode, args = sys.argv[1], sys.argv[2:]
    {"results": check_results, "failures": check_failures, "time_limit": check_time_limit,
     "same": check_same}[mode](*args)
    for problem in problems[:30]:
        print(problem)
    if problems:
        print(f"{len(problems)} problems")
        sys.exit(1)


if __name__ == "__main__":
    main()
