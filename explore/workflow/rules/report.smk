# The plots and the page, from the CSV alone. They are quick: on a cluster they run where
# snakemake runs.

localrules: plots, page

PLOTS = ["utilization", "intercluster_nets", "critical_path", "run_time"]
REPORT_SCRIPTS = os.path.join(workflow.basedir, "..", "scripts")


rule plots:
    input:
        f"{OUT}/results.csv",
    output:
        expand(f"{OUT}/plots/{{plot}}.{{ext}}", plot=PLOTS, ext=["svg", "png"]),
    log:
        f"{OUT}/logs/plots.log",
    run:
        import subprocess
        with open(log[0], "w") as out:
            subprocess.run([PYTHON, os.path.join(REPORT_SCRIPTS, "plots.py"), input[0],
                            f"{OUT}/plots"], stdout=out, stderr=subprocess.STDOUT, check=True)


rule page:
    input:
        csv=f"{OUT}/results.csv",
        plots=expand(f"{OUT}/plots/{{plot}}.svg", plot=PLOTS),
    output:
        f"{OUT}/index.html",
    log:
        f"{OUT}/logs/page.log",
    run:
        import subprocess
        with open(log[0], "w") as out:
            subprocess.run([PYTHON, os.path.join(REPORT_SCRIPTS, "page.py"), input.csv,
                            f"{OUT}/plots", output[0]], stdout=out, stderr=subprocess.STDOUT,
                           check=True)
