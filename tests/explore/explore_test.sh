#!/usr/bin/env bash
# End-to-end tests of the explore/ workflow, run by ctest from the repository root:
#
#   explore_test.sh local BUILD_DIR OUT_DIR   the example config with --cores: every point packed,
#                                             checked and proved, the plots and page written, a
#                                             second run does nothing, a lost point is redone alone
#                                             and a run with other settings is refused
#   explore_test.sh failures BUILD_DIR OUT_DIR   failing points are recorded and stop nothing;
#                                             retry_failed reruns only them; a point over its
#                                             time limit is stopped and recorded
#   explore_test.sh injection BUILD_DIR OUT_DIR  shell, yosys and ABC code in every string of
#                                             the config runs nowhere
#   explore_test.sh slurm BUILD_DIR OUT_DIR   the example again through sbatch on a single-node
#                                             Slurm started here, with a job cancelled midway:
#                                             noticed and rerun, and the same CSV (time columns
#                                             aside) and the same plots as the local run
#   explore_test.sh page BUILD_DIR OUT_DIR    a made-up 20-design study's page in headless
#                                             Chromium: sorting, filtering, links, figures
#
# Exit status 77 (a skip) with the reason when a peer tool is missing.
set -uo pipefail
mode=$1
build=$(cd "$2" && pwd)
out=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

command -v snakemake >/dev/null || skip "snakemake is not installed (apt-get install snakemake)"
# The workflow's scripts run under snakemake's interpreter; the checks here use it too.
PYTHON=$(head -n 1 "$(command -v snakemake)" | sed -n 's/^#! *//p' | awk '{print $1}')
[ -x "$PYTHON" ] || PYTHON=python3
export PYTHON
"$PYTHON" -c 'import matplotlib, yaml' 2>/dev/null \
  || skip "matplotlib or yaml is missing for $PYTHON (apt-get install python3-matplotlib python3-yaml)"
"$PYTHON" -c 'import jsonschema' 2>/dev/null || skip "jsonschema is missing for $PYTHON (apt-get install python3-jsonschema)"
if [ "$mode" != page ]; then
  command -v yosys >/dev/null || skip "yosys is not installed (the example maps a Verilog design)"
  command -v berkeley-abc >/dev/null || skip "berkeley-abc is not installed (the example proves its points)"
fi

# run_workflow RESULTS_DIR [SNAKEMAKE ARGS]; EXTRA_CONFIG adds config values. Each results
# directory is also the run's working directory, so that the test's runs share no .snakemake
# state with each other or with a user's run in the repository; files of the config are found
# from the repository root (base_dir).
EXTRA_CONFIG=()
run_workflow() {
  local results=$1
  shift
  mkdir -p "$results"
  timeout 400 snakemake -s "$repo/explore/workflow/Snakefile" -d "$results" --quiet "$@" \
    --config "results=$results" "base_dir=$repo" "programs={\"build_dir\": \"$build\"}" "${EXTRA_CONFIG[@]}"
}

# Each point's status file with its modification time; with a second argument (ok or failed)
# only the points of that status.
status_times() {
  local f
  find "$1/points" -name status.json | sort | while read -r f; do
    case ${2:-}:$(grep -c '"status": "ok"' "$f") in
      ok:0 | failed:1) ;;
      *) find "$f" -printf '%p %T@\n' ;;
    esac
  done
}

case $mode in
local)
  rm -rf "$out/local"
  run_workflow "$out/local" --cores 4 >"$out/local.log" 2>&1 || { tail -n 40 "$out/local.log"; fail "the workflow failed"; }
  "$PYTHON" "$here/check_results.py" results "$out/local" "$repo/explore/config/config.yaml" || exit 1
  # A second run finds everything done.
  before=$(status_times "$out/local")
  run_workflow "$out/local" --cores 4 >"$out/local-again.log" 2>&1 || fail "the second run failed"
  [ "$before" = "$(status_times "$out/local")" ] || fail "a second run redid points"
  # A point whose result is lost (a job killed midway leaves no status.json) is redone alone.
  lost=$(find "$out/local/points" -name status.json | sort | sed -n 7p)
  rm "$lost"
  before=$(status_times "$out/local" | grep -v "^$lost ")
  run_workflow "$out/local" --cores 4 >"$out/local-lost.log" 2>&1 || fail "the run after a lost point failed"
  [ -f "$lost" ] || fail "the lost point was not redone"
  [ "$before" = "$(status_times "$out/local" | grep -v "^$lost ")" ] || fail "other points were redone"
  # A run with other settings for finished points stops before it runs anything and says how
  # to allow it: here the activity file is left out of a design.
  before=$(status_times "$out/local")
  sed 's/, activity: counter3.act//' "$repo/explore/config/config.yaml" >"$out/local-changed.yaml"
  run_workflow "$out/local" --cores 4 --configfile "$out/local-changed.yaml" >"$out/local-changed.log" 2>&1 \
    && fail "a run with other settings overwrote finished points"
  grep -q 'finished points in .* were made with other settings' "$out/local-changed.log" \
    && grep -q 'counter3/k4/base/n1_i4_q1: activity ".*counter3.act" -> null' "$out/local-changed.log" \
    && grep -q 'overwrite=1' "$out/local-changed.log" || { cat "$out/local-changed.log"; fail "the refusal does not say which points and how"; }
  [ "$before" = "$(status_times "$out/local")" ] || fail "the refused run changed points"
  # The plots depend only on the CSV: drawing them again gives the same bytes.
  "$PYTHON" "$repo/explore/workflow/scripts/plots.py" --jobs=4 -- "$out/local/results.csv" "$out/local/plots-again"
  for f in "$out"/local/plots/*; do
    cmp -s "$f" "$out/local/plots-again/$(basename "$f")" || fail "$(basename "$f") differs when drawn again"
  done
  echo "local run passed"
  ;;
failures)
  rm -rf "$out/failures"
  mkdir -p "$out/failures"
  run_workflow "$out/failures" --cores 4 --configfile "$here/failures.yaml" >"$out/failures.log" 2>&1 \
    || { tail -n 40 "$out/failures.log"; fail "the workflow stopped at a failing point"; }
  "$PYTHON" "$here/check_results.py" failures "$out/failures" "$here/failures.yaml" || exit 1
  ok_before=$(status_times "$out/failures" ok)
  failed_before=$(status_times "$out/failures" failed)
  EXTRA_CONFIG=(retry_failed=1)
  run_workflow "$out/failures" --cores 4 --configfile "$here/failures.yaml" >"$out/failures-retry.log" 2>&1 \
    || fail "the retry run failed"
  [ "$ok_before" = "$(status_times "$out/failures" ok)" ] || fail "retry_failed redid points that passed"
  # Every failed point is redone: none keeps its time.
  comm -12 <(echo "$failed_before") <(status_times "$out/failures" failed) | grep -q . \
    && fail "retry_failed did not redo every failed point"
  [ "$(status_times "$out/failures" failed | wc -l)" -eq 6 ] || fail "the failed points did not fail again"
  # A point over its time limit is stopped with everything it started and recorded as failed.
  EXTRA_CONFIG=("programs={\"build_dir\": \"$build\", \"ploxen_check\": \"$here/sleeping_program.sh\"}")
  started=$(date +%s)
  run_workflow "$out/failures-limit" --cores 2 --configfile "$here/time_limit.yaml" >"$out/failures-limit.log" 2>&1 \
    || { tail -n 40 "$out/failures-limit.log"; fail "the run with a time limit failed"; }
  [ $(($(date +%s) - started)) -lt 60 ] || fail "the time limit did not stop the point"
  "$PYTHON" "$here/check_results.py" time_limit "$out/failures-limit" || exit 1
  for pid in $(cat "$out"/failures-limit/points/*/k4/*/*/sleeping.pid); do
    kill -0 "$pid" 2>/dev/null && fail "the program over its time limit still runs (pid $pid)"
  done
  echo "failure handling passed"
  ;;
slurm)
  [ -f "$out/local/results.csv" ] || skip "the local run (ExploreLocal) left no results to compare with"
  source "$here/slurm_node.sh"
  rm -rf "$out/slurm" "$out/slurm-node"
  mkdir -p "$out/slurm-node"
  slurm_start "$out/slurm-node" >"$out/slurm-node/start.log" 2>&1
  started=$?
  if [ $started -ne 0 ]; then
    slurm_stop
    [ $started -eq 77 ] && skip "$(cat "$out/slurm-node/start.log")"
    cat "$out/slurm-node/start.log"
    fail "Slurm did not start"
  fi
  trap slurm_stop EXIT
  trap 'exit 1' INT TERM
  # Points are slowed down (ploxen-check waits a second first) so that a job is still running
  # when it is cancelled. CI=true makes snakemake look at the jobs every second instead of
  # every 10.
  EXTRA_CONFIG=("programs={\"build_dir\": \"$build\", \"ploxen_check\": \"$here/slow_check.sh\"}")
  export PLOXEN_SLOW_CHECK=$build/ploxen-check
  # Jobs of 16 points, so that the slowed points run side by side on the node's CPUs.
  echo "jobs: {points: 16}" >"$out/slurm-jobs.yaml"
  CI=true run_workflow "$out/slurm" --profile "$repo/explore/profiles/slurm" \
    --configfile "$out/slurm-jobs.yaml" >"$out/slurm.log" 2>&1 &
  workflow=$!
  cancelled=
  for _ in $(seq 600); do
    cancelled=$(squeue -h -t RUNNING -n ploxen-points -o %i 2>/dev/null | head -n 1)
    [ -n "$cancelled" ] && break
    sleep 0.1
  done
  [ -n "$cancelled" ] || { kill "$workflow"; fail "no job of points ran under Slurm"; }
  sleep 1
  scancel "$cancelled"
  wait "$workflow" || { tail -n 40 "$out/slurm.log"; fail "the workflow failed under Slurm"; }
  grep -q "slurm job $cancelled: CANCELLED" "$out/slurm.log" \
    || { tail -n 40 "$out/slurm.log"; fail "the cancelled job $cancelled was not noticed"; }
  "$PYTHON" "$here/check_results.py" same "$out/local" "$out/slurm" "$out/slurm-node/slurmctld.log" || exit 1
  echo "Slurm run passed"
  ;;
injection)
  "$PYTHON" "$here/injection_test.py" "$repo" "$build" "$out/injection" || exit 1
  echo "injection attempts passed"
  ;;
page)
  # A made-up study of 20 designs and 1,120 points through the report rules, then the page in
  # headless Chromium driven by puppeteer-core (installed by `npm ci` in tests/explore/page).
  pagedir=$here/page
  command -v node >/dev/null || skip "node is not installed (apt-get install nodejs npm)"
  command -v npm >/dev/null || skip "npm is not installed (apt-get install npm), which installs puppeteer-core"
  [ -x /usr/bin/chromium ] || skip "chromium is not installed (apt-get install chromium)"
  [ -f "$pagedir/node_modules/puppeteer-core/package.json" ] \
    || skip "puppeteer-core is not installed (npm ci --prefix tests/explore/page)"
  rm -rf "$out/page"
  mkdir -p "$out/page"
  "$PYTHON" "$pagedir/make_study.py" "$out/page" 20 || fail "could not write the study"
  timeout 300 snakemake -s "$pagedir/Snakefile" -d "$out/page" --cores 4 --quiet --config "results=$out/page" \
    >"$out/page.log" 2>&1 || { tail -n 40 "$out/page.log"; fail "the report rules failed"; }
  timeout 300 node "$pagedir/page_test.mjs" "$out/page" "$out/page.png" || fail "the page test failed"
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
