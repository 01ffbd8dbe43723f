#!/usr/bin/env python3
"""Summaries across designs: for each architecture point (K, N, I, Q) and option set, the
geometric mean, minimum, maximum and count of each metric over the designs that packed there,
and the same of each design's ratio to the baseline option set at that point.

The metrics are the figures a study compares first (clusters, logic utilisation, inter-cluster
nets per LUT, critical path, power, ploxen's time); the plots and the page take their names,
units and values from here, so that the three agree.

Geometric means follow their definition: a zero among the values makes the mean zero. A ratio
to a baseline of zero is 1 when the value is zero too and is left out otherwise (it has none).
Power counts only where the point had an activity file: without one ploxen reports 0.

  usage: summary.py [--baseline OPTION_SET] results.csv summary.csv
"""

import argparse
import csv
import math
import os
import sys


class Metric:
    def __init__(self, key, label, unit, value, scale=1.0, log=False):
        self.key, self.label, self.unit, self.scale = key, label, unit, scale
        # A log axis for figures that span orders of magnitude across designs.
        self.value, self.log = value, log

    def axis_label(self):
        return f"{self.label} ({self.unit})" if self.unit else self.label


def number(text):
    try:
        value = float(text)
    except (TypeError, ValueError):
        return None
    return value if math.isfinite(value) else None


def column(name):
    return lambda row: number(row.get(name))


def nets_per_lut(row):
    nets, luts = number(row.get("ploxen.results.intercluster_nets")), number(row.get("ploxen.netlist.luts"))
    return nets / luts if nets is not None and luts else None


def power(row):
    # Without an activity file ploxen reports a power of 0, which is no measurement.
    if row.get("ploxen.parameters.activity_in", "given") == "":
        return None
    return number(row.get("ploxen.results.power.total"))


METRICS = [
    Metric("clusters", "clusters", "", column("ploxen.results.clusters"), log=True),
    Metric("utilization", "logic utilisation", "%", column("ploxen.results.logic_utilization"), 100.0),
    Metric("nets_per_lut", "inter-cluster nets per LUT", "", nets_per_lut),
    # ploxen's delays (-block_delay and the two net delays) are taken as nanoseconds.
    Metric("critical_path", "critical path", "ns", column("ploxen.results.critical_path.delay")),
    Metric("power", "power estimate", "no unit", power, log=True),
    Metric("time", "ploxen time", "s", column("ploxen.time.wall_seconds"), log=True),
]
METRIC_BY_KEY = {metric.key: metric for metric in METRICS}
# The order of the figures: what a study compares first.
FIGURE_ORDER = ["utilization", "nets_per_lut", "critical_path", "power", "clusters", "time"]
POINT_KEYS = ["K", "N", "I", "Q"]
STATS = ["geomean", "min", "max", "count"]


def read_rows(path):
    with open(path, encoding="utf-8", newline="") as source:
        reader = csv.DictReader(source)
        return reader.fieldnames or [], list(reader)


def ordered(values):
    """The distinct values in the order they first appear."""
    return list(dict.fromkeys(values))


def numeric_key(text):
    value = number(text)
    return (0, value, "") if value is not None else (1, 0.0, text)


def option_sets(rows):
    return ordered(row["options"] for row in rows)


def geometric_mean(values):
    if any(value == 0 for value in values):
        return 0.0
    if any(value < 0 for value in values):
        return None
    return math.exp(sum(math.log(value) for value in values) / len(values))


def statistics(values):
    if not values:
        return {"geomean": None, "min": None, "max": None, "count": 0}
    return {"geomean": geometric_mean(values), "min": min(values), "max": max(values),
            "count": len(values)}


def ratio(value, base):
    if value is None or base is None:
        return None
    if base == 0:
        return 1.0 if value == 0 else None
    return value / base


def point_of(row):
    return tuple(row[key] for key in POINT_KEYS)


def scaled(metric, row):
    value = metric.value(row)
    return None if value is None else value * metric.scale


def ok_values(rows):
    """{(point, options): {design: {metric: value}}} of the points that packed."""
    values = {}
    for row in rows:
        if row["status"] != "ok":
            continue
        by_design = values.setdefault((point_of(row), row["options"]), {})
        by_design[row["design"]] = {metric.key: scaled(metric, row) for metric in METRICS}
    return values


def summarise(rows, baseline):
    """One entry per architecture point and option set, points in numeric order and option sets
    in the CSV's order: the point, the option set, the designs that packed and failed, and for
    each metric its statistics and those of its ratios to the baseline."""
    values = ok_values(rows)
    counts = {}
    for row in rows:
        key = (point_of(row), row["options"])
        counts[key] = counts.get(key, 0) + 1
    points = sorted(ordered(point_of(row) for row in rows), key=lambda p: [numeric_key(v) for v in p])
    sets, entries = option_sets(rows), []
    for point in points:
        for options in sets:
            if (point, options) in counts:
                entries.append(summary_entry(point, options, counts[(point, options)],
                                             values.get((point, options), {}),
                                             values.get((point, baseline), {})))
    return entries


def summary_entry(point, options, rows_here, designs, base):
    entry = {"point": dict(zip(POINT_KEYS, point)), "options": options,
             "designs": len(designs), "failed": rows_here - len(designs), "metrics": {}}
    for metric in METRICS:
        own = [v[metric.key] for v in designs.values() if v[metric.key] is not None]
        ratios = [ratio(v[metric.key], base.get(design, {}).get(metric.key))
                  for design, v in designs.items()]
        entry["metrics"][metric.key] = {"value": statistics(own),
                                        "relative": statistics([r for r in ratios if r is not None])}
    return entry


def baseline_of(rows, wanted):
    sets = option_sets(rows)
    if wanted is None:
        return sets[0] if sets else None
    if sets and wanted not in sets:
        raise ValueError(f"baseline '{wanted}' is not one of the option sets: {', '.join(sets)}")
    return wanted


def text(value):
    if value is None:
        return ""
    if isinstance(value, int):
        return str(value)
    return "%.6g" % value


def summary_columns():
    columns = POINT_KEYS + ["options", "designs", "failed"]
    for metric in METRICS:
        columns += [f"{metric.key}.{stat}" for stat in STATS]
        columns += [f"{metric.key}.relative_{stat}" for stat in STATS]
    return columns


def summary_row(entry):
    row = [entry["point"][key] for key in POINT_KEYS] + [entry["options"], str(entry["designs"]),
                                                         str(entry["failed"])]
    for metric in METRICS:
        for kind in ("value", "relative"):
            stats = entry["metrics"][metric.key][kind]
            row += [text(stats[stat]) for stat in STATS]
    return row


def write_summary(entries, out_path):
    temporary = out_path + ".tmp"
    with open(temporary, "w", encoding="utf-8", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(summary_columns())
        for entry in entries:
            writer.writerow(summary_row(entry))
    os.replace(temporary, out_path)


def main():
    parser = argparse.ArgumentParser(description="Summaries of results.csv across designs.")
    parser.add_argument("results")
    parser.add_argument("summary")
    parser.add_argument("--baseline")
    args = parser.parse_args()
    _, rows = read_rows(args.results)
    try:
        baseline = baseline_of(rows, args.baseline)
    except ValueError as error:
        sys.exit(f"summary.py: {error}")
    write_summary(summarise(rows, baseline), args.summary)


if __name__ == "__main__":
    main()
