#!/usr/bin/env python3
"""The job-status command of the Slurm profile: prints running, success or failed for the job
id Snakemake gives it, so that a job cancelled, failed, timed out, preempted, out of memory or on
a failed node is noticed (and retried as restart-times says) instead of waited for.

It asks scontrol first (the controller knows every recent job, without accounting) and sacct
for jobs the controller has forgotten; a job neither knows has ended without leaving a state
and counts as failed. While the controller cannot be reached the job counts as running, and
Snakemake asks again.
"""

import subprocess
import sys

RUNNING = {"PENDING", "CONFIGURING", "RUNNING", "COMPLETING", "SUSPENDED", "REQUEUED",
           "REQUEUE_HOLD", "REQUEUE_FED", "RESIZING", "SIGNALING", "STAGE_OUT", "STOPPED"}


class Unreachable(Exception):
    pass


def ask(command):
    """(standard output, standard error); both empty if the command could not run."""
    try:
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired):
        return "", ""
    return (result.stdout if result.returncode == 0 else ""), result.stderr


def state_from_scontrol(job):
    out, err = ask(["scontrol", "show", "job", "--oneliner", job])
    for word in out.split():
        if word.startswith("JobState="):
            return word.partition("=")[2]
    if "Invalid job id" not in err:
        raise Unreachable(err.strip().splitlines()[-1] if err.strip() else "no answer")
    return None


def state_from_sacct(job):
    lines = ask(["sacct", "--jobs", job, "--allocations", "--noheader", "--parsable2",
                 "--format=State"])[0].splitlines()
    # "CANCELLED by 0" is one state: the first word says it.
    return lines[0].split()[0] if lines else None


def main():
    job = sys.argv[1].split(";")[0]
    try:
        state = state_from_scontrol(job) or state_from_sacct(job)
    except Unreachable as error:
        print(f"slurm job {job}: the controller does not answer ({error})", file=sys.stderr)
        print("running")
        return
    if state in RUNNING:
        print("running")
    elif state == "COMPLETED":
        print("success")
    else:
        print(f"slurm job {job}: {state or 'unknown to scontrol and sacct'}", file=sys.stderr)
        print("failed")


if __name__ == "__main__":
    main()
