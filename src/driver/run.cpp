#include "driver/run.h"

#include "activity/activity_reader.h"
#include "activity/activity_writer.h"
#include "cluster/clustering.h"
#include "driver/options.h"
#include "driver/unclustered_stats.h"
#include "netlist/blif_reader.h"
#include "netlist/echo.h"
#include "netlist/packing.h"
#include "output/function_writer.h"
#include "output/netlist_writer.h"

namespace ploxen {

namespace {

Netlist read_and_pack(const Options& options, Console& console) {
  const int lut_size = options.cluster.lut_size;
  Netlist netlist =
      read_blif_and_activity(options.blif_file, options.activity_in, lut_size, console);
  echo_input(netlist, options.blif_file, lut_size, "input.echo", console);
  pack_luts_and_ffs(netlist, lut_size);
  compress_netlist(netlist, lut_size);
  return netlist;
}

void write_unclustered(Netlist& netlist, const Options& options, const std::vector<int>& is_clock,
                       Console& console) {
  const ClusterOptions& c = options.cluster;
  unclustered_stats(netlist, c.lut_size, console);
  ClusterArchitecture arch{c.cluster_size, c.inputs_per_cluster, c.clocks_per_cluster,
                           c.lut_size,     c.global_clocks,      c.muxes_to_cluster_output_pins};
  output_clustering(netlist, nullptr, arch, is_clock, options.net_file, console);
  output_activities(netlist, c.lut_size, c.global_clocks, is_clock, c.activity_out, console);
  output_functions(netlist, c.lut_size, c.function_out, console);
}

void run_stages(const Options& options, Console& console) {
  Netlist netlist = read_and_pack(options, console);
  const ClusterOptions& c = options.cluster;
  std::vector<int> is_clock =
      alloc_and_load_is_clock(netlist, c.global_clocks, c.lut_size, console);
  print(console.out, "\nAfter packing to LUT+FF Logic Blocks:\n");
  print(console.out, "LUT+FF Logic Blocks: %d.  Total Nets: %d.\n", netlist.num_logic_blocks(),
        netlist.num_nets());
  for (Net& net : netlist.nets)
    net.is_intercluster = 0;

  if (options.no_clustering)
    write_unclustered(netlist, options, is_clock, console);
  else
    do_clustering(netlist, c, is_clock, console);
  console.out << "\nNetlist conversion complete.\n\n";
}

} // namespace

Netlist read_blif_and_activity(const std::string& blif_file, const std::string& activity_file,
                               int lut_size, Console& console) {
  BlifNetlist read = read_blif(blif_file, lut_size, console);
  if (!activity_file.empty())
    read_activity(read.netlist, read.net_names, activity_file, console);
  return std::move(read.netlist);
}

int run_ploxen(const std::vector<std::string>& args, Console& console) {
  try {
    print_banner(console);
    if (args.size() < 3) {
      print_usage(console);
      return EXIT_ERROR;
    }
    Options options = parse_command_line(args, console);
    print_selected_options(options, console);
    run_stages(options, console);
  } catch (const RunError& error) {
    console.out.flush();
    return error.status();
  }
  console.out.flush();
  return 0;
}

} // namespace ploxen
