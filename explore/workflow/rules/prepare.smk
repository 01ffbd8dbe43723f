# Each design is made ready once per LUT size: yosys (for Verilog) and ploxen-prep, in
# designs/NAME/kK/. A failure is recorded in prep.json and reported by each of its points.


def design_sources(wildcards):
    design = DESIGN_BY_NAME[wildcards.design]
    files = list(design["sources"])
    files += [design["script"]] if design["script"] else []
    return files


rule prepare:
    input:
        design_sources,
    output:
        f"{OUT}/designs/{{design}}/k{{k}}/prep.json",
    log:
        f"{OUT}/logs/prepare/{{design}}_k{{k}}.log",
    params:
        design=lambda wildcards: DESIGN_BY_NAME[wildcards.design],
        lut_size=lambda wildcards: int(wildcards.k),
        programs=PROGRAMS,
    threads: THREADS
    script:
        "../scripts/prepare_design.py"
