#!/usr/bin/env python3
"""Draws the exploration's curves from results.csv, each as SVG and PNG.

  utilization        logic utilisation against I, a line per N, a panel per design and K
  intercluster_nets  inter-cluster nets per LUT against N, a line per I rule
  critical_path      critical-path delay against N, a line per I rule
  run_time           ploxen's wall time against LUTs, log-log, with the fitted slope

The files depend only on the CSV's values: SVG ids come from a fixed salt and neither format
carries a date, so two runs with the same results give the same bytes (the run-time plot, whose
values are times, differs between runs as the times do).

  usage: plots.py results.csv OUT_DIR
"""

import csv
import math
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

matplotlib.rcParams["svg.hashsalt"] = "ploxen-explore"
matplotlib.rcParams["font.size"] = 9
SVG_METADATA = {"Date": None, "Creator": None}
PNG_METADATA = {"Software": None}


def number(text):
    try:
        value = float(text)
    except (TypeError, ValueError):
        return None
    return value if math.isfinite(value) else None


def ok_rows(path):
    with open(path, encoding="utf-8", newline="") as source:
        return [row for row in csv.DictReader(source) if row["status"] == "ok"]


def panels(rows):
    """(design, K) in the order the CSV gives them."""
    keys = []
    for row in rows:
        key = (row["design"], row["lut_size"])
        if key not in keys:
            keys.append(key)
    return keys


def series_label(row, varying, first):
    parts = [first]
    if "options" in varying:
        parts.append(row["options"])
    if "Q_rule" in varying:
        parts.append(f"Q={row['Q_rule']}")
    return ", ".join(parts)


def varying_columns(rows):
    return {c for c in ("options", "Q_rule") if len({row[c] for row in rows}) > 1}


def figure_for(count):
    columns = min(3, max(1, count))
    lines = max(1, math.ceil(count / columns))
    figure, axes = plt.subplots(lines, columns, figsize=(4.2 * columns, 3.4 * lines), squeeze=False)
    flat = [ax for line in axes for ax in line]
    for ax in flat[count:]:
        ax.set_visible(False)
    return figure, flat


def line_plot(rows, x_of, y_of, key_of, xlabel, ylabel, title):
    keys = panels(rows)
    figure, axes = figure_for(len(keys))
    varying = varying_columns(rows)
    for ax, (design, k) in zip(axes, keys):
        series = {}
        for row in rows:
            if (row["design"], row["lut_size"]) != (design, k):
                continue
            x, y = number(x_of(row)), number(y_of(row))
            if x is None or y is None:
                continue
            for key in key_of(row):
                series.setdefault(series_label(row, varying, key), []).append((x, y))
        for label, values in series.items():
            values.sort()
            ax.plot([v[0] for v in values], [v[1] for v in values], marker="o", markersize=3,
                    label=label)
        ax.set_title(f"{design}, K={k}")
        ax.set_xlabel(xlabel)
        ax.set_ylabel(ylabel)
        ax.grid(True, linewidth=0.3)
        if series:
            ax.legend(fontsize=7)
        else:
            ax.text(0.5, 0.5, "no values", ha="center", va="center", transform=ax.transAxes)
    if not keys:
        axes[0].text(0.5, 0.5, "no successful points", ha="center", va="center")
    figure.suptitle(title)
    figure.tight_layout()
    return figure


def i_series_of(rows):
    """A point lies on the line of every I rule that gave it (the CSV lists them with blanks).
    When the grid has rules such as 2*N+2, the plots against N draw only those: a fixed I is
    not a family of architectures one compares across N."""
    has_rules = any(not rule.isdigit() for row in rows for rule in row["I_rule"].split(" "))

    def series(row):
        rules = row["I_rule"].split(" ")
        return [f"I={rule}" for rule in rules if not (has_rules and rule.isdigit())]
    return series


def per_lut(row, column):
    value, luts = number(row.get(column)), number(row.get("ploxen.netlist.luts"))
    return str(value / luts) if value is not None and luts else ""


def fitted_slope(points):
    """Least-squares slope of log(time) against log(LUTs)."""
    logs = [(math.log10(x), math.log10(y)) for x, y in points if x > 0 and y > 0]
    if len({x for x, _ in logs}) < 2:
        return None, None
    mean_x = sum(x for x, _ in logs) / len(logs)
    mean_y = sum(y for _, y in logs) / len(logs)
    slope = sum((x - mean_x) * (y - mean_y) for x, y in logs) / sum((x - mean_x) ** 2 for x, _ in logs)
    return slope, mean_y - slope * mean_x


def run_time_plot(rows):
    figure, ax = plt.subplots(figsize=(5.5, 4.2))
    points = []
    for row in rows:
        luts, seconds = number(row.get("ploxen.netlist.luts")), number(row.get("ploxen.time.wall_seconds"))
        if luts and seconds and luts > 0 and seconds > 0:
            points.append((luts, seconds))
    points.sort()
    title = "ploxen run time"
    if points:
        ax.loglog([p[0] for p in points], [p[1] for p in points], "o", markersize=3, label="grid points")
        slope, intercept = fitted_slope(points)
        if slope is not None:
            ends = [points[0][0], points[-1][0]]
            ax.loglog(ends, [10 ** (intercept + slope * math.log10(x)) for x in ends], "-",
                      label=f"fit: time ~ LUTs^{slope:.2f}")
            title += f" (fitted slope {slope:.2f})"
        ax.legend(fontsize=7)
    else:
        ax.text(0.5, 0.5, "no timed points", ha="center", va="center", transform=ax.transAxes)
    ax.set_xlabel("LUTs")
    ax.set_ylabel("wall time (s)")
    ax.grid(True, which="both", linewidth=0.3)
    ax.set_title(title)
    figure.tight_layout()
    return figure


def save(figure, out_dir, name):
    for ext, metadata in (("svg", SVG_METADATA), ("png", PNG_METADATA)):
        path = os.path.join(out_dir, f"{name}.{ext}")
        temporary = f"{path}.tmp.{ext}"
        figure.savefig(temporary, format=ext, metadata=metadata, dpi=100)
        os.replace(temporary, path)
    plt.close(figure)


def main():
    csv_path, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    rows = ok_rows(csv_path)
    i_series = i_series_of(rows)
    save(line_plot(rows, lambda r: r["inputs_per_cluster"], lambda r: r.get("ploxen.results.logic_utilization"),
                   lambda r: [f"N={r['cluster_size']}"], "I (inputs per cluster)", "logic utilisation",
                   "Logic utilisation against I"), out_dir, "utilization")
    save(line_plot(rows, lambda r: r["cluster_size"], lambda r: per_lut(r, "ploxen.results.intercluster_nets"),
                   i_series, "N (blocks per cluster)", "inter-cluster nets per LUT",
                   "Inter-cluster nets per LUT against N"), out_dir, "intercluster_nets")
    save(line_plot(rows, lambda r: r["cluster_size"], lambda r: r.get("ploxen.results.critical_path.delay"),
                   i_series, "N (blocks per cluster)", "critical-path delay",
                   "Critical-path delay against N"), out_dir, "critical_path")
    save(run_time_plot(rows), out_dir, "run_time")


if __name__ == "__main__":
    main()
