#!/usr/bin/env python3
"""add_enable.py -- add one primary input that feeds many LUTs of a BLIF netlist.

The new input (default "global_en") becomes the last input of the first COUNT LUTs that have
fewer than K inputs (of all of them with --count all); each of their cover rows gets a "-" for it, so every LUT computes what it
did before and only the net structure changes: one net with COUNT sinks, as a global enable
routed into LUT inputs would give.

Usage: add_enable.py IN.blif OUT.blif [--count 100000|all] [--lut-size 4] [--name global_en]
"""
import argparse
import sys


def logical_lines(text):
    """The file's lines with backslash continuations joined."""
    line = ""
    for raw in text.split("\n"):
        if raw.endswith("\\"):
            line += raw[:-1] + " "
            continue
        yield line + raw
        line = ""
    if line:
        yield line


def wrapped(line, width=200):
    """The line continued with backslashes so that no physical line is longer than `width`."""
    parts, current = [], ""
    for token in line.split(" "):
        if current and len(current) + 1 + len(token) > width - 2:
            parts.append(current + " \\")
            current = token
        else:
            current = token if not current else current + " " + token
    parts.append(current)
    return "\n".join(parts)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("input")
    parser.add_argument("output")
    parser.add_argument("--count", default="100000")
    parser.add_argument("--lut-size", type=int, default=4)
    parser.add_argument("--name", default="global_en")
    args = parser.parse_args()
    everything = args.count == "all"
    args.count = sys.maxsize if everything else int(args.count)

    with open(args.input, encoding="latin-1", newline="\n") as f:
        lines = list(logical_lines(f.read()))
    out, fed, widening, added_input = [], 0, False, False
    for line in lines:
        tokens = line.split()
        if tokens and tokens[0].startswith("."):
            widening = False
            if tokens[0] == ".inputs" and not added_input:
                line += " " + args.name
                added_input = True
            elif tokens[0] == ".names" and fed < args.count and len(tokens) - 2 < args.lut_size:
                tokens.insert(len(tokens) - 1, args.name)
                line = " ".join(tokens)
                widening = True
                fed += 1
        elif widening and tokens and not line.lstrip().startswith("#"):
            # A row of a LUT with inputs is "inputs output"; a constant's row is only "output".
            line = (tokens[0] + "- " + tokens[1]) if len(tokens) == 2 else ("- " + tokens[0])
        out.append(line)
    if fed < args.count and not everything:
        sys.exit(f"add_enable.py: only {fed} LUTs have fewer than {args.lut_size} inputs")
    with open(args.output, "w", encoding="latin-1", newline="\n") as f:
        f.write("\n".join(wrapped(line) if len(line) > 200 else line for line in out))
    print(f"{args.output}: {args.name} feeds {fed} LUTs", file=sys.stderr)


if __name__ == "__main__":
    main()
