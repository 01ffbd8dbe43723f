#!/usr/bin/env python3
"""Turns one design into the netlist ploxen reads for one LUT size.

Verilog goes through yosys (flatten, synchronous resets, plain rising-edge flip-flops, K-input
LUTs) and then ploxen-prep; a BLIF file goes through ploxen-prep alone. The result is recorded in
prep.json; a failing step is recorded there too, so that the workflow goes on with the other
designs and every point of this one reports why it did not run.
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from steps import run_step, write_json_atomically  # noqa: E402


def yosys_script(sources, top, lut_size, out_blif):
    reads = "; ".join(f"read_verilog {source}" for source in sources)
    return (f"{reads}; synth -flatten -top {top}; async2sync; dfflegalize -cell $_DFF_P_ 0; "
            f"abc -lut {lut_size}; opt_clean -purge; write_blif {out_blif}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kind", choices=["verilog", "blif"], required=True)
    parser.add_argument("--source", action="append", required=True)
    parser.add_argument("--top")
    parser.add_argument("--lut-size", type=int, required=True)
    parser.add_argument("--yosys", default="yosys")
    parser.add_argument("--prep", required=True)
    parser.add_argument("--dir", required=True)
    args = parser.parse_args()

    os.makedirs(args.dir, exist_ok=True)
    prepared = os.path.join(args.dir, "prepared.blif")
    status = {"status": "ok", "stage": None, "message": None, "netlist": "prepared.blif"}
    sources = [os.path.abspath(s) for s in args.source]
    steps = []
    if args.kind == "verilog":
        mapped = os.path.join(args.dir, "mapped.blif")
        steps.append(("yosys", [args.yosys, "-q", "-l", os.path.join(args.dir, "yosys.log"), "-p",
                                yosys_script(sources, args.top, args.lut_size, mapped)]))
        prep_input = mapped
    else:
        prep_input = sources[0]
    steps.append(("ploxen-prep", [args.prep, prep_input, prepared, "-lut_size", str(args.lut_size),
                                  "-name_map", os.path.join(args.dir, "prepared.map")]))
    for stage, command in steps:
        message = run_step(command, os.path.join(args.dir, f"{stage}.out"))
        if message is not None:
            status.update(status="failed", stage=stage, message=message, netlist=None)
            break
    write_json_atomically(os.path.join(args.dir, "prep.json"), status)


if __name__ == "__main__":
    main()
