# Every point into one CSV, in the config's order, from the jobs' records (in order) and the
# points' status and reports. It reads every point: on a cluster it runs where snakemake runs.

localrules: aggregate


rule aggregate:
    input:
        [job_record_path(OUT, name) for name, _ in JOBS],
    output:
        f"{OUT}/results.csv",
    log:
        f"{OUT}/logs/aggregate.log",
    params:
        points_dir=f"{OUT}/points",
    script:
        "../scripts/aggregate.py"
