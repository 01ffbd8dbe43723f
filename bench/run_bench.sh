#!/usr/bin/env bash
# Usage: bench/run_bench.sh [-c CONFIGS] [-s | -S | -g] [-X] [-t SECONDS] [-w DIR] [-p]
#                           [-o OLD [-r N] [-l N] [-C CPUS]] [NETLIST...]
#
# Builds a Release ploxen in build-release, then times it on the netlists of ../shared/benchmarks
# and on large netlists generated with its scale.py (b17x6_k4, six chained copies of b17_k4,
# about 104,000 LUTs; hyp3_k4, three of hyp_k4, 193,000 LUTs; b19x13_k4, thirteen of b19_k4,
# about 1,010,000 LUTs) and with bench/add_enable.py (b17x6en_k4 and hyp3en_k4: the same with
# one added net feeding 43,000 and 100,000 LUT inputs). For every netlist and
# configuration it prints one table row: LUTs, nets, largest fanout, exit status, wall time and
# peak memory of ploxen (GNU time), next to the time and peak memory of reading the same file
# with `berkeley-abc -c "read_blif FILE"` (empty columns when berkeley-abc is not installed).
#
#   NETLIST      names without .blif, shell patterns allowed ('b1?_k4', '*_k6'); default: all
#   -c CONFIGS   configurations to run, letters of ABCD (default ABCD):
#                  A  -cluster_size 10 -inputs_per_cluster 22 (K=4)        on the _k4 netlists
#                  B  A with -timing_driven off                             on the _k4 netlists
#                  C  A with -recompute_timing_after 100                   on the _k4 netlists
#                  D  -lut_size 6 -cluster_size 8 -inputs_per_cluster 27   on the _k6 netlists
#                every configuration adds -activity_in/-activity_out when the netlist has a .act
#   -s           skip the generated netlists          -S  skip those of 1,000,000 LUTs and more
#   -X           add b19x39_k4 (39 copies of b19_k4, about 3,030,000 LUTs) and b19x130_k4 (130
#                copies, about 10,100,000 LUTs and a 770 MB file; a run of config A needs about 9 GB
#                of memory) to the generated netlists: with b19_k4 and b19x13_k4 they make a growth
#                series of 78K, 1M, 3M and 10M LUTs
#   -g           only the generated netlists
#   -t SECONDS   stop a run after this long, shown as status "timeout" (default 3600)
#   -w DIR       scratch directory outside the repository (default ${TMPDIR:-/tmp}/ploxen-bench);
#                generated netlists and their counts are kept there for later runs, and the
#                output of each run is in DIR/logs/NETLIST.CONFIG.log
#   -p           also print the per-stage breakdown (build-release/bench/stage_bench, settings
#                of A or D) for every netlist
#   -o OLD       compare with another ploxen binary: every run is made N times with OLD and the
#                built binary in turn (old, new, old, new, ...), and the row shows the fastest of
#                each and their ratio new/old (their outputs are compared too: "differ" if not
#                the same to the byte; the differences are then in DIR/logs/NETLIST.CONFIG.diff);
#                each round also reads the file with berkeley-abc, so the row ends with the
#                fastest ABC read and the ratio of the new binary's time to it
#   -r N         rounds with -o (default 3)
#   -l N         with -o, a busy machine as well: every round runs old, new and ABC again beside
#                N CPU-bound neighbour processes (0: as many as there are processors), and the
#                row adds the fastest loaded times and each program's slowdown, loaded / quiet
#   -C CPUS      with -o, runs old, new and ABC on these processors only (taskset -c CPUS, e.g. 0);
#                the neighbours of -l share them
#
# Needs cmake, a C++ compiler, python3 and GNU time (/usr/bin/time); installs nothing.
# Example: bench/run_bench.sh -c A -S 'b1*_k4'
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
benchmarks=$(cd "${PLOXEN_BENCHMARKS:-$repo/../shared/benchmarks}" 2>/dev/null && pwd) || true
configs=ABCD
generated=(b17x6_k4 b17x6en_k4 hyp3_k4 hyp3en_k4 b19x13_k4)
skip_generated=none
time_limit=3600
work=${TMPDIR:-/tmp}/ploxen-bench
stages=no
old_ploxen=
repeats=3
neighbours=
cpus=

usage() { sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit "${1:-0}"; }

while getopts "c:sSgXt:w:po:r:l:C:h" option; do
  case $option in
    c) configs=$OPTARG ;;
    s) skip_generated=all ;;
    S) skip_generated=big ;;
    g) skip_generated=shared ;;
    X) generated+=(b19x39_k4 b19x130_k4) ;;
    t) time_limit=$OPTARG ;;
    w) work=$OPTARG ;;
    p) stages=yes ;;
    o) old_ploxen=$(realpath "$OPTARG") ;;
    r) repeats=$OPTARG ;;
    l) neighbours=$OPTARG ;;
    C) cpus=$OPTARG ;;
    h) usage 0 ;;
    *) usage 2 >&2 ;;
  esac
done
shift $((OPTIND - 1))
patterns=("$@")
[[ ${#patterns[@]} -gt 0 ]] || patterns=('*')

if [[ $neighbours == 0 ]]; then
  if [[ -n $cpus ]]; then
    neighbours=$(taskset -c "$cpus" nproc)
  else
    neighbours=$(nproc)
  fi
fi
pinned=()
[[ -z $cpus ]] || pinned=(taskset -c "$cpus")
[[ -x /usr/bin/time ]] || { echo "run_bench.sh: GNU time (/usr/bin/time) is needed" >&2; exit 1; }
[[ -d $benchmarks ]] || { echo "run_bench.sh: no benchmark netlists in $benchmarks" >&2; exit 1; }
have_abc=yes
command -v berkeley-abc >/dev/null || have_abc=no

# ---- build ---------------------------------------------------------------------------------
cmake -S "$repo" -B "$repo/build-release" -DCMAKE_BUILD_TYPE=Release -DPLOXEN_TESTS=OFF \
  -DPLOXEN_BENCH=ON >/dev/null
targets=(ploxen)
[[ $stages == no ]] || targets+=(stage_bench)
cmake --build "$repo/build-release" -j"$(nproc)" --target "${targets[@]}" >/dev/null
ploxen=$repo/build-release/ploxen
stage_bench=$repo/build-release/bench/stage_bench

mkdir -p "$work/netlists" "$work/logs" "$work/run/outp"

# ---- netlists ------------------------------------------------------------------------------
matches() {
  local name=$1 pattern
  for pattern in "${patterns[@]}"; do
    # shellcheck disable=SC2053  # the pattern is meant to match as a glob
    [[ $name == $pattern ]] && return 0
  done
  return 1
}

source "$repo/bench/netlists.sh"

# Prints "NAME PATH" for every netlist selected, shared ones first, smallest first.
netlists() {
  local file name
  if [[ $skip_generated != shared ]]; then
    while read -r _ file; do
      name=$(basename "$file" .blif)
      matches "$name" && echo "$name $file"
    done < <(stat -c '%s %n' "$benchmarks"/*.blif | sort -n)
  fi
  for name in "${generated[@]}"; do
    [[ $skip_generated == all ]] && continue
    [[ $skip_generated == big && $name == b19x*_k4 ]] && continue
    matches "$name" || continue
    generate "$name"
    echo "$name $work/netlists/$name.blif"
  done
}

# "LUTs nets largest-fanout" of a netlist, from the shared checker (cached: it takes a while on
# the largest files).
counts() {
  local name=$1 file=$2 cache=$work/netlists/$1.counts
  if [[ ! -s $cache || $cache -ot $file ]]; then
    python3 "$benchmarks/check_blif.py" -q "$file" |
      sed -n 's/.* luts=\([0-9]*\) .* nets=\([0-9]*\) .* maxfanout=\([0-9]*\) .*/\1 \2 \3/p' >"$cache"
  fi
  cat "$cache"
}

# ---- measuring -----------------------------------------------------------------------------
# Runs a command under GNU time; prints "STATUS SECONDS PEAK_MIB". Its output goes to $log.
measure() {
  local log=$1 timing=$work/time.txt status
  shift
  set +e
  /usr/bin/time -f '%e %M' -o "$timing" timeout "$time_limit" "${pinned[@]}" "$@" >"$log" 2>&1
  status=$?
  set -e
  [[ $status == 124 ]] && status=timeout
  tail -n 1 "$timing" | awk -v s="$status" '{ printf "%s %.2f %.1f\n", s, $1, $2 / 1024 }'
}

abc_read() {
  local file=$1
  if [[ $have_abc == yes ]]; then
    (cd "$work/run" && measure "$work/logs/abc.log" berkeley-abc -c "read_blif $file") |
      cut -d' ' -f2-
  else
    echo "- -"
  fi
}

config_options() {
  case $1 in
    A) echo "-cluster_size 10 -inputs_per_cluster 22" ;;
    B) echo "-cluster_size 10 -inputs_per_cluster 22 -timing_driven off" ;;
    C) echo "-cluster_size 10 -inputs_per_cluster 22 -recompute_timing_after 100" ;;
    D) echo "-lut_size 6 -cluster_size 8 -inputs_per_cluster 27" ;;
  esac
}

applies() {
  local config=$1 name=$2
  case $config in
    A | B | C) [[ $name == *_k4 ]] ;;
    D) [[ $name == *_k6 ]] ;;
    *) return 1 ;;
  esac
}

# Runs a ploxen binary (the built one unless a fourth argument names another) in $work/run (which
# has outp/) on a short relative name: the metric file names are built from the netlist's name and
# must stay short. With KEEP (a fifth argument) the written files are moved there.
run_ploxen() {
  local name=$1 file=$2 config=$3 binary=${4:-$ploxen} keep=${5:-} activity=() options
  read -r -a options <<<"$(config_options "$config")"
  ln -sf "$file" "$work/run/$name.blif"
  if [[ -f ${file%.blif}.act ]]; then
    ln -sf "${file%.blif}.act" "$work/run/$name.act"
    activity=(-activity_in "$name.act" -activity_out "$name.ac2")
  fi
  (cd "$work/run" &&
    measure "$work/logs/$name.$config.log" "$binary" "$name.blif" "$name.net" "${options[@]}" \
      "${activity[@]}")
  if [[ -n $keep ]]; then
    rm -rf "$keep" && mkdir -p "$keep/outp"
    mv "$work/run/$name.net" "$work/run/"*.echo "$work/logs/$name.$config.log" "$keep/" 2>/dev/null || true
    [[ -f $work/run/$name.ac2 ]] && mv "$work/run/$name.ac2" "$keep/"
    mv "$work/run/outp/"* "$keep/outp/" 2>/dev/null || true
  fi
  rm -f "$work/run/$name.net" "$work/run/$name.ac2" "$work/run/outp/"* "$work/run/"*.echo
}

# CPU-bound neighbours for the loaded rounds, started and stopped by process id.
neighbour_pids=()
start_neighbours() {
  local n
  for ((n = 0; n < neighbours; n++)); do
    "${pinned[@]}" sh -c 'while :; do :; done' &
    neighbour_pids+=($!)
  done
}
stop_neighbours() {
  local pid
  for pid in "${neighbour_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  neighbour_pids=()
}
trap stop_neighbours EXIT

# The smaller of a kept best and a new time (the best's memory goes with it): "SECONDS MIB".
keep_best() {
  local best=$1 seconds=$2 peak=$3
  if [[ -z $best ]] || awk -v a="$seconds" -v b="${best% *}" 'BEGIN { exit !(a < b) }'; then
    echo "$seconds $peak"
  else
    echo "$best"
  fi
}

# One round of old, new and ABC; compares the outputs. Sets round_status and round_same, and
# the bests named by the prefix (quiet_ or loaded_).
compare_round() {
  local name=$1 file=$2 config=$3 prefix=$4 status seconds peak old_status abc_s abc_mib
  read -r old_status seconds peak <<<"$(run_ploxen "$name" "$file" "$config" "$old_ploxen" \
    "$work/compare/old")"
  eval "${prefix}old=\$(keep_best \"\$${prefix}old\" $seconds $peak)"
  read -r status seconds peak <<<"$(run_ploxen "$name" "$file" "$config" "$ploxen" \
    "$work/compare/new")"
  eval "${prefix}new=\$(keep_best \"\$${prefix}new\" $seconds $peak)"
  if [[ $have_abc == yes ]]; then
    read -r abc_s abc_mib <<<"$(abc_read "$file")"
    eval "${prefix}abc=\$(keep_best \"\$${prefix}abc\" $abc_s $abc_mib)"
  fi
  if ! diff -r "$work/compare/old" "$work/compare/new" >"$work/logs/$name.$config.diff"; then
    round_same=differ
    cp -r "$work/compare/old" "$work/compare/new" "$work/logs/" 2>/dev/null || true
  fi
  [[ $old_status == "$status" ]] || round_same=differ
  round_status=$status
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b > 0) printf "%.3f", a / b; else printf "-" }'; }

# Old, new and ABC in turn, $repeats rounds (and as many beside the neighbours with -l):
# "STATUS NEW_S NEW_MIB OLD_S OLD_MIB NEW/OLD ABC_S ABC_MIB NEW/ABC [LOADED...] SAME".
compare_ploxen() {
  local name=$1 file=$2 config=$3 r
  local quiet_new="" quiet_old="" quiet_abc="" loaded_new="" loaded_old="" loaded_abc=""
  round_same=same round_status=""
  for ((r = 0; r < repeats; r++)); do
    compare_round "$name" "$file" "$config" quiet_
    if [[ -n $neighbours ]]; then
      start_neighbours
      compare_round "$name" "$file" "$config" loaded_
      stop_neighbours
    fi
  done
  read -r qn qnm <<<"$quiet_new"
  read -r qo qom <<<"$quiet_old"
  read -r qa qam <<<"${quiet_abc:-- -}"
  local fields="$round_status $qn $qnm $qo $qom $(ratio "$qn" "$qo") $qa $qam $(ratio "$qn" "$qa")"
  if [[ -n $neighbours ]]; then
    read -r ln _ <<<"$loaded_new"
    read -r lo _ <<<"$loaded_old"
    read -r la _ <<<"${loaded_abc:-- -}"
    fields+=" $ln $lo $la $(ratio "$ln" "$qn") $(ratio "$lo" "$qo") $(ratio "$la" "$qa")"
  fi
  echo "$fields $round_same"
}

print_stages() {
  local name=$1 file=$2 options
  if [[ $name == *_k6 ]]; then
    options=(-lut_size 6 -cluster_size 8 -inputs_per_cluster 27)
  else
    options=(-cluster_size 10 -inputs_per_cluster 22)
  fi
  [[ -f ${file%.blif}.act ]] && options+=(-activity_in "$name.act")
  echo
  echo "Stages of $name (${options[*]}):"
  (cd "$work/run" && "$stage_bench" "$name.blif" "${options[@]}") || true
  rm -f "$work/run/"stage_bench* "$work/run/outp/"* "$work/run/"*.echo
}

# ---- table ---------------------------------------------------------------------------------
# The generated netlists are made first, so that nothing else runs while a run is timed.
mapfile -t selected < <(netlists)
[[ $have_abc == yes ]] || echo "note: berkeley-abc is not installed; the ABC columns stay empty."
row='%-16s %9s %9s %8s  %-3s %-7s %9s %9s %9s %9s\n'
if [[ -n $old_ploxen ]]; then
  mkdir -p "$work/compare"
  row='%-16s %9s %9s %8s  %-3s %-7s %8s %8s %8s %8s %7s %8s %8s %7s'
  header=(netlist LUTs nets fanout cfg status "new s" "new MiB" "old s" "old MiB" new/old "ABC s"
    "ABC MiB" new/ABC)
  if [[ -n $neighbours ]]; then
    row+=' %8s %8s %8s %7s %7s %7s'
    header+=("busy new" "busy old" "busy ABC" "new x" "old x" "ABC x")
  fi
  row+=' %-6s\n'
  header+=(output)
  # shellcheck disable=SC2059
  printf "$row" "${header[@]}"
else
  # shellcheck disable=SC2059  # the format is shared by every row
  printf "$row" netlist LUTs nets fanout cfg status "time s" "peak MiB" "ABC s" "ABC MiB"
fi
for entry in "${selected[@]}"; do
  read -r name file <<<"$entry"
  read -r luts nets fanout <<<"$(counts "$name" "$file")"
  abc=""
  for ((i = 0; i < ${#configs}; i++)); do
    config=${configs:i:1}
    applies "$config" "$name" || continue
    if [[ -n $old_ploxen ]]; then
      # shellcheck disable=SC2059,SC2046
      printf "$row" "$name" "$luts" "$nets" "$fanout" "$config" \
        $(compare_ploxen "$name" "$file" "$config")
      continue
    fi
    [[ -n $abc ]] || abc=$(abc_read "$file")
    read -r status seconds peak <<<"$(run_ploxen "$name" "$file" "$config")"
    # shellcheck disable=SC2059,SC2086
    printf "$row" "$name" "$luts" "$nets" "$fanout" "$config" "$status" "$seconds" "$peak" $abc
  done
  if [[ $stages == yes ]]; then
    ln -sf "$file" "$work/run/$name.blif"
    [[ -f ${file%.blif}.act ]] && ln -sf "${file%.blif}.act" "$work/run/$name.act"
    print_stages "$name" "$file"
  fi
done
