# The grid points, grouped into jobs of one design and LUT size (lib/point_jobs.py): a job runs
# its points one after another and leaves jobs/DESIGN/kK/INDEX.json; each point has its own
# directory, points/DESIGN/kK/OPTIONS/nN_iI_qQ/, with its status.json and every program's log.


def job_inputs(wildcards):
    points = JOB_BY_NAME[f"{wildcards.design}/k{wildcards.k}/{wildcards.index}"]
    design = DESIGN_BY_NAME[points[0]["design"]]
    inputs = {"prep": f"{OUT}/designs/{wildcards.design}/k{wildcards.k}/prep.json"}
    if design["activity"]:
        inputs["activity"] = design["activity"]
    return inputs


rule points:
    input:
        unpack(job_inputs),
    output:
        f"{OUT}/jobs/{{design}}/k{{k}}/{{index}}.json",
    log:
        f"{OUT}/logs/jobs/{{design}}/k{{k}}/{{index}}.log",
    params:
        points=lambda wildcards: JOB_BY_NAME[f"{wildcards.design}/k{wildcards.k}/{wildcards.index}"],
        programs=PROGRAMS,
        limits=LIMITS,
        out=OUT,
    threads: THREADS
    script:
        "../scripts/run_points.py"
