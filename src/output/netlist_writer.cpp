#include "output/netlist_writer.h"

#include "output/cluster_pins.h"
#include "output/cluster_record.h"
#include "output/output_statistics.h"
#include "output/single_block_record.h"
#include "output/token_writer.h"
#include "support/file_io.h"

namespace ploxen {

namespace {

void write_global_nets(OutputFile& file, const Netlist& netlist, const ClockNets& is_clock) {
  for (int net = 0; net < netlist.num_nets(); ++net) {
    if (is_clock[net]) {
      file.write(".global ");
      file.write_c_string(netlist.nets[net].name.c_str());
      file.write("\n\n");
    }
  }
}

void write_pad_record(OutputFile& file, TokenWriter& tokens, const Netlist& netlist, int block) {
  const Block& b = netlist.blocks[block];
  file.write(b.type == INPAD ? ".input " : ".output ");
  file.write_c_string(b.name.c_str());
  file.put('\n');
  tokens.start_line("pinlist: ");
  // Either kind of pad is connected through entry 0 alone, so the pin line holds one name.
  tokens.print_net_name(b.nets[0]);
  tokens.end_line("\n\n");
}

// Pads, and on the run without clustering every logic block as a cluster of its own. A record
// of unknown type is reported and skipped so that the rest of the netlist is still written.
void write_block_records(OutputFile& file, TokenWriter& tokens, const Netlist& netlist,
                         bool single_block_clusters, Console& console) {
  for (int block = 0; block < netlist.num_blocks(); ++block) {
    const BlockType type = netlist.blocks[block].type;
    if (is_pad(type)) {
      write_pad_record(file, tokens, netlist, block);
    } else if (is_logic_block(type)) {
      // On a clustered run the logic blocks are left to write_clusters; writing them here as well
      // would put each into the file twice.
      if (single_block_clusters)
        write_single_block_record(file, tokens, netlist, block);
    } else if (type == EMPTY) {
      fail(console.out, strprintf("Error in output_netlist -- block %d is EMPTY.\n", block));
    } else {
      print(console.out, "Error in output_netlist.  Unexpected type %d for block%d.\n",
            static_cast<int>(type), block);
    }
  }
}

OutputStatistics write_clusters(OutputFile& file, TokenWriter& tokens, const Netlist& netlist,
                                const ClusterMap& clusters, std::span<const int> clusters_spanned,
                                const ArchitectureParams& arch, InterclusterNets& intercluster,
                                Console& console) {
  const ClusterPinLayout layout(arch, netlist.lut_size);
  ClusterPins pins(netlist.num_nets(), layout);
  PinUseCounts counts;
  for (int cluster = 0; cluster < clusters.num_clusters; ++cluster) {
    const std::span<const int> members = clusters.members(cluster);
    assign_cluster_pins(netlist, cluster, members, layout, pins, counts, intercluster, console);
    write_cluster_record(file, tokens, netlist, members, layout, pins,
                         arch.muxes_to_cluster_output_pins, console);
    reset_cluster_pins(netlist, members, layout, pins);
  }
  return print_output_statistics(netlist, clusters_spanned, counts, intercluster,
                                 clusters.num_clusters, console);
}

} // namespace

NetlistWriteResult output_clustering(const Netlist& netlist, const ClusterMap* clusters,
                                     std::span<const int> clusters_spanned,
                                     const ArchitectureParams& arch, const ClockNets& is_clock,
                                     const std::string& net_file, Console& console) {
  NetlistWriteResult result{InterclusterNets(netlist.nets.size()), std::nullopt};
  OutputFile file(net_file, console);
  TokenWriter tokens(file, netlist, console);
  if (arch.global_clocks)
    write_global_nets(file, netlist, is_clock);
  write_block_records(file, tokens, netlist, clusters == nullptr, console);
  if (clusters != nullptr)
    result.statistics = write_clusters(file, tokens, netlist, *clusters, clusters_spanned, arch,
                                       result.intercluster, console);
  file.close();
  return result;
}

} // namespace ploxen
