# What a reader opens: summaries across designs (summary.csv), the figures (plots/) and the page
# (index.html), all from results.csv. The including Snakefile gives OUT (the results directory),
# PYTHON (the interpreter with matplotlib), SCRIPTS (explore/workflow/scripts) and the config;
# `baseline` names the option set the others are compared with (default: the first).
#
# Each step runs its script as a program with a list of arguments, never through a shell, and
# writes what it prints to its log.

import subprocess


def baseline_arguments():
    """The configured baseline, else the first option set of the grid (the scripts' own default
    is the first option set in the CSV, which is the same one unless its points are missing)."""
    if config.get("baseline") is not None:
        return [f"--baseline={config['baseline']}"]
    options = (config.get("grid") or {}).get("options") or {}
    return [f"--baseline={next(iter(options))}"] if isinstance(options, dict) and options else []


def report_step(script, paths, log_path, options=()):
    # "--" first: a path that starts with "-" stays a path.
    words = [PYTHON, os.path.join(SCRIPTS, script), *options, "--", *paths]
    os.makedirs(os.path.dirname(log_path), exist_ok=True)
    with open(log_path, "w", encoding="utf-8") as log:
        done = subprocess.run(words, stdout=log, stderr=subprocess.STDOUT, check=False)
    if done.returncode != 0:
        with open(log_path, encoding="utf-8", errors="replace") as log:
            last = (log.read().strip().splitlines() or ["(no output)"])[-1]
        raise WorkflowError(f"{script} failed: {last} (the whole output is in {log_path})")


# The gathering rules are quick and read every point: on a cluster they run where snakemake runs.
localrules: summary, plots, page


rule summary:
    input:
        f"{OUT}/results.csv",
    output:
        f"{OUT}/summary.csv",
    log:
        f"{OUT}/logs/summary.log",
    run:
        report_step("summary.py", [input[0], output[0]], log[0], baseline_arguments())


# Which figures there are depends on the results (one per design, the comparison only with
# two option sets or more), so the folder is the output; plots.json lists what it holds.
rule plots:
    input:
        f"{OUT}/results.csv",
    output:
        directory(f"{OUT}/plots"),
    log:
        f"{OUT}/logs/plots.log",
    threads: 8
    run:
        report_step("plots.py", [input[0], output[0]], log[0], [*baseline_arguments(), f"--jobs={threads}"])


rule page:
    input:
        csv=f"{OUT}/results.csv",
        summary=f"{OUT}/summary.csv",
        plots=f"{OUT}/plots",
    output:
        f"{OUT}/index.html",
    log:
        f"{OUT}/logs/page.log",
    run:
        report_step("page.py", [input.csv, input.summary, input.plots, output[0]], log[0])
