#include "driver/run_report.h"

#include <span>
#include <vector>

#include "support/file_io.h"

namespace ploxen {

namespace {

// The switch has no default, and highest_density breaks out to the final return, so a value
// outside the three enumerators would also give "power".
const char* seed_name(SeedRule seed) {
  switch (seed) {
  case SeedRule::most_critical:
    return "timing";
  case SeedRule::most_inputs:
    return "max_inputs";
  case SeedRule::highest_density:
    break;
  }
  return "power";
}

// The counts come from two moments: those up to nets_read describe the netlist before packing,
// while logic_blocks and nets are filled in by run_pipeline after packing and compression.
void write_netlist(JsonWriter& json, const Options& options, const NetlistCounts& n) {
  json.begin_object("netlist");
  json.value("name", n.model);
  json.value("file", options.blif_file);
  json.value("inputs", n.inputs);
  json.value("outputs", n.outputs);
  json.value("luts", n.luts);
  json.value("latches", n.latches);
  json.value("blocks_read", n.blocks_read);
  json.value("nets_read", n.nets_read);
  json.value("logic_blocks", n.logic_blocks);
  json.value("nets", n.nets);
  json.end_object();
}

// Every setting is written unconditionally, even one the run had no use for, such as the cluster
// settings when no_clustering is true. File names that were not given appear as empty strings.
void write_parameters(JsonWriter& json, const Options& options) {
  const ArchitectureParams& arch = options.arch;
  const ClusterParams& c = options.cluster;
  const TimingDelays& delays = options.delays;
  const OutputPaths& outputs = options.outputs;
  json.begin_object("parameters");
  json.value("net_file", outputs.net_file);
  json.value("lut_size", options.lut_size);
  json.value("cluster_size", arch.cluster_size);
  json.value("inputs_per_cluster", arch.inputs_per_cluster);
  json.value("clocks_per_cluster", arch.clocks_per_cluster);
  json.value("global_clocks", arch.global_clocks);
  json.value("muxes_to_cluster_output_pins", arch.muxes_to_cluster_output_pins);
  json.value("hill_climbing", c.hill_climbing);
  json.value("timing_driven", c.timing_driven);
  json.value("cluster_seed", seed_name(c.seed));
  json.value("alpha", c.alpha);
  json.value("beta", c.beta);
  json.value("recompute_timing_after", c.recompute_timing_after);
  json.value("block_delay", delays.block_delay);
  json.value("intra_cluster_net_delay", delays.intra_cluster_net_delay);
  json.value("inter_cluster_net_delay", delays.inter_cluster_net_delay);
  json.value("allow_unrelated_clustering", c.allow_unrelated_clustering);
  json.value("allow_early_exit", c.allow_early_exit);
  json.value("connection_driven", c.connection_driven);
  json.value("power_driven", c.power_driven);
  json.value("activity_in", options.activity_in);
  json.value("activity_out", outputs.activity_out);
  json.value("function_out", outputs.function_out);
  json.value("no_clustering", options.no_clustering);
  json.value("report_json", outputs.report_json);
  json.value("report_dir", outputs.report_dir);
  json.end_object();
}

// An absent path still gets its key, with null in place of the object, so a reader can look the
// key up on any run.
void write_path(JsonWriter& json, const char* key, const std::optional<ReportedPath>& path) {
  if (!path) {
    json.null(key);
    return;
  }
  json.begin_object(key);
  json.value("delay", path->delay);
  json.value("blocks", path->blocks);
  json.value("clusters", path->clusters);
  json.value("external_nets", path->external_nets);
  json.end_object();
}

// Logic blocks over the room the clusters have for them (0/0, hence null, without any).
double logic_utilization(int blocks, int clusters, const Options& options) {
  // Both factors are converted before multiplying, so the product cannot overflow an int and the
  // quotient keeps its fraction: 10 blocks in 3 clusters of size 4 give 10 / 12, about 0.83, where
  // integer division would give 0.
  return static_cast<double>(blocks) /
         (static_cast<double>(clusters) * static_cast<double>(options.arch.cluster_size));
}

// Needs record.clusters to be filled, which write_results checks before calling. The block count
// is not part of the cluster statistics; it comes from the netlist counts, so it must have been
// updated after packing.
void write_clustered_results(JsonWriter& json, const Options& options, const RunRecord& record) {
  const ClusterStatistics& s = *record.clusters;
  const int blocks = record.netlist.logic_blocks;
  json.value("clustered", true);
  json.value("clusters", s.num_clusters);
  write_distribution(json, "blocks_per_cluster", cluster_average(blocks, s.num_clusters),
                     s.blocks.min, s.blocks.max, s.blocks_histogram);
  // The statistics carry sums rather than averages, so the mean is worked out here from the sum
  // and the number of clusters.
  write_distribution(json, "inputs_per_cluster", cluster_average(s.input_sum, s.num_clusters),
                     s.inputs.min, s.inputs.max, s.inputs_histogram);
  write_distribution(json, "clocks_per_cluster", cluster_average(s.clock_sum, s.num_clusters),
                     s.clocks.min, s.clocks.max, s.clocks_histogram);
  json.value("logic_utilization", logic_utilization(blocks, s.num_clusters, options));
}

// Reads record.unclustered without a check, so it must be filled whenever record.clusters is not.
// It writes the same keys as the clustered version, with each logic block standing as its own
// cluster.
void write_unclustered_results(JsonWriter& json, const Options& options, const RunRecord& record) {
  const UnclusteredStatistics& s = *record.unclustered;
  json.value("clustered", false);
  json.value("clusters", s.logic_blocks);
  // Indexed by blocks per cluster: no cluster has 0 blocks and all of them have 1, so 7 logic
  // blocks give {0, 7}.
  const std::vector<int> one_block_each{0, s.logic_blocks};
  write_distribution(json, "blocks_per_cluster", 1.0, 1, 1, one_block_each);
  write_distribution(json, "inputs_per_cluster", s.average_inputs, s.min_inputs, s.max_inputs,
                     s.inputs_histogram);
  write_distribution(json, "clocks_per_cluster", s.average_clocks, s.min_clocks, s.max_clocks,
                     s.clocks_histogram);
  // Blocks and clusters are the same number here, so this comes to one over the cluster size: 40
  // blocks with a cluster size of 4 give 40 / 160 = 0.25.
  json.value("logic_utilization", logic_utilization(s.logic_blocks, s.logic_blocks, options));
}

void write_output_statistics(JsonWriter& json, const std::optional<OutputStatistics>& output) {
  // These must match the keys of the value calls below; a key added to only one of the two places
  // would make the set of fields depend on the kind of run.
  const char* const keys[] = {"intercluster_nets",
                              "intercluster_pins",
                              "intracluster_nets",
                              "intracluster_pins",
                              "outputs_used_outside_cluster",
                              "fraction_outputs_made_local",
                              "used_inputs_per_ble",
                              "local_input_fraction"};
  // run_pipeline leaves the output statistics empty on a run without clustering, so these fields
  // are then null.
  if (!output) {
    for (const char* key : keys)
      json.null(key);
    return;
  }
  const OutputStatistics& s = *output;
  json.value("intercluster_nets", s.intercluster_nets);
  json.value("intercluster_pins", s.intercluster_pins);
  json.value("intracluster_nets", s.intracluster_nets);
  json.value("intracluster_pins", s.intracluster_pins);
  json.value("outputs_used_outside_cluster", s.outputs_used_outside_cluster);
  json.value("fraction_outputs_made_local", s.fraction_outputs_made_local);
  json.value("used_inputs_per_ble", s.used_inputs_per_ble);
  json.value("local_input_fraction", s.local_input_fraction);
}

// Takes its figures from the same output statistics, but groups them in two objects; without
// statistics each object as a whole is null, not its single fields.
void write_activity(JsonWriter& json, const std::optional<OutputStatistics>& output) {
  if (!output) {
    json.null("activity");
    json.null("power");
    return;
  }
  const OutputStatistics& s = *output;
  json.begin_object("activity");
  json.value("nets", s.nets);
  json.value("pins", s.pins);
  json.value("total", s.total_activity);
  json.value("average", s.average_activity);
  json.value("stddev", s.stddev_activity);
  json.value("intercluster_average", s.intercluster_average_activity);
  json.value("intercluster_stddev", s.intercluster_stddev_activity);
  json.value("intracluster_average", s.intracluster_average_activity);
  json.value("intracluster_stddev", s.intracluster_stddev_activity);
  json.end_object();
  json.begin_object("power");
  json.value("total", s.power);
  json.end_object();
}

void write_results(JsonWriter& json, const Options& options, const RunRecord& record) {
  json.begin_object("results");
  // The presence of cluster statistics, not options.no_clustering, picks the branch.
  if (record.clusters)
    write_clustered_results(json, options, record);
  else
    write_unclustered_results(json, options, record);
  write_output_statistics(json, record.output);
  // Both paths are null when the run reported none. They are the last and the first path reported,
  // so if there was just one, the two entries are equal.
  write_path(json, "critical_path", record.critical_path);
  write_path(json, "critical_path_before_clustering", record.first_critical_path);
  write_activity(json, record.output);
  json.end_object();
}

} // namespace

// Call this before packing, which changes the netlist. logic_blocks and nets stay 0 here until the
// caller sets them.
NetlistCounts count_netlist_as_read(const Netlist& netlist) {
  NetlistCounts counts;
  counts.model = netlist.model;
  counts.inputs = netlist.num_p_inputs;
  counts.outputs = netlist.num_p_outputs;
  counts.luts = netlist.num_luts;
  counts.latches = netlist.num_latches;
  counts.blocks_read = netlist.num_blocks();
  counts.nets_read = netlist.num_nets();
  return counts;
}

std::string run_report_json(const Options& options, const RunRecord& record) {
  JsonWriter json;
  json.begin_object();
  json.value("format", "ploxen-report");
  json.value("version", 1);
  write_netlist(json, options, record.netlist);
  write_parameters(json, options);
  write_results(json, options, record);
  // run_pipeline ends its last stage before asking for the report, so making and writing the
  // report is not timed as a stage.
  record.clock.write(json);
  json.end_object();
  return json.text();
}

void write_run_report(const Options& options, const RunRecord& record, Console& console) {
  // A run whose standard output has failed ends with status 1: its report says so instead (see
  // settle_run), rather than passing for a success.
  console.out.flush();
  if (options.outputs.report_json.empty() || !console.out)
    return;
  const std::string text = run_report_json(options, record);
  OutputFile file(options.outputs.report_json, console, OutputFile::Publish::whole);
  file.write(text);
  file.close();
}

} // namespace ploxen
