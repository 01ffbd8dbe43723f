"""Turns one design into the netlist ploxen reads for one LUT size (a Snakemake `script:`).

Verilog goes through yosys and then ploxen-prep; a BLIF file goes through ploxen-prep alone.
The result is recorded in prep.json; a failing step is recorded there too, so that the workflow
goes on with the other designs and every point of this one reports why it did not run.

Yosys is given a script of fixed words only: the sources, include directories and synthesis
script are symbolic links under fixed names in the design's directory, and the top module,
defines and parameters were checked against what a Verilog name or constant can be.
"""

import hashlib
import os
import shutil
import sys

sys.path.insert(0, snakemake.scriptdir)  # noqa: F821 (given by Snakemake)
from steps import run_step, write_json_atomically  # noqa: E402


def link(target, directory, name):
    path = os.path.join(directory, name)
    os.symlink(os.path.abspath(target), path)
    return name


def read_commands(design, directory):
    flags = design["read_flags"]
    words = list(flags["flags"])
    for index, include in enumerate(flags["include_dirs"]):
        words.append("-I" + link(include, directory, f"include{index}"))
    # The sources are read through links here, so `include "x.vh"` beside a source is found
    # through its directory, linked as well.
    source_dirs = dict.fromkeys(os.path.dirname(os.path.abspath(s)) for s in design["sources"])
    for index, source_dir in enumerate(source_dirs):
        words.append("-I" + link(source_dir, directory, f"source_dir{index}"))
    for name, value in flags["defines"]:
        words.append(f"-D{name}" + (f"={value}" if value is not None else ""))
    reads = []
    for index, source in enumerate(design["sources"]):
        suffix = ".sv" if source.endswith(".sv") else ".v"
        reads.append(" ".join(["read_verilog", *words, link(source, directory, f"source{index}{suffix}")]))
    return reads


def yosys_script(design, lut_size, directory):
    """The synthesis: the design's own script in place of yosys's generic synth, and in either
    case plain rising-edge flip-flops and K-input LUTs at the end."""
    commands = read_commands(design, directory)
    top = design["top"]
    commands += [f"chparam -set {name} {value} {top}" for name, value in design["parameters"]]
    if design["script"]:
        commands += [f"hierarchy -check -top {top}",
                     "script " + link(design["script"], directory, "synthesis.ys"), "flatten"]
    else:
        commands.append(f"synth -flatten -top {top}")
    commands += ["async2sync", "dfflegalize -cell $_DFF_P_ 0", f"abc -lut {lut_size}",
                 "opt_clean -purge", "write_blif mapped.blif"]
    return "\n".join(commands) + "\n"


def sha1_of(path):
    digest = hashlib.sha1()
    with open(path, "rb") as source:
        for block in iter(lambda: source.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def steps_of(design, lut_size, programs, directory):
    steps = []
    if design["kind"] == "verilog":
        with open(os.path.join(directory, "synthesis-run.ys"), "w", encoding="utf-8") as script:
            script.write(yosys_script(design, lut_size, directory))
        steps.append(("yosys", [programs["yosys"], "-q", "-l", "yosys.log", "-s", "synthesis-run.ys"]))
        prep_input = "mapped.blif"
    else:
        prep_input = os.path.abspath(design["sources"][0])
    steps.append(("ploxen-prep", [programs["ploxen_prep"], prep_input, "prepared.blif",
                                  "-lut_size", str(lut_size), "-name_map", "prepared.map"]))
    return steps


def main(job):
    design, lut_size = job.params.design, int(job.params.lut_size)
    directory = os.path.dirname(job.output[0])
    # A rerun starts from nothing: no link or netlist of an earlier attempt stays.
    shutil.rmtree(directory, ignore_errors=True)
    os.makedirs(directory)
    status = {"status": "ok", "stage": None, "message": None, "error": None,
              "netlist": "prepared.blif", "sha1": None}
    with open(job.log[0], "w", encoding="utf-8") as log:
        for stage, command in steps_of(design, lut_size, job.params.programs, directory):
            failure = run_step(command, os.path.join(directory, f"{stage}.out"), cwd=directory,
                               seconds=design["time_limit"], threads=job.threads)
            log.write(f"{stage}: {'ok' if failure is None else failure[0]}\n")
            if failure is not None:
                status.update(status="failed", stage=stage, message=failure[0], error=failure[1],
                              netlist=None)
                break
    if status["status"] == "ok":
        status["sha1"] = sha1_of(os.path.join(directory, "prepared.blif"))
    write_json_atomically(job.output[0], status)


main(snakemake)  # noqa: F821
