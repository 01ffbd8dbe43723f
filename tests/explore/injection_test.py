#!/usr/bin/env python3
"""Shell, yosys and ABC code in every string of the config: it must run nowhere.

  injection_test.py REPO BUILD_DIR OUT_DIR

Each case puts the same attempt into one string field of a small config (a Verilog design, a
BLIF design with activity, a proof) and runs the workflow; whether the run stops at the config,
fails a point or succeeds, none of the files the attempt would write may exist afterwards.
"""

import concurrent.futures
import copy
import os
import shutil
import subprocess
import sys

import yaml

REPO, BUILD, OUT = (os.path.abspath(a) for a in sys.argv[1:4])
CANARY = os.path.join(OUT, "canary")
# The shell's three ways, yosys's and ABC's command separator with a command that writes a file.
ATTEMPT = (f"x;touch {CANARY}-sh;$(touch {CANARY}-sub)`touch {CANARY}-tick`;"
           f"tee -q -o {CANARY}-yosys stat;write_blif {CANARY}-abc #\n")
WRITTEN = [f"{CANARY}-{how}" for how in ("sh", "sub", "tick", "yosys", "abc")]

BASE = {
    "results": "results", "base_dir": REPO, "design_dir": "examples",
    "programs": {"build_dir": BUILD, "yosys": "yosys", "abc": "berkeley-abc"},
    "designs": {
        "v": {"verilog": "mac.v", "top": "mac", "read_flags": ["-sv", "-I", ".", "-DMAC_REGISTER_INPUTS"],
              "parameters": {"WIDTH": 2}},
        "b": {"blif": "counter3.blif", "activity": "counter3.act"},
    },
    "grid": {"N": [2], "I": ["N*K"], "Q": ["1"], "options": {"base": "-timing_driven on"}},
    "baseline": "base",
    "prove": True,
}


def at(path, value):
    """The config with value at path (a list of keys; ('key', NAME) renames the key NAME)."""
    config = copy.deepcopy(BASE)
    *parents, last = path
    place = config
    for key in parents:
        place = place[key]
    if isinstance(last, tuple):
        place[value] = place.pop(last[1])
    else:
        place[last] = value
    return config


CASES = {
    "results": at(["results"], ATTEMPT), "base_dir": at(["base_dir"], ATTEMPT),
    "design_dir": at(["design_dir"], ATTEMPT),
    **{f"programs.{key}": at(["programs", key], ATTEMPT)
       for key in ("build_dir", "ploxen", "ploxen_prep", "ploxen_check", "yosys", "abc")},
    "design name": at(["designs", ("key", "b")], ATTEMPT),
    "verilog": at(["designs", "v", "verilog"], ATTEMPT),
    "verilog list": at(["designs", "v", "verilog"], ["mac.v", ATTEMPT]),
    "top": at(["designs", "v", "top"], ATTEMPT),
    "read_flags": at(["designs", "v", "read_flags"], [ATTEMPT]),
    "read_flags -I": at(["designs", "v", "read_flags"], ["-I", ATTEMPT]),
    "read_flags -D": at(["designs", "v", "read_flags"], ["-D", "X=" + ATTEMPT]),
    "parameter name": at(["designs", "v", "parameters"], {ATTEMPT: 2}),
    "parameter value": at(["designs", "v", "parameters"], {"WIDTH": ATTEMPT}),
    "script": at(["designs", "v", "script"], ATTEMPT),
    "blif": at(["designs", "b", "blif"], ATTEMPT),
    "activity": at(["designs", "b", "activity"], ATTEMPT),
    "option set name": at(["grid", "options", ("key", "base")], ATTEMPT),
    "options": at(["grid", "options", "base"], ATTEMPT),
    "options list": at(["grid", "options", "base"], ["-alpha", ATTEMPT]),
    "I rule": at(["grid", "I"], [ATTEMPT]),
    "Q rule": at(["grid", "Q"], [ATTEMPT]),
    "baseline": at(["baseline"], ATTEMPT),
}


def run(name, config):
    directory = os.path.join(OUT, name.replace(" ", "_").replace(".", "_"))
    os.makedirs(directory)
    config_path = os.path.join(directory, "config.yaml")
    with open(config_path, "w", encoding="utf-8") as out:
        yaml.safe_dump(config, out)
    with open(os.path.join(directory, "snakemake.log"), "w", encoding="utf-8") as log:
        result = subprocess.run(["snakemake", "-s", os.path.join(REPO, "explore", "workflow", "Snakefile"),
                                 "-d", directory, "--cores", "2", "--quiet", "--configfile", config_path],
                                stdout=log, stderr=subprocess.STDOUT, timeout=300)
    return name, result.returncode


def main():
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(OUT)
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        outcomes = list(pool.map(lambda case: run(*case), CASES.items()))
    problems = [f"{path} was written" for path in WRITTEN if os.path.exists(path)]
    # A case that stops at the config says so: the attempt is reported, not run.
    problems += [f"{name}: snakemake exit status {code}" for name, code in outcomes if code not in (0, 1)]
    for name, code in outcomes:
        print(f"{name}: {'ran' if code == 0 else 'refused'}")
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
