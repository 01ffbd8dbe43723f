#include "check/check_report.h"

#include <algorithm>
#include <vector>

#include "support/file_io.h"
#include "support/json_writer.h"

namespace ploxen::check {

namespace {

// Counts the blocks by kind in one pass, each comparison adding 0 or 1. A LutAndLatch block adds
// to both luts and latches although it is one block, so these two do not sum to a number of
// blocks: one Lut and one LutAndLatch give luts 2 and latches 1.
void write_design(JsonWriter& json, const CheckParams& params, const PackedDesign& design) {
  int inputs = 0, outputs = 0, luts = 0, latches = 0, logic_blocks = 0;
  for (const DesignBlock& block : design.blocks) {
    inputs += block.kind == BlockKind::InputPad;
    outputs += block.kind == BlockKind::OutputPad;
    luts += block.kind == BlockKind::Lut || block.kind == BlockKind::LutAndLatch;
    latches += block.kind == BlockKind::Latch || block.kind == BlockKind::LutAndLatch;
    logic_blocks += is_logic(block.kind);
  }
  json.begin_object("netlist");
  json.value("name", design.model);
  json.value("file", params.blif_file);
  json.value("inputs", inputs);
  json.value("outputs", outputs);
  json.value("luts", luts);
  json.value("latches", latches);
  json.value("logic_blocks", logic_blocks);
  json.value("nets", design.num_nets());
  json.end_object();
}

void write_parameters(JsonWriter& json, const CheckParams& params) {
  json.begin_object("parameters");
  json.value("net_file", params.net_file);
  json.value("lut_size", params.lut_size);
  json.value("cluster_size", params.cluster_size);
  json.value("inputs_per_cluster", params.inputs_per_cluster);
  json.value("clocks_per_cluster", params.clocks_per_cluster);
  json.value("global_clocks", params.global_clocks);
  json.value("function_in", params.function_in);
  json.value("blif_out", params.blif_out);
  json.value("report_json", params.report_json);
  json.end_object();
}

// Null without a measured cluster. The histogram reaches at least the limit, further when a
// cluster went over it.
void write_measured_distribution(JsonWriter& json, const char* key, int measured, long long sum,
                                 int min, int max, std::vector<int> histogram, int limit) {
  // Leaving here also keeps the average below from dividing by zero.
  if (measured == 0) {
    json.null(key);
    return;
  }
  // The histogram is a copy, so padding it leaves the caller's CheckStats alone. A limit of 4 asks
  // for 5 entries, for 0 to 4; one that is already 7 long, from a cluster with 6, keeps its
  // length. A negative limit counts as 0, since casting it to size_t would ask for a huge size.
  histogram.resize(std::max(histogram.size(), static_cast<size_t>(std::max(limit, 0)) + 1), 0);
  // The sum is cast before the division to keep the fraction: 7 over 2 clusters gives 3.5, not 3.
  write_distribution(json, key, static_cast<double>(sum) / measured, min, max, histogram);
}

void write_results(JsonWriter& json, const CheckParams& params, const CheckVerdict& verdict) {
  const CheckStats& s = verdict.stats;
  json.begin_object("results");
  json.value("passed", verdict.passed);
  json.value("violations", verdict.violations);
  json.value("clusters", s.clusters);
  json.value("clusters_measured", s.clusters_measured);
  json.value("logic_blocks", s.logic_blocks);
  json.value("pads", s.pads);
  json.value("nets", s.nets);
  write_measured_distribution(json, "inputs_per_cluster", s.clusters_measured, s.inputs_sum,
                              s.inputs_min, s.inputs_max, s.inputs_histogram,
                              params.inputs_per_cluster);
  write_measured_distribution(json, "clocks_per_cluster", s.clusters_measured, s.clocks_sum,
                              s.clocks_min, s.clocks_max, s.clocks_histogram,
                              params.clocks_per_cluster);
  // Null says that no comparison was asked for, which a count of 0 would not tell.
  if (params.function_in.empty())
    json.null("luts_compared");
  else
    json.value("luts_compared", s.luts_compared);
  json.end_object();
}

} // namespace

std::string check_report_json(const CheckParams& params, const PackedDesign& design,
                              const CheckVerdict& verdict, const StageClock& clock) {
  JsonWriter json;
  json.begin_object();
  json.value("format", "ploxen-check-report");
  json.value("version", 1);
  write_design(json, params, design);
  write_parameters(json, params);
  write_results(json, params, verdict);
  clock.write(json);
  json.end_object();
  return json.text();
}

void write_check_report(const CheckParams& params, const PackedDesign& design,
                        const CheckVerdict& verdict, const StageClock& clock, Console& console) {
  // A check whose standard output has failed ends with status 1: its report says so instead.
  console.out.flush();
  if (params.report_json.empty() || !console.out)
    return;
  const std::string text = check_report_json(params, design, verdict, clock);
  OutputFile file(params.report_json, console, OutputFile::Publish::whole);
  file.write(text);
  file.close();
}

} // namespace ploxen::check
