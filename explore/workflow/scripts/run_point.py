"""Runs one grid point in a directory of its own: ploxen, ploxen-check and, when asked, ABC's
equivalence check of the design rebuilt from the packed netlist.

A point always ends with a status.json that says whether it passed, and if not, at which step,
with which message and the first error line, so that one bad point never stops the others.
status.json is written last (under a temporary name, then renamed), so a job killed midway
leaves no status and the next run redoes the point. It also records the settings the point ran
with, so that a later run with other settings does not take it for its own.
"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from steps import read_json, run_step, write_json_atomically  # noqa: E402

# Options of ploxen that ploxen-check must be given as well to check the same architecture.
SHARED_CHECK_OPTIONS = ("-global_clocks",)


def check_options(ploxen_options):
    shared = []
    for index, word in enumerate(ploxen_options[:-1]):
        if word in SHARED_CHECK_OPTIONS:
            shared += [word, ploxen_options[index + 1]]
    return shared


def count_latches(path):
    with open(path, encoding="utf-8", errors="replace") as netlist:
        return sum(1 for line in netlist if line.lstrip().startswith(".latch"))


def equivalence_command(abc, directory, original, rebuilt):
    """cec when both netlists hold the same flip-flops (matched by name), dsec otherwise."""
    same_latches = (count_latches(os.path.join(directory, original))
                    == count_latches(os.path.join(directory, rebuilt)))
    method = "cec" if same_latches else "dsec"
    script = f"cec {original} {rebuilt}" if same_latches else f"read_blif {original}; dsec {rebuilt}"
    return method, [abc, "-c", script]


def proof_message(log_path):
    with open(log_path, encoding="utf-8", errors="replace") as log:
        text = log.read()
    if "Networks are equivalent" in text:
        return None
    lines = [line for line in text.splitlines() if "etworks are" in line or "Error" in line]
    return lines[-1].strip() if lines else "ABC did not report the networks equivalent"


def steps_of(point, programs, netlist):
    arch = ["-lut_size", str(point["lut_size"]), "-cluster_size", str(point["cluster_size"]),
            "-inputs_per_cluster", str(point["inputs_per_cluster"]),
            "-clocks_per_cluster", str(point["clocks_per_cluster"])]
    options = point["options"]
    ploxen = [programs["ploxen"], netlist, "packed.net", *arch, *options,
              "-function_out", "packed.fun", "-report_dir", "reports", "-report_json", "ploxen.json"]
    activity = point["settings"]["activity"]
    if activity:
        ploxen += ["-activity_in", os.path.abspath(activity), "-activity_out", "packed.ac2"]
    check = [programs["ploxen_check"], netlist, "packed.net", *arch, *check_options(options),
             "-function_in", "packed.fun", "-report_json", "check.json"]
    if point["settings"]["prove"]:
        check += ["-blif_out", "rebuilt.blif"]
    return [("ploxen", ploxen), ("ploxen-check", check)]


def _fail(status, stage, failure):
    status.update(stage=stage, message=failure[0], error=failure[1])


def _prove(point, programs, limits, directory, netlist, status, threads):
    method, command = equivalence_command(programs["abc"], directory, netlist, "rebuilt.blif")
    status["proof"] = method
    started = time.monotonic()
    log = os.path.join(directory, "abc.out")
    failure = run_step(command, log, cwd=directory, seconds=limits["prove"], threads=threads)
    status["seconds"]["abc"] = round(time.monotonic() - started, 6)
    if failure is None:
        message = proof_message(log)
        failure = (message, message) if message else None
    if failure is not None:
        _fail(status, "abc", failure)
        status["proved"] = False
        return False
    status["proved"] = True
    return True


def _run(point, prep, programs, limits, directory, status, threads):
    # The design's preparation and its logs (yosys.out, ploxen-prep.out), reachable from the
    # point: a point that failed there has no log of its own.
    os.symlink(os.path.relpath(prep["dir"], directory), os.path.join(directory, "prepare"))
    if prep["status"] != "ok":
        status.update(stage="prepare", message=prep["message"], error=prep.get("error"))
        return
    # The netlist is linked under the design's name: ploxen names its metric files after it.
    netlist = f"{point['design']}.blif"
    os.symlink(os.path.abspath(os.path.join(prep["dir"], prep["netlist"])),
               os.path.join(directory, netlist))
    deadline = time.monotonic() + limits["point"]
    for stage, command in steps_of(point, programs, netlist):
        started = time.monotonic()
        left = max(deadline - started, 0.001)
        failure = run_step(command, os.path.join(directory, f"{stage}.out"), cwd=directory,
                           seconds=left, threads=threads)
        status["seconds"][stage] = round(time.monotonic() - started, 6)
        if failure is not None:
            if failure[1].startswith("timed out"):
                # The point's limit, not the step's share of it, is what the user set.
                text = f"timed out after {limits['point']:g} s"
                failure = (f"{stage} {text}", text)
            _fail(status, stage, failure)
            return
    if point["settings"]["prove"] and not _prove(point, programs, limits, directory, netlist,
                                                  status, threads):
        return
    status["status"] = "ok"


def run_point(point, prep, programs, limits, directory, threads=1):
    """Runs the point in directory (made afresh) and writes its status.json; returns the status."""
    # A rerun starts from nothing, so no file of an earlier attempt is taken for a result.
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    status = {"status": "failed", "stage": None, "message": None, "error": None, "proof": None,
              "proved": None, "seconds": {}, "settings": point["settings"],
              "digest": point["digest"], "netlist_sha1": prep.get("sha1")}
    try:
        _run(point, prep, programs, limits, directory, status, threads)
    except OSError as error:
        text = f"{error.filename}: {error.strerror}"
        status.update(stage=status["stage"] or "workflow", message=text, error=text)
    write_json_atomically(os.path.join(directory, "status.json"), status)
    return status


def is_done(directory, point, prep):
    """A point has its result when its status.json holds the settings and netlist it has now."""
    try:
        status = read_json(os.path.join(directory, "status.json"))
    except (OSError, ValueError):
        return None
    if status.get("digest") != point["digest"] or status.get("netlist_sha1") != prep.get("sha1"):
        return None
    return status
