#!/usr/bin/env bash
# Usage: bench/prep_sweep.sh [-j JOBS] [-w DIR] [-m MAX_BYTES] [-y MAX_BYTES] [NETLIST...]
#
# The flows from ABC and yosys to ploxen, on many files: every netlist of ../shared/benchmarks
# (up to MAX_BYTES, default 1000000) is mapped by each ABC script and each yosys script below
# (yosys reads the BLIF and synthesises it again), the result goes through ploxen-prep, and the
# prepared netlist must be proved equivalent by ABC's cec (for yosys, with latches cut into
# inputs and outputs matched by name, against the netlist yosys writes without flags; for
# synth -lut, whose flip-flop cells ABC cannot read, by dsec against the recipe's netlist), pass
# ploxen with -no_clustering and with -cluster_size 4 -inputs_per_cluster 10, and come back
# unchanged from a second ploxen-prep run. Prints one line per file (ok, or what failed, or prep's error) and the
# counts; exit status 1 if anything accepted failed a check.
#
#   -j JOBS      parallel jobs (default 6)
#   -w DIR       scratch directory (default ${TMPDIR:-/tmp}/ploxen-prep-sweep)
#   -y MAX_BYTES largest netlist for the yosys scripts (default 300000: yosys's own mapping of
#                the large arithmetic netlists takes minutes each)
#
# Needs cmake, a C++ compiler, python3, berkeley-abc and yosys.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
benchmarks=$(cd "${PLOXEN_BENCHMARKS:-$repo/../shared/benchmarks}" 2>/dev/null && pwd) || true
jobs=6
work=${TMPDIR:-/tmp}/ploxen-prep-sweep
max_bytes=1000000
yosys_max_bytes=300000
while getopts "j:w:m:y:h" option; do
  case $option in
    j) jobs=$OPTARG ;;
    w) work=$OPTARG ;;
    m) max_bytes=$OPTARG ;;
    y) yosys_max_bytes=$OPTARG ;;
    h) sed -n '2,/^set -euo/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
command -v berkeley-abc >/dev/null || { echo "prep_sweep.sh: berkeley-abc is needed" >&2; exit 1; }

cmake -S "$repo" -B "$repo/build-release" -DCMAKE_BUILD_TYPE=Release -DPLOXEN_TESTS=OFF >/dev/null
cmake --build "$repo/build-release" -j"$jobs" --target ploxen ploxen-prep >/dev/null
export PREP=$repo/build-release/ploxen-prep PLOXEN=$repo/build-release/ploxen WORK=$work
rm -rf "$work" && mkdir -p "$work"

# name|ABC commands|K
scripts=(
  "if4|strash; if -K 4|4"
  "if6|strash; if -K 6|6"
  "dch_if4|strash; dch; if -K 4|4"
  "dch_if6|strash; dch; if -K 6|6"
  "gia_if4|strash; &get -n; &if -K 4; &put|4"
  "gia_if6|strash; &get -n; &if -K 6; &put|6"
  "if4_mfs|strash; if -K 4; mfs|4"
  "if4_lutpack|strash; if -K 4; lutpack|4"
  "if6_mfs|strash; if -K 6; mfs|6"
  "aig|strash|4"
  "logic_if4|if -K 4|4"
  "ys_lut4|yosys:synth -flatten -lut 4; write_blif FLAGS|4"
  "ys_legal|yosys:LEGAL write_blif FLAGS|4"
  "ys_legal6|yosys:synth -flatten; async2sync; dfflegalize -cell \$_DFF_P_ 0; abc -lut 6; opt_clean -purge; write_blif FLAGS|6"
  "ys_conn|yosys:LEGAL write_blif -conn -impltf FLAGS|4"
  "ys_annotated|yosys:LEGAL write_blif -attr -param -cname -iname -iattr FLAGS|4"
  "ys_icells|yosys:LEGAL write_blif -icells -param FLAGS|4"
  "ys_gates|yosys:LEGAL write_blif -icells -gates -param FLAGS|4"
  "ys_undef|yosys:LEGAL write_blif -undef + UNDEF -false + ZERO -true + ONE FLAGS|4"
)
legal='synth -flatten; async2sync; dfflegalize -cell $_DFF_P_ 0; abc -lut 4; opt_clean -purge;'

# Latches cut into an input (the output) and an output NAME__next (the data input), continuations
# joined: ABC's combinational cec then matches latches by name, in any order.
cat >"$work/cut_latches.py" <<'PYTHON'
import sys
text = open(sys.argv[1]).read().replace("\\\n", " ")
lines, inputs, outputs, buffers = [], [], [], []
for line in text.split("\n"):
    tokens = line.split()
    if tokens[:1] == [".latch"]:
        inputs.append(tokens[2])
        outputs.append(tokens[2] + "__next")
        buffers.append(".names %s %s__next\n1 1" % (tokens[1], tokens[2]))
    elif tokens[:1] != [".end"]:
        lines.append(line)
if inputs:
    lines += [".inputs " + " ".join(inputs), ".outputs " + " ".join(outputs)] + buffers
open(sys.argv[2], "w").write("\n".join(lines) + "\n.end\n")
PYTHON
export CUT=$work/cut_latches.py LEGAL=$legal

one() {
  local source=$1 script=$2 name commands k dir
  IFS='|' read -r name commands k <<<"$script"
  dir=$WORK/$(basename "$source" .blif).$name
  mkdir -p "$dir/outp" && cd "$dir"
  if [[ $commands == yosys:* ]]; then
    commands=${commands#yosys:}
    commands=${commands//LEGAL/$LEGAL}
    if ! yosys -q -p "read_blif $source; ${commands//FLAGS/abc.blif}; write_blif plain.blif" \
      >tool.log 2>&1 || [[ ! -s abc.blif ]]; then
      echo "$(basename "$dir") yosys-failed"; return
    fi
    # synth -lut leaves flip-flops with enables and resets as cells, which ABC cannot read: the
    # reference is the recipe's netlist of the same design, compared sequentially.
    if [[ $name == ys_lut* ]] &&
      ! yosys -q -p "read_blif $source; $LEGAL write_blif legal.blif" >>tool.log 2>&1; then
      echo "$(basename "$dir") yosys-failed"; return
    fi
  elif ! berkeley-abc -c "read_blif $source; $commands; write_blif abc.blif" >tool.log 2>&1 ||
    [[ ! -s abc.blif ]]; then
    echo "$(basename "$dir") abc-failed"; return
  fi
  if ! "$PREP" abc.blif prep.blif -lut_size "$k" >prep.log 2>prep.err; then
    echo "$(basename "$dir") rejected: $(head -n 1 prep.err)"; return
  fi
  local problems="" reference=abc.blif
  # ABC drops latch clocks; where prep had to add the clock input, the reference gets it too.
  if grep -q "added as a primary input" prep.log; then
    awk '{ print } /^\.model/ && !done { print ".inputs clk"; done = 1 }' abc.blif >reference.blif
    reference=reference.blif
  fi
  local result=prep.blif check=cec
  if [[ -f legal.blif ]]; then
    reference=legal.blif
    grep -q '^\.latch' legal.blif && check=dsec # dsec refuses netlists without latches
  elif [[ -f plain.blif ]]; then
    python3 "$CUT" plain.blif reference.blif && python3 "$CUT" prep.blif cut.blif
    reference=reference.blif result=cut.blif
  fi
  berkeley-abc -c "$check $reference $result" 2>&1 | grep -q "Networks are equivalent" ||
    problems+=" not-equivalent"
  "$PLOXEN" prep.blif flat.net -lut_size "$k" -no_clustering >flat.log 2>&1 || problems+=" ploxen-flat"
  "$PLOXEN" prep.blif clustered.net -lut_size "$k" -cluster_size 4 -inputs_per_cluster 10 \
    >clustered.log 2>&1 || problems+=" ploxen-clustered"
  "$PREP" prep.blif again.blif -lut_size "$k" >/dev/null 2>&1 && cmp -s prep.blif again.blif ||
    problems+=" not-idempotent"
  echo "$(basename "$dir") ${problems:-ok}"
}
export -f one

files=()
for file in "$benchmarks"/*.blif; do
  [[ $(stat -c %s "$file") -le $max_bytes ]] || continue
  if [[ $# -gt 0 ]]; then
    keep=no
    for pattern in "$@"; do
      # shellcheck disable=SC2053
      [[ $(basename "$file" .blif) == $pattern ]] && keep=yes
    done
    [[ $keep == yes ]] || continue
  fi
  files+=("$file")
done
for file in "${files[@]}"; do
  for script in "${scripts[@]}"; do
    [[ $script == *yosys:* && $(stat -c %s "$file") -gt $yosys_max_bytes ]] && continue
    printf '%s\0%s\0' "$file" "$script"
  done
done | xargs -0 -n 2 -P "$jobs" bash -c 'one "$1" "$2"' one |
  sort >"$work/results.txt"
cat "$work/results.txt"
total=$(wc -l <"$work/results.txt")
ok=$(grep -c ' ok$' "$work/results.txt" || true)
rejected=$(grep -c ' rejected: ' "$work/results.txt" || true)
echo "files: $total  accepted and checked: $ok  rejected: $rejected  other: $((total - ok - rejected))"
[[ $((total - ok - rejected)) -eq 0 ]]
