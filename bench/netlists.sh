# The large netlists the benchmark scripts share, made once under $work/netlists and reused.
# Sourced by run_bench.sh, check_bench.sh and prep_bench.sh, which set $work, $benchmarks and
# $repo first.

generate() {
  local name=$1 file=$work/netlists/$1.blif
  [[ -s $file ]] && return 0
  echo "generating $name ..." >&2
  case $name in
    b17x6_k4) python3 "$benchmarks/scale.py" -n 6 "$benchmarks/b17_k4.blif" -o "$file" ;;
    b19x13_k4) python3 "$benchmarks/scale.py" -n 13 "$benchmarks/b19_k4.blif" -o "$file" ;;
    b19x39_k4) python3 "$benchmarks/scale.py" -n 39 "$benchmarks/b19_k4.blif" -o "$file" ;;
    b19x130_k4) python3 "$benchmarks/scale.py" -n 130 "$benchmarks/b19_k4.blif" -o "$file" ;;
    hyp3_k4) python3 "$benchmarks/scale.py" -n 3 "$benchmarks/hyp_k4.blif" -o "$file" ;;
    # The same netlists with one added input feeding LUTs (a global enable): into every LUT with
    # a free input of b17x6_k4, and into 100,000 LUTs of hyp3_k4.
    b17x6en_k4)
      generate b17x6_k4
      python3 "$repo/bench/add_enable.py" "$work/netlists/b17x6_k4.blif" "$file" --count all ;;
    hyp3en_k4)
      generate hyp3_k4
      python3 "$repo/bench/add_enable.py" "$work/netlists/hyp3_k4.blif" "$file" ;;
    *) echo "no generated netlist is called $name" >&2; return 2 ;;
  esac >&2
}
