"""Groups grid points into jobs and decides, before a run, which jobs have work left.

A job is a run of consecutive points of one design and LUT size, as many as fit a budget of
netlist bytes (a point costs about its design's size) and of points, so that a study of small
designs pays Snakemake's dispatch, or a cluster job's start, once per few dozen points while a
large design gets a job per point. The grouping depends on the config alone: every Snakemake
process derives the same jobs.

Each job leaves a record, jobs/NAME.json, listing its points with their settings digest and
status. Before a run plans, a job whose record is missing, out of date or whose points lost
their status.json loses its record, so Snakemake runs it; the job then runs only the points
that have no result for their current settings.
"""

import json
import os

DEFAULT_POINTS = 32
DEFAULT_BYTES = 4_000_000
# Below this a point costs about the same whatever its design: the programs' start dominates.
SMALLEST_POINT_BYTES = 20_000
# Yosys's netlist is several times the Verilog it is made from.
VERILOG_GROWTH = 4


def design_cost(design):
    size = 0
    for source in design["sources"]:
        try:
            size += os.path.getsize(source)
        except OSError:
            pass  # reported when the design is prepared
    size *= VERILOG_GROWTH if design["kind"] == "verilog" else 1
    return max(size, SMALLEST_POINT_BYTES)


def group(points, designs, config):
    """[(job name, [points])] in the config's order."""
    limits = config.get("jobs") or {}
    max_points = int(limits.get("points", DEFAULT_POINTS))
    max_bytes = int(limits.get("netlist_bytes", DEFAULT_BYTES))
    cost = {d["name"]: design_cost(d) for d in designs}
    jobs, current, current_key, current_bytes = [], [], None, 0
    for point in points:
        key = (point["design"], point["lut_size"])
        bytes_ = cost[point["design"]]
        if current and (key != current_key or len(current) >= max_points
                        or current_bytes + bytes_ > max_bytes):
            jobs.append(current)
            current, current_bytes = [], 0
        current.append(point)
        current_key, current_bytes = key, current_bytes + bytes_
    if current:
        jobs.append(current)
    named, count = [], {}
    for job in jobs:
        design, k = job[0]["design"], job[0]["lut_size"]
        index = count.get((design, k), 0)
        count[(design, k)] = index + 1
        named.append((f"{design}/k{k}/{index:04d}", job))
    return named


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
        recorded = record.get("points", {}) if isinstance(record, dict) else {}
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
