# Every point into one CSV, in the config's order. It reads every point: on a cluster it runs
# where snakemake runs.

localrules: aggregate


rule aggregate:
    input:
        [job_record_path(OUT, name) for name, _ in JOBS],
    output:
        f"{OUT}/results.csv",
    log:
        f"{OUT}/logs/aggregate.log",
    run:
        sys.path.insert(0, SCRIPTS)
        from aggregate import write_csv
        write_csv(POINTS, f"{OUT}/points", output[0])
        with open(log[0], "w", encoding="utf-8") as out:
            out.write(f"{len(POINTS)} points gathered into {output[0]}\n")
