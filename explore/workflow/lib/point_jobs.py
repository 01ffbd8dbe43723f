"""Groups grid points into jobs and decides, before a run, which jobs have work left.

A job is a run of consecutive points in the config's order, across designs, balanced by an
estimate of their cost (a point costs about its design's size). Each job pays Snakemake's
dispatch and its script's start (or, on a cluster, a job's start) once for all its points:

- run locally, the jobs are as many as the cores (or the points, if fewer), so that every core
  starts one job and has work until near the end, and a study of small designs pays the start
  once per core, not once per point (a second round of jobs would pay it twice). Only the
  process that plans runs these jobs, so the grouping may depend on --cores;
- on a cluster every job's process reads the workflow again and must find the same jobs, so
  the grouping depends on the config alone: jobs of about `jobs.seconds` of estimated work and
  at most `jobs.points` points.

Each job leaves a record, jobs/INDEX.json, listing its points with their settings digest, status
and values. Before a run plans, a job whose record is missing, out of date or whose points lost
their status.json loses its record, so Snakemake runs it; the job then runs only the points
that have no result for their current settings.
"""

import json
import os

DEFAULT_SECONDS = 60
DEFAULT_POINTS = 500
# What a point costs before its design's size counts: the programs' start and the bookkeeping.
POINT_SECONDS = 0.02
SECONDS_PER_NETLIST_BYTE = 1e-6
# Yosys's netlist is several times the Verilog it is made from.
VERILOG_GROWTH = 4


def design_cost(design):
    """Estimated seconds of one point of the design."""
    size = 0
    for source in design["sources"]:
        try:
            size += os.path.getsize(source)
        except OSError:
            pass  # reported when the design is prepared
    size *= VERILOG_GROWTH if design["kind"] == "verilog" else 1
    return POINT_SECONDS + SECONDS_PER_NETLIST_BYTE * size


def _split_by_budget(points, costs, max_seconds, max_points):
    jobs, current, spent = [], [], 0.0
    for point, cost in zip(points, costs):
        if current and (len(current) >= max_points or spent + cost > max_seconds):
            jobs.append(current)
            current, spent = [], 0.0
        current.append(point)
        spent += cost
    return jobs + ([current] if current else [])


def _split_evenly(points, costs, count):
    """count runs of consecutive points, each of about the same estimated cost."""
    total, jobs, current, spent = sum(costs), [], [], 0.0
    for point, cost in zip(points, costs):
        current.append(point)
        spent += cost
        if spent >= total * (len(jobs) + 1) / count and len(jobs) < count - 1:
            jobs.append(current)
            current = []
    return jobs + ([current] if current else [])


def group(points, designs, config, cores=None):
    """[(job name, [points])] in the config's order; cores for a local run, None on a cluster."""
    cost_of = {d["name"]: design_cost(d) for d in designs}
    costs = [cost_of[p["design"]] for p in points]
    if cores:
        jobs = _split_evenly(points, costs, min(len(points), max(1, int(cores))))
    else:
        limits = config.get("jobs") or {}
        jobs = _split_by_budget(points, costs, float(limits.get("seconds", DEFAULT_SECONDS)),
                                int(limits.get("points", DEFAULT_POINTS)))
    return [(f"{index:04d}", job) for index, job in enumerate(jobs)]


RECORD_FIELDS = ("id", "design", "lut_size", "options_name", "cluster_size", "inputs_per_cluster",
                 "clocks_per_cluster", "I_rules", "Q_rule", "digest")


def record_entry(point, status):
    """A point as its job's record lists it: what the CSV needs of it, and how it ended."""
    entry = {key: point[key] for key in RECORD_FIELDS}
    entry["status"] = status
    return entry


def job_record_path(out, name):
    return os.path.join(out, "jobs", name + ".json")


def point_dir(out, point):
    return os.path.join(out, "points", point["id"])


def _read_json(path):
    try:
        with open(path, encoding="utf-8") as source:
            return json.load(source)
    except (OSError, ValueError):
        return None


def _changes(old, new):
    keys = sorted(set(old) | set(new))
    return ", ".join(f"{key} {json.dumps(old.get(key))} -> {json.dumps(new.get(key))}"
                     for key in keys if old.get(key) != new.get(key))


def _remove(path):
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


def plan(out, jobs, retry_failed, overwrite):
    """Removes the records of jobs with work left, and with retry_failed the results of failed
    points. Returns the finished points whose settings changed: (point id, what changed); with
    overwrite their results are removed instead, so that they run again."""
    changed = []
    for name, points in jobs:
        record_path = job_record_path(out, name)
        record = _read_json(record_path)
        wanted = {p["id"]: p["digest"] for p in points}
        recorded = {entry["id"]: entry for entry in record.get("points", [])} \
            if isinstance(record, dict) else {}
        up_to_date = recorded.keys() == wanted.keys() and all(
            recorded[key].get("digest") == wanted[key] for key in wanted)
        redo = not up_to_date
        for point in points:
            status_path = os.path.join(point_dir(out, point), "status.json")
            if up_to_date and os.path.exists(status_path) and not (
                    retry_failed and recorded[point["id"]].get("status") != "ok"):
                continue
            status = _read_json(status_path)
            if status is None:
                redo |= True
                continue
            if status.get("digest") != point["digest"]:
                redo = True
                if not overwrite:
                    changed.append((point["id"], _changes(status.get("settings", {}),
                                                          point["settings"])))
                    continue
                _remove(status_path)
            elif retry_failed and status.get("status") != "ok":
                redo = True
                _remove(status_path)
        if redo:
            _remove(record_path)
    return changed
