# The grid points, grouped into jobs (lib/point_jobs.py): a job runs its points on its threads
# and leaves jobs/INDEX.json; each point has its own directory,
# points/DESIGN/kK/OPTIONS/nN_iI_qQ/, with its status.json and every program's log.


def job_inputs(wildcards):
    points = JOB_BY_NAME[wildcards.index]
    preps, activities = {}, {}
    for point in points:
        design = DESIGN_BY_NAME[point["design"]]
        preps[f"{design['name']}/k{point['lut_size']}"] = \
            f"{OUT}/designs/{design['name']}/k{point['lut_size']}/prep.json"
        if design["activity"]:
            activities[design["name"]] = design["activity"]
    return {"preps": list(preps.values()), "activities": list(activities.values())}


rule points:
    input:
        unpack(job_inputs),
    output:
        f"{OUT}/jobs/{{index}}.json",
    log:
        f"{OUT}/logs/jobs/{{index}}.log",
    params:
        points=lambda wildcards: JOB_BY_NAME[wildcards.index],
        programs=PROGRAMS,
        limits=LIMITS,
        out=OUT,
    threads: lambda wildcards: min(THREADS, len(JOB_BY_NAME[wildcards.index]))
    script:
        "../scripts/run_points.py"
