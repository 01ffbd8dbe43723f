#!/usr/bin/env bash
# Usage: bench/resource_bounds.sh [-n N] [-c CASES] [-m MODES] [-b BINARY] [-t SECONDS] [-w DIR]
#
# Time and peak memory of ploxen on synthetic worst cases, each generated at two sizes, N and 4N
# (default N = 250000, so the larger size is a million). For every case and mode it prints one
# row: exit status, wall time, processor time (user + system over all threads; other load on the
# machine disturbs it less than wall time) and peak memory at both sizes, and the ratios of the
# larger to the smaller figure. A ratio near 4 means linear growth; near 16 means quadratic.
#
#   -n N         the smaller size (default 250000)
#   -c CASES     comma-separated cases (default: all of them)
#                  continued   one .inputs and one .outputs line, each continued over N lines
#                              that carry one name each (N input pads wired to N output pads)
#                  emptycont   one .names line continued over N lines that hold only a backslash
#                  longname    a name of 4N bytes (1 MB at the default N): must fail at once with
#                              the line-too-long message and status 1 (no mode applies)
#                  fanout      one net with N sinks: N two-input LUTs share it
#                  luts7       N seven-input LUTs (-lut_size 7), random acyclic wiring
#                  chain       N one-input LUTs in a single chain, a path N LUTs deep
#   -m MODES     comma-separated modes (default flat,clustered)
#                  flat        -no_clustering
#                  clustered   -cluster_size 10 -inputs_per_cluster 22 (K = 4), or for luts7
#                              -lut_size 7 -cluster_size 8 -inputs_per_cluster 30; timing-driven
#   -b BINARY    the ploxen to measure (default: a Release build made in build-bounds)
#   -t SECONDS   stop a run after this long, shown as status "timeout" (default 1800)
#   -w DIR       scratch directory (default ${TMPDIR:-/tmp}/ploxen-bounds); the netlists are kept
#                there between runs, and the output of each run is in DIR/logs/CASE.SIZE.MODE.log
#
# Needs cmake and a C++ compiler (unless -b), python3 and GNU time (/usr/bin/time).
# Example: bench/resource_bounds.sh -n 100000 -c fanout,chain -m clustered
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
size=250000
cases=continued,emptycont,longname,fanout,luts7,chain
modes=flat,clustered
ploxen=
time_limit=1800
work=${TMPDIR:-/tmp}/ploxen-bounds

usage() { sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit "${1:-0}"; }

while getopts "n:c:m:b:t:w:h" option; do
  case $option in
    n) size=$OPTARG ;;
    c) cases=$OPTARG ;;
    m) modes=$OPTARG ;;
    b) ploxen=$OPTARG ;;
    t) time_limit=$OPTARG ;;
    w) work=$OPTARG ;;
    h) usage 0 ;;
    *) usage 2 >&2 ;;
  esac
done
[[ -x /usr/bin/time ]] || { echo "resource_bounds.sh: GNU time (/usr/bin/time) is needed" >&2; exit 1; }

if [[ -z $ploxen ]]; then
  cmake -S "$repo" -B "$repo/build-bounds" -DCMAKE_BUILD_TYPE=Release -DPLOXEN_TESTS=OFF >/dev/null
  cmake --build "$repo/build-bounds" -j"$(nproc)" --target ploxen >/dev/null
  ploxen=$repo/build-bounds/ploxen
fi
ploxen=$(realpath "$ploxen")
mkdir -p "$work/netlists" "$work/logs" "$work/run/outp"

# ---- netlists ------------------------------------------------------------------------------
# Writes netlist CASE with size N to FILE.
make_netlist() {
  python3 - "$1" "$2" "$3" <<'EOF'
import random, sys

case, n, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
random.seed(n)
with open(path, "w") as f:
    w = f.write
    w(".model %s\n" % case)
    if case == "continued":
        w(".inputs \\\n")
        for i in range(n):
            w(" i%d \\\n" % i)
        w(" i%d\n" % n)
        w(".outputs y \\\n")
        for i in range(n):
            w(" i%d \\\n" % i)
        w(" i%d\n" % n)
        w(".names i0 y\n1 1\n")  # one logic block, so that there is something to cluster
    elif case == "emptycont":
        w(".inputs a\n.outputs o\n.names a \\\n")
        w("\\\n" * n)
        w(" o\n1 1\n")
    elif case == "longname":
        w(".inputs " + "x" * (4 * n) + "\n.outputs o\n.names o\n1\n")
    elif case == "fanout":
        w(".inputs a \\\n")
        for i in range(n):
            w(" x%d%s\n" % (i, " \\" if i + 1 < n else ""))
        w(".outputs \\\n")
        for i in range(n):
            w(" o%d%s\n" % (i, " \\" if i + 1 < n else ""))
        for i in range(n):
            w(".names a x%d o%d\n11 1\n" % (i, i))
    elif case == "luts7":
        pads = 64
        sinks = [0] * (pads + n)
        lines = []
        for i in range(n):
            lo = max(0, pads + i - 2000)  # mostly local wiring, as in mapped circuits
            chosen = set()
            while len(chosen) < 7:
                chosen.add(random.randrange(lo, pads + i) if random.random() < 0.9
                           else random.randrange(0, pads + i))
            for c in chosen:
                sinks[c] += 1
            lines.append((sorted(chosen), pads + i))
        name = lambda k: ("p%d" % k) if k < pads else ("n%d" % (k - pads))
        unused = [k for k in range(pads + n) if sinks[k] == 0]
        w(".inputs " + " ".join(name(k) for k in range(pads)) + "\n")
        w(".outputs \\\n")
        for j, k in enumerate(unused):
            w(" %s%s\n" % (name(k), " \\" if j + 1 < len(unused) else ""))
        for ins, out in lines:
            w(".names %s %s\n" % (" ".join(name(k) for k in ins), name(out)))
            w("".join(random.choice("01-") for _ in range(7)) + " 1\n")
    elif case == "chain":
        w(".inputs c0\n.outputs c%d\n" % n)
        for i in range(n):
            w(".names c%d c%d\n0 1\n" % (i, i + 1))
    w(".end\n")
EOF
}

netlist_file() {
  local case=$1 n=$2 file=$work/netlists/$1.$2.blif
  if [[ ! -s $file ]]; then
    echo "generating $case at $n ..." >&2
    make_netlist "$case" "$n" "$file.tmp" && mv "$file.tmp" "$file"
  fi
  echo "$file"
}

# ---- measuring -----------------------------------------------------------------------------
# Runs ploxen under GNU time in $work/run on a short relative name (the metric files under outp/
# are named after it); prints "STATUS WALL_SECONDS CPU_SECONDS PEAK_MIB".
measure() {
  local log=$1 file=$2 timing=$work/time.txt status
  shift 2
  ln -sf "$file" "$work/run/circuit.blif"
  set +e
  (cd "$work/run" &&
    /usr/bin/time -v -o "$timing" timeout "$time_limit" "$ploxen" circuit.blif "$@") >"$log" 2>&1
  status=$?
  set -e
  [[ $status == 124 ]] && status=timeout
  awk -v s="$status" '
    /Elapsed \(wall clock\)/ { n = split($NF, t, ":")
                               for (i = 1; i <= n; i++) wall = wall * 60 + t[i] }
    /User time \(seconds\)|System time \(seconds\)/ { cpu += $NF }
    /Maximum resident set size/ { kib = $NF }
    END { printf "%s %.2f %.2f %.1f\n", s, wall, cpu, kib / 1024 }' "$timing"
  rm -f "$work/run/"*.net "$work/run/"*.echo "$work/run/outp/"*
}

mode_options() {
  local case=$1 mode=$2
  case $mode in
    flat) [[ $case == luts7 ]] && echo "-lut_size 7 -no_clustering" || echo "-no_clustering" ;;
    clustered)
      if [[ $case == luts7 ]]; then
        echo "-lut_size 7 -cluster_size 8 -inputs_per_cluster 30"
      else
        echo "-cluster_size 10 -inputs_per_cluster 22"
      fi ;;
  esac
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0) printf "%.2f", b / a; else printf "-" }'; }

# The too-long line must end the run at once with the reader's message and status 1.
check_long_name() {
  local log=$1 status=$2
  if [[ $status == 1 ]] && grep -q "line is too long for input buffer." "$log" &&
     grep -q "All lines must be at most 298 characters long." "$log"; then
    echo "ok"
  else
    echo "WRONG"
  fi
}

# ---- table ---------------------------------------------------------------------------------
row='%-10s %-10s %6s %6s %9s %9s %9s %9s %9s %9s %6s %6s %6s %s\n'
large=$((4 * size))
# shellcheck disable=SC2059  # the format is shared by every row
printf "$row" case mode status status "wall@$size" "wall@$large" "cpu@$size" "cpu@$large" \
  "MiB@$size" "MiB@$large" "wall-r" "cpu-r" "mem-r" ""
IFS=, read -r -a case_list <<<"$cases"
IFS=, read -r -a mode_list <<<"$modes"
for case in "${case_list[@]}"; do
  small_file=$(netlist_file "$case" "$size")
  large_file=$(netlist_file "$case" "$large")
  case_modes=("${mode_list[@]}")
  [[ $case == longname ]] && case_modes=(flat)
  for mode in "${case_modes[@]}"; do
    read -r -a options <<<"$(mode_options "$case" "$mode")"
    results=()
    note=
    for file in "$small_file" "$large_file"; do
      n=$([[ $file == "$small_file" ]] && echo "$size" || echo "$large")
      log=$work/logs/$case.$n.$mode.log
      read -r status wall cpu mib <<<"$(measure "$log" "$file" circuit.net "${options[@]}")"
      results+=("$status" "$wall" "$cpu" "$mib")
      [[ $case == longname ]] && note+=" $(check_long_name "$log" "$status")"
    done
    # shellcheck disable=SC2059
    printf "$row" "$case" "$mode" "${results[0]}" "${results[4]}" "${results[1]}" "${results[5]}" \
      "${results[2]}" "${results[6]}" "${results[3]}" "${results[7]}" \
      "$(ratio "${results[1]}" "${results[5]}")" "$(ratio "${results[2]}" "${results[6]}")" \
      "$(ratio "${results[3]}" "${results[7]}")" "$note"
  done
done
