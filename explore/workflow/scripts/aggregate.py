"""Gathers every grid point into one CSV: a row per design and point, in the config's order.

Columns: the point's directory (relative to the results directory, where its logs are), its status
and first error line, its values (design, K, N, I, Q, option set, and again under the programs'
names) first, then the fields of ploxen's report and of
ploxen-check's report, flattened with dotted names (`ploxen.results.clusters`), in the order the
reports give them; every column of a `time` object, and the workflow's own step times, come last,
so that the columns before them are identical however and wherever the points ran. Numbers are
copied as the programs wrote them.
"""

import csv
import json
import os

POINT_COLUMNS = ["point_dir", "status", "error", "design", "K", "N", "I", "Q", "options",
                 "lut_size", "cluster_size", "inputs_per_cluster", "clocks_per_cluster", "I_rule",
                 "Q_rule", "stage", "message", "proof", "proved"]


def scalar(value):
    if value is None:
        return ""
    if value is True:
        return "true"
    if value is False:
        return "false"
    return str(value)


def flatten(value, prefix, into):
    """Dotted names for objects; a list of numbers is one cell, a list of named objects (the
    stages) is keyed by their names, any other list by position."""
    if isinstance(value, dict):
        for key, item in value.items():
            flatten(item, f"{prefix}.{key}", into)
    elif isinstance(value, list):
        if all(isinstance(item, dict) and "name" in item for item in value) and value:
            for item in value:
                rest = {key: v for key, v in item.items() if key != "name"}
                flatten(rest, f"{prefix}.{item['name']}", into)
        elif all(not isinstance(item, (dict, list)) for item in value):
            into[prefix] = " ".join(scalar(item) for item in value)
        else:
            for index, item in enumerate(value):
                flatten(item, f"{prefix}.{index}", into)
    else:
        into[prefix] = scalar(value)


def load_report(path):
    # Numbers stay the text the program wrote: no rounding through binary floats.
    with open(path, encoding="utf-8") as source:
        return json.load(source, parse_float=str, parse_int=str)


def points_of(records):
    """The points in the config's order: the jobs' records in order, each listing its points."""
    points = []
    for path in records:
        with open(path, encoding="utf-8") as source:
            points += json.load(source)["points"]
    return points


def row_of(point, point_dir):
    status = load_report(os.path.join(point_dir, "status.json"))
    row = {"point_dir": f"points/{point['id']}", "design": point["design"],
           "K": point["lut_size"], "N": point["cluster_size"], "I": point["inputs_per_cluster"],
           "Q": point["clocks_per_cluster"], "lut_size": point["lut_size"],
           "options": point["options_name"], "cluster_size": point["cluster_size"],
           "inputs_per_cluster": point["inputs_per_cluster"],
           "clocks_per_cluster": point["clocks_per_cluster"], "I_rule": " ".join(point["I_rules"]),
           "Q_rule": point["Q_rule"]}
    for key in ("status", "error", "stage", "message", "proof", "proved"):
        row[key] = scalar(status.get(key))
    row = {key: scalar(value) for key, value in row.items()}
    times = {}
    for report, prefix in (("ploxen.json", "ploxen"), ("check.json", "check")):
        path = os.path.join(point_dir, report)
        if status["status"] == "ok" and os.path.exists(path):
            fields = {}
            flatten(load_report(path), prefix, fields)
            for key, value in fields.items():
                (times if key.startswith(f"{prefix}.time.") else row)[key] = value
    for step, seconds in status.get("seconds", {}).items():
        times[f"workflow.seconds.{step}"] = scalar(seconds)
    return row, times


def ordered_union(dicts, first=()):
    columns, seen = list(first), set(first)
    for fields in dicts:
        for key in fields:
            if key not in seen:
                seen.add(key)
                columns.append(key)
    return columns


def main(job):
    points = points_of(job.input)
    with open(job.log[0], "w", encoding="utf-8") as log:
        write_csv(points, job.params.points_dir, job.output[0])
        log.write(f"{len(points)} points gathered into {job.output[0]}\n")


def write_csv(points, points_dir, out_path):
    rows, times = [], []
    for point in points:
        row, time_fields = row_of(point, os.path.join(points_dir, point["id"]))
        rows.append(row)
        times.append(time_fields)
    columns = ordered_union(rows, POINT_COLUMNS) + ordered_union(times)
    temporary = out_path + ".tmp"
    # A name that is not UTF-8 reaches the reports as surrogate escapes (\udcXX of each byte);
    # the CSV stays UTF-8 and shows such a byte as the text \udcXX the report holds.
    with open(temporary, "w", encoding="utf-8", errors="backslashreplace", newline="") as out:
        writer = csv.writer(out, lineterminator="\n")
        writer.writerow(columns)
        for row, time_fields in zip(rows, times):
            writer.writerow([row.get(c, time_fields.get(c, "")) for c in columns])
    os.replace(temporary, out_path)


if "snakemake" in globals():
    main(snakemake)  # noqa: F821 (given by Snakemake)
