#!/usr/bin/env bash
# Usage: bench/prep_bench.sh [-r ROUNDS] [-w DIR] [-s] [NETLIST...]
#
# Builds a Release ploxen-prep in build-release and times it against reading the same file with
# `berkeley-abc -c "read_blif FILE"`: wall time and peak memory (GNU time), the two programs run
# in turn, ROUNDS times each (default 3), the best of each printed with the ratios prep/ABC. The
# netlists are those of ../shared/benchmarks and the 1,000,000-LUT b19x13_k4 (scale.py -n 13 of
# b19_k4, made as bench/run_bench.sh makes it and kept in DIR/netlists for later runs). It also
# checks that a second run of ploxen-prep on its own output changes nothing.
#
#   NETLIST      names without .blif, shell patterns allowed; default: all
#   -r ROUNDS    runs of each program per netlist (default 3)
#   -w DIR       scratch directory (default ${TMPDIR:-/tmp}/ploxen-bench, shared with run_bench.sh)
#   -s           skip the generated 1,000,000-LUT netlist
#
# Needs cmake, a C++ compiler, python3, GNU time (/usr/bin/time) and berkeley-abc.
# Example: bench/prep_bench.sh b19x13_k4
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
benchmarks=$(cd "${PLOXEN_BENCHMARKS:-$repo/../shared/benchmarks}" 2>/dev/null && pwd) || true
rounds=3
work=${TMPDIR:-/tmp}/ploxen-bench
skip_generated=no

usage() { sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit "${1:-0}"; }

while getopts "r:w:sh" option; do
  case $option in
    r) rounds=$OPTARG ;;
    w) work=$OPTARG ;;
    s) skip_generated=yes ;;
    h) usage 0 ;;
    *) usage 2 >&2 ;;
  esac
done
shift $((OPTIND - 1))
patterns=("$@")
[[ ${#patterns[@]} -gt 0 ]] || patterns=('*')

[[ -x /usr/bin/time ]] || { echo "prep_bench.sh: GNU time (/usr/bin/time) is needed" >&2; exit 1; }
command -v berkeley-abc >/dev/null || { echo "prep_bench.sh: berkeley-abc is needed" >&2; exit 1; }
[[ -d $benchmarks ]] || { echo "prep_bench.sh: no benchmark netlists in $benchmarks" >&2; exit 1; }

cmake -S "$repo" -B "$repo/build-release" -DCMAKE_BUILD_TYPE=Release -DPLOXEN_TESTS=OFF >/dev/null
cmake --build "$repo/build-release" -j"$(nproc)" --target ploxen-prep >/dev/null
prep=$repo/build-release/ploxen-prep
mkdir -p "$work/netlists" "$work/prep"
source "$repo/bench/netlists.sh"

matches() {
  local pattern
  for pattern in "${patterns[@]}"; do
    # shellcheck disable=SC2053  # the pattern is meant to match as a glob
    [[ $1 == $pattern ]] && return 0
  done
  return 1
}

selected=()
while read -r _ file; do
  name=$(basename "$file" .blif)
  matches "$name" && selected+=("$name $file")
done < <(stat -c '%s %n' "$benchmarks"/*.blif | sort -n)
if [[ $skip_generated == no ]] && matches b19x13_k4; then
  generate b19x13_k4
  selected+=("b19x13_k4 $work/netlists/b19x13_k4.blif")
fi

# Runs a command under GNU time; prints "SECONDS PEAK_MIB" (status must be 0).
measure() {
  local timing=$work/prep/time.txt
  /usr/bin/time -f '%e %M' -o "$timing" "$@" >"$work/prep/run.log" 2>&1 ||
    { echo "failed: $*" >&2; cat "$work/prep/run.log" >&2; exit 1; }
  tail -n 1 "$timing" | awk '{ printf "%.2f %.1f\n", $1, $2 / 1024 }'
}

best() { sort -n | head -n 1; }

row='%-16s %9s %9s %9s %9s %8s %8s %s\n'
# shellcheck disable=SC2059  # the format is shared by every row
printf "$row" netlist "prep s" "prep MiB" "ABC s" "ABC MiB" "time x" "mem x" idempotent
for entry in "${selected[@]}"; do
  read -r name file <<<"$entry"
  k=${name##*_k}
  out=$work/prep/$name.blif
  prep_times=() prep_mem=() abc_times=() abc_mem=()
  for ((round = 0; round < rounds; round++)); do
    read -r s m <<<"$(measure "$prep" "$file" "$out" -lut_size "$k")"
    prep_times+=("$s") prep_mem+=("$m")
    read -r s m <<<"$(cd "$work/prep" && measure berkeley-abc -c "read_blif $file")"
    abc_times+=("$s") abc_mem+=("$m")
  done
  pt=$(printf '%s\n' "${prep_times[@]}" | best) pm=$(printf '%s\n' "${prep_mem[@]}" | best)
  at=$(printf '%s\n' "${abc_times[@]}" | best) am=$(printf '%s\n' "${abc_mem[@]}" | best)
  "$prep" "$out" "$out.again" -lut_size "$k" >/dev/null
  same=yes
  cmp -s "$out" "$out.again" || same=NO
  rm -f "$out" "$out.again"
  # shellcheck disable=SC2059
  printf "$row" "$name" "$pt" "$pm" "$at" "$am" \
    "$(awk -v a="$pt" -v b="$at" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')" \
    "$(awk -v a="$pm" -v b="$am" 'BEGIN { printf "%.2f", a / b }')" "$same"
done
