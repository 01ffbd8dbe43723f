#!/usr/bin/env python3
"""Runs one grid point in a directory of its own: ploxen, ploxen-check and, when asked, ABC's
equivalence check of the design rebuilt from the packed netlist.

The job always succeeds as far as the workflow is concerned: status.json says whether the point
passed, and if not, at which step and with which message, so that one bad point never stops the
others. status.json is written last (under a temporary name, then renamed), so a job killed midway
leaves no status and the next run redoes it.
"""

import argparse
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


def parse_args():
    parser = argparse.ArgumentParser()
    for name in ("--dir", "--design", "--prep-dir", "--ploxen", "--check", "--abc"):
        parser.add_argument(name, required=True)
    for name in ("--lut-size", "--cluster-size", "--inputs", "--clocks"):
        parser.add_argument(name, type=int, required=True)
    parser.add_argument("--activity")
    parser.add_argument("--prove", action="store_true")
    parser.add_argument("options", nargs=argparse.REMAINDER,
                        help="extra ploxen options, after --")
    args = parser.parse_args()
    if args.options and args.options[0] == "--":
        args.options = args.options[1:]
    return args


def steps_of(args, netlist):
    arch = ["-lut_size", str(args.lut_size), "-cluster_size", str(args.cluster_size),
            "-inputs_per_cluster", str(args.inputs), "-clocks_per_cluster", str(args.clocks)]
    ploxen = [args.ploxen, netlist, "packed.net", *arch, *args.options,
              "-function_out", "packed.fun", "-report_dir", "reports", "-report_json", "ploxen.json"]
    if args.activity:
        ploxen += ["-activity_in", os.path.abspath(args.activity), "-activity_out", "packed.ac2"]
    check = [args.check, netlist, "packed.net", *arch, *check_options(args.options),
             "-function_in", "packed.fun", "-report_json", "check.json"]
    if args.prove:
        check += ["-blif_out", "rebuilt.blif"]
    return [("ploxen", ploxen), ("ploxen-check", check)]


def run(args, status):
    prep = read_json(os.path.join(args.prep_dir, "prep.json"))
    if prep["status"] != "ok":
        status.update(stage="prepare", message=prep["message"])
        return
    # The netlist is linked under the design's name: ploxen names its metric files after it.
    netlist = f"{args.design}.blif"
    os.symlink(os.path.abspath(os.path.join(args.prep_dir, prep["netlist"])),
               os.path.join(args.dir, netlist))
    for stage, command in steps_of(args, netlist):
        started = time.monotonic()
        message = run_step(command, os.path.join(args.dir, f"{stage}.out"), cwd=args.dir)
        status["seconds"][stage] = round(time.monotonic() - started, 6)
        if message is not None:
            status.update(stage=stage, message=message)
            return
    if args.prove:
        method, command = equivalence_command(args.abc, args.dir, netlist, "rebuilt.blif")
        status["proof"] = method
        started = time.monotonic()
        log = os.path.join(args.dir, "abc.out")
        message = run_step(command, log, cwd=args.dir)
        status["seconds"]["abc"] = round(time.monotonic() - started, 6)
        message = message or proof_message(log)
        if message is not None:
            status.update(stage="abc", message=message, proved=False)
            return
        status["proved"] = True
    status["status"] = "ok"


def main():
    args = parse_args()
    # A rerun starts from nothing, so no file of an earlier attempt is taken for a result.
    shutil.rmtree(args.dir, ignore_errors=True)
    os.makedirs(args.dir)
    status = {"status": "failed", "stage": None, "message": None, "proof": None, "proved": None,
              "seconds": {}}
    try:
        run(args, status)
    except OSError as error:
        status.update(stage=status["stage"] or "workflow", message=f"{error.filename}: {error.strerror}")
    write_json_atomically(os.path.join(args.dir, "status.json"), status)


if __name__ == "__main__":
    main()
