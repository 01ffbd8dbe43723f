"""One job of the workflow (a Snakemake `script:`): runs the job's points on the job's threads,
a point per thread, skipping those that already have a result for their settings, and then
writes the job's record (jobs/INDEX.json) listing every point with its values and status. A job
that is stopped midway leaves no record, and the next run does the points still without one."""

import concurrent.futures
import os
import sys
import threading
import time

sys.path.insert(0, snakemake.scriptdir)  # noqa: F821 (given by Snakemake)
sys.path.insert(0, os.path.join(snakemake.scriptdir, "..", "lib"))  # noqa: F821
from point_jobs import record_entry  # noqa: E402
from run_point import is_done, run_point  # noqa: E402
from steps import read_json, write_json_atomically  # noqa: E402


def preps_of(paths):
    """Each design's preparation, by design and LUT size as the prep.json paths name them."""
    preps = {}
    for path in paths:
        prep = read_json(path)
        prep["dir"] = os.path.dirname(path)
        k_dir = os.path.basename(prep["dir"])
        preps[(os.path.basename(os.path.dirname(prep["dir"])), int(k_dir[1:]))] = prep
    return preps


class Job:
    def __init__(self, job):
        self.params = job.params
        self.preps = preps_of(job.input.preps)
        pending = len(self.params.points)
        self.workers = max(1, min(job.threads, pending))
        # The job's threads are shared out: a point alone in its job gets them all.
        self.program_threads = max(1, job.threads // self.workers)
        self.lock = threading.Lock()

    def run(self, point, log):
        prep = self.preps[(point["design"], point["lut_size"])]
        directory = os.path.join(self.params.out, "points", point["id"])
        status = is_done(directory, point, prep)
        started = time.monotonic()
        ran = status is None
        if ran:
            status = run_point(point, prep, self.params.programs, self.params.limits, directory,
                               self.program_threads)
        what = f"{time.monotonic() - started:.3f} s" if ran else "done before"
        with self.lock:
            log.write(f"{point['id']}: {status['status']} ({what})"
                      + (f": {status['error']}" if status.get("error") else "") + "\n")
            log.flush()
        return record_entry(point, status["status"])


def main(snakemake_job):
    job = Job(snakemake_job)
    with open(snakemake_job.log[0], "w", encoding="utf-8") as log:
        with concurrent.futures.ThreadPoolExecutor(max_workers=job.workers) as pool:
            entries = list(pool.map(lambda point: job.run(point, log), job.params.points))
    write_json_atomically(snakemake_job.output[0], {"points": entries})


main(snakemake)  # noqa: F821
