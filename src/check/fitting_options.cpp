#include "check/fitting_options.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <sstream>

#include "check/architecture_checks.h"
#include "check/check_run.h"
#include "check/packed_design.h"

namespace ploxen::check {

namespace {

// The K all subblocks agree on, or none.
std::optional<int> lut_size_of(const NetFile& file) {
  if (file.subblocks.empty())
    return std::nullopt;
  const int fields = file.subblocks.front().num_fields;
  for (const NetSubblock& sub : file.subblocks)
    if (sub.num_fields != fields)
      return std::nullopt;
  if (fields - 2 < 2 || fields - 2 > 7)
    return std::nullopt;
  return fields - 2;
}

// I, N and Q of the clustered records (those without a header comment), or none when they do not
// agree. Without a clock anywhere, Q is taken as 1 (ploxen's default).
bool read_cluster_layout(const NetFile& file, int k, CheckParams& p) {
  int pins = -1, inputs = -1, first_clock = INT_MAX, largest = 0;
  for (const NetCluster& cluster : file.clusters) {
    if (!cluster.comment.empty())
      continue;
    if (pins >= 0 && cluster.num_pins != pins)
      return false;
    pins = cluster.num_pins;
    largest = std::max(largest, cluster.num_subblocks);
    for (int b = 0; b < cluster.num_subblocks; ++b) {
      const NetSubblock& sub = file.subblock(cluster, b);
      const int output = pin_number(file.field(sub, k));
      if (output >= 0) {
        if (inputs >= 0 && output - b != inputs)
          return false;
        inputs = output - b;
      }
      const int clock = pin_number(file.field(sub, k + 1));
      if (clock >= 0)
        first_clock = std::min(first_clock, clock);
    }
  }
  if (pins < 0) { // every record is a single-block one
    p.cluster_size = 1;
    p.inputs_per_cluster = k;
    p.clocks_per_cluster = 1;
    return true;
  }
  if (inputs < 0)
    return false;
  p.inputs_per_cluster = inputs;
  p.cluster_size = first_clock == INT_MAX ? pins - inputs - 1 : first_clock - inputs;
  p.clocks_per_cluster = pins - inputs - p.cluster_size;
  return p.cluster_size >= std::max(largest, 1) && p.clocks_per_cluster >= 1 &&
         p.inputs_per_cluster >= k && p.inputs_per_cluster <= p.cluster_size * k;
}

bool same_architecture(const CheckParams& a, const CheckParams& b) {
  return a.lut_size == b.lut_size && a.cluster_size == b.cluster_size &&
         a.inputs_per_cluster == b.inputs_per_cluster &&
         a.clocks_per_cluster == b.clocks_per_cluster && a.global_clocks == b.global_clocks;
}

// The whole check again, printing nothing and writing no file.
bool passes(const CheckParams& params, const NetFile& file, const FunctionFile* functions) {
  std::ostringstream out, err;
  Console quiet{out, err};
  try {
    const PackedDesign design =
        read_packed_design(params.blif_file, params.lut_size, params.global_clocks, quiet);
    return check_design(params, design, file, functions, quiet).status == 0;
  } catch (const RunError&) {
    return false;
  }
}

// The architecture the records of `file` are laid out for, with the files of `given`; none when
// the records do not agree on one.
std::optional<CheckParams> layout_options(const NetFile& file, const CheckParams& given) {
  const std::optional<int> k = lut_size_of(file);
  if (!k)
    return std::nullopt;
  CheckParams p = given;
  p.lut_size = *k;
  if (!read_cluster_layout(file, *k, p))
    return std::nullopt;
  // The ".global" lines are written for the clock nets when the clocks are global; a file
  // without them says nothing about a netlist without clocks.
  if (!file.globals.empty())
    p.global_clocks = true;
  else if (p.global_clocks &&
           std::any_of(file.subblocks.begin(), file.subblocks.end(), [&](const NetSubblock& sub) {
             return pin_number(file.field(sub, *k + 1)) >= 0;
           }))
    p.global_clocks = false;
  return p;
}

} // namespace

void point_to_fitting_options(const CheckParams& given, const NetFile& file,
                              const FunctionFile* functions, Console& console) {
  std::optional<CheckParams> fitting = layout_options(file, given);
  if (!fitting || same_architecture(*fitting, given))
    return;
  fitting->blif_out.clear();
  fitting->report_json.clear();
  if (!passes(*fitting, file, functions))
    return;
  print(console.err,
        "Hint:  the file passes every check with -lut_size %d -cluster_size %d "
        "-inputs_per_cluster %d -clocks_per_cluster %d -global_clocks %s: the options it was "
        "packed with?\n",
        fitting->lut_size, fitting->cluster_size, fitting->inputs_per_cluster,
        fitting->clocks_per_cluster, fitting->global_clocks ? "on" : "off");
}

} // namespace ploxen::check
