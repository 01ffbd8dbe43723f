#!/usr/bin/env bash
# Usage: bench/check_bench.sh [-r ROUNDS] [-w DIR] [-b BUILD_DIR] [-S] [NETLIST...]
#
# Times ploxen-check against ploxen on the large generated netlists of run_bench.sh: b17x6_k4
# (six chained copies of b17_k4, about 104,000 LUTs) and b19x13_k4 (thirteen of b19_k4, about
# 1,010,000 LUTs), both made with ../shared/benchmarks/scale.py. For every netlist and round, in
# turn (so that a busy machine slows all three alike):
#   ploxen    the clustered run that writes the .net (-cluster_size 10 -inputs_per_cluster 22)
#   writers   the "unclustered writers" stage of bench/stage_bench on the same netlist: the .net
#             writer on its own (without clustering; ploxen's clustered writer runs inside the
#             clustering and has no stage of its own)
#   check     ploxen-check of that run's .net, same architecture (it reads the BLIF with ploxen's
#             reader and packs it, then reads and checks the .net)
# and prints one row per round with the wall times and check/ploxen and check/writers as ratios,
# then the median of each column.
#
#   NETLIST      b17x6_k4 and/or b19x13_k4 (default both)
#   -r ROUNDS    rounds per netlist (default 3)
#   -S           skip the 1,000,000-LUT netlist
#   -w DIR       scratch directory (default ${TMPDIR:-/tmp}/ploxen-bench, shared with run_bench.sh:
#                netlists generated there are reused)
#   -b BUILD_DIR Release build to use and (re)build (default build-release)
#
# Needs cmake, a C++ compiler, python3 and GNU time (/usr/bin/time); installs nothing.
# Example: bench/check_bench.sh -r 5 b17x6_k4
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
benchmarks=$(cd "${PLOXEN_BENCHMARKS:-$repo/../shared/benchmarks}" 2>/dev/null && pwd) || true
rounds=3
work=${TMPDIR:-/tmp}/ploxen-bench
build=$repo/build-release
skip_big=no

usage() { sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit "${1:-0}"; }

while getopts "r:w:b:Sh" option; do
  case $option in
    r) rounds=$OPTARG ;;
    w) work=$OPTARG ;;
    b) build=$OPTARG ;;
    S) skip_big=yes ;;
    h) usage 0 ;;
    *) usage 2 >&2 ;;
  esac
done
shift $((OPTIND - 1))
netlists=("$@")
if [[ ${#netlists[@]} -eq 0 ]]; then
  netlists=(b17x6_k4)
  [[ $skip_big == yes ]] || netlists+=(b19x13_k4)
fi

[[ -x /usr/bin/time ]] || { echo "check_bench.sh: GNU time (/usr/bin/time) is needed" >&2; exit 1; }
[[ -d $benchmarks ]] || { echo "check_bench.sh: no benchmark netlists in $benchmarks" >&2; exit 1; }

cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPLOXEN_TESTS=OFF -DPLOXEN_BENCH=ON \
  >/dev/null
cmake --build "$build" -j"$(nproc)" --target ploxen ploxen-check stage_bench >/dev/null
ploxen=$build/ploxen
checker=$build/ploxen-check
stage_bench=$build/bench/stage_bench
architecture=(-cluster_size 10 -inputs_per_cluster 22)

mkdir -p "$work/netlists" "$work/logs" "$work/check-run/outp"
run=$work/check-run

source "$repo/bench/netlists.sh"

# Wall seconds of a command run in $run under GNU time; its output goes to the log. A failing
# command ends the benchmark: a time of a run that did not do its work means nothing.
seconds() {
  local log=$1
  shift
  if ! (cd "$run" && /usr/bin/time -f '%e' -o "$work/time.txt" "$@" >"$log" 2>&1); then
    echo "check_bench.sh: failed: $* (see $log)" >&2
    exit 1
  fi
  tail -n 1 "$work/time.txt"
}

writers_seconds() {
  local name=$1 log=$work/logs/$1.stages.log
  seconds "$log" "$stage_bench" "$name.blif" "${architecture[@]}" -skip_clustering >/dev/null
  awk '/^unclustered writers/ { print $3 }' "$log"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for name in "${netlists[@]}"; do generate "$name"; done

row='%-10s %5s %10s %10s %10s %12s %13s\n'
# shellcheck disable=SC2059  # the format is shared by every row
printf "$row" netlist round "ploxen s" "writers s" "check s" "check/ploxen" "check/writers"
for name in "${netlists[@]}"; do
  ln -sf "$work/netlists/$name.blif" "$run/$name.blif"
  : >"$work/rows.txt"
  for ((r = 1; r <= rounds; r++)); do
    t_ploxen=$(seconds "$work/logs/$name.ploxen.log" "$ploxen" "$name.blif" "$name.net" \
      "${architecture[@]}")
    t_writers=$(writers_seconds "$name")
    t_check=$(seconds "$work/logs/$name.check.log" "$checker" "$name.blif" "$name.net" \
      "${architecture[@]}")
    grep -q '^OK$' "$work/logs/$name.check.log" ||
      { echo "check_bench.sh: the check of $name.net did not pass" >&2; exit 1; }
    read -r vs_ploxen vs_writers < <(awk -v c="$t_check" -v p="$t_ploxen" -v w="$t_writers" \
      'BEGIN { printf "%.3f %.2f\n", c / p, c / w }')
    echo "$t_ploxen $t_writers $t_check $vs_ploxen $vs_writers" >>"$work/rows.txt"
    # shellcheck disable=SC2059
    printf "$row" "$name" "$r" "$t_ploxen" "$t_writers" "$t_check" "$vs_ploxen" "$vs_writers"
    rm -f "$run/$name.net" "$run/outp/"* "$run/"*.echo "$run/"stage_bench*
  done
  medians=()
  for column in 1 2 3 4 5; do medians+=("$(cut -d' ' -f"$column" "$work/rows.txt" | median)"); done
  # shellcheck disable=SC2059
  printf "$row" "$name" median "${medians[@]}"
done
