#!/bin/sh
# Runs compare.sh over the option matrix on the given benchmark names
# (default: a few small ones), JOBS at a time.
here=$(cd "$(dirname "$0")" && pwd)
B=${BENCH:-$here/../../../shared/benchmarks}
JOBS=${JOBS:-8}
names=${*:-"b13_k4 b12_k4 b14_k4 sin_k4 voter_k4 b20_k4"}
N10="-cluster_size 10 -inputs_per_cluster 22"
{
  echo "counter3_nc $here/../../examples/counter3.blif $here/../../examples/counter3.act -no_clustering"
  echo "counter3_def $here/../../examples/counter3.blif $here/../../examples/counter3.act $N10"
  for n in $names; do
    blif=$B/$n.blif; act=$B/$n.act
    case $n in
      *_k6) echo "${n}_k6opts $blif $act -lut_size 6 -cluster_size 8 -inputs_per_cluster 27"
            echo "${n}_k6nc $blif $act -lut_size 6 -inputs_per_cluster 6 -no_clustering"
            continue;;
    esac
    echo "${n}_nc $blif $act -no_clustering"
    echo "${n}_def $blif $act $N10"
    echo "${n}_notiming $blif $act -timing_driven off $N10"
    echo "${n}_conn $blif $act -connection_driven on -power_driven off $N10"
    echo "${n}_maxin $blif $act -cluster_seed max_inputs $N10"
    echo "${n}_rta1 $blif $act -recompute_timing_after 1 $N10"
    echo "${n}_early $blif $act -allow_early_exit on $N10"
    echo "${n}_early_rta5 $blif $act -allow_early_exit on -recompute_timing_after 5 -allow_unrelated_clustering off $N10"
    echo "${n}_gcoff $blif $act -global_clocks off $N10"
    echo "${n}_muxes $blif $act -muxes_to_cluster_output_pins on $N10"
    echo "${n}_noact $blif - $N10"
    echo "${n}_pdoff $blif $act -power_driven off $N10"
    echo "${n}_plain $blif $act -power_driven off -timing_driven off $N10"
    echo "${n}_unreloff $blif $act -allow_unrelated_clustering off $N10"
    echo "${n}_hilloff $blif $act -hill_climbing off -cluster_size 6 -inputs_per_cluster 14"
    echo "${n}_clk2 $blif $act -global_clocks off -cluster_size 4 -clocks_per_cluster 2"
  done
} | xargs -P "$JOBS" -L 1 "$here/compare.sh"
