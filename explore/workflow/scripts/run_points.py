"""One job of the workflow (a Snakemake `script:`): runs the job's points one after another,
each with the job's threads, skips those that already have a result for their settings, and
then writes the job's record (jobs/NAME.json) listing every point with its status. A job that is
stopped midway leaves no record, and the next run does the points still without a result."""

import os
import sys
import time

sys.path.insert(0, snakemake.scriptdir)  # noqa: F821 (given by Snakemake)
from run_point import is_done, run_point  # noqa: E402
from steps import read_json, write_json_atomically  # noqa: E402


def prep_of(prep_path):
    prep = read_json(prep_path)
    prep["dir"] = os.path.dirname(prep_path)
    return prep


def main(job):
    params = job.params
    prep = prep_of(job.input.prep)
    record = {"points": {}}
    with open(job.log[0], "w", encoding="utf-8") as log:
        for point in params.points:
            directory = os.path.join(params.out, "points", point["id"])
            status = is_done(directory, point, prep)
            started = time.monotonic()
            ran = status is None
            if ran:
                status = run_point(point, prep, params.programs, params.limits, directory,
                                   job.threads)
            record["points"][point["id"]] = {"digest": point["digest"], "status": status["status"]}
            what = f"{time.monotonic() - started:.3f} s" if ran else "done before"
            log.write(f"{point['id']}: {status['status']} ({what})"
                      + (f": {status['error']}" if status.get("error") else "") + "\n")
            log.flush()
    write_json_atomically(job.output[0], record)


main(snakemake)  # noqa: F821
