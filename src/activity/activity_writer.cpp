#include "activity/activity_writer.h"

#include <bit>
#include <cstdint>

#include "activity/net_value_texts.h"
#include "support/file_io.h"

namespace ploxen {

namespace {

constexpr std::string_view kZero = "0.000000"; // "%f" of an unconnected pin's density

void write_net_group(const Netlist& netlist, const NetValueTexts& values, int net,
                     std::string_view probability_label, std::string_view density_label,
                     OutputFile& file) {
  const std::string_view name = netlist.nets[net].name;
  for (auto [label, value] : {std::pair{probability_label, values.probability(net)},
                              std::pair{density_label, values.density(net)}}) {
    file.write(label);
    file.write(name);
    file.put(' ');
    file.write(value);
    file.put('\n');
  }
}

// Clock nets stay out of the intercluster group even when they are not routed globally: the
// consumer knows them only through the clock pins of the blocks.
void write_nets(const Netlist& netlist, const NetValueTexts& values, bool global_clocks,
                const ClockNets& is_clock, const InterclusterNets& intercluster, OutputFile& file) {
  if (global_clocks) {
    for (int n = 0; n < netlist.num_nets(); ++n) {
      if (!is_clock[n])
        continue;
      write_net_group(netlist, values, n, "global_net_probability ", "global_net_density ", file);
    }
  }
  for (int n = 0; n < netlist.num_nets(); ++n) {
    if (!intercluster[n] || is_clock[n])
      continue;
    write_net_group(netlist, values, n, "intercluster_net_probability ",
                    "intercluster_net_density ", file);
  }
}

void write_value(std::string_view value, char separator, OutputFile& file) {
  file.write(value);
  file.put(separator);
}

// Only a LUT packed with its flip-flop has internal values; the zeros of all other blocks need
// no formatting (a negative zero would, as it prints its sign).
void write_internal_value(float value, OutputFile& file) {
  if (std::bit_cast<uint32_t>(value) == 0) {
    write_value(kZero, ' ', file);
  } else {
    file.printf("%f ", value);
  }
}

std::string_view pin_probability(const NetValueTexts& values, int net) {
  return net == OPEN ? std::string_view("OPEN") : values.probability(net);
}

std::string_view pin_density(const NetValueTexts& values, int net) {
  return net == OPEN ? kZero : values.density(net);
}

// Inputs 1..K, the clock, the absorbed net, the clock again and last the output.
void write_probability_line(const Netlist& netlist, const NetValueTexts& values, const Block& block,
                            OutputFile& file) {
  int clock = netlist.clock_net(block);
  file.write("subblock_probabiliy ");
  write_value(block.name, ' ', file);
  for (int net : netlist.input_nets(block))
    write_value(pin_probability(values, net), ' ', file);
  write_value(pin_probability(values, clock), ' ', file);
  write_internal_value(block.internal_probability, file);
  write_value(pin_probability(values, clock), ' ', file);
  write_value(pin_probability(values, netlist.output_net(block)), '\n', file);
}

// Inputs 1..K, the clock, the absorbed net and the output; unconnected pins count as 0.
void write_density_line(const Netlist& netlist, const NetValueTexts& values, const Block& block,
                        OutputFile& file) {
  file.write("subblock_density ");
  write_value(block.name, ' ', file);
  for (int net : netlist.input_nets(block))
    write_value(pin_density(values, net), ' ', file);
  write_value(pin_density(values, netlist.clock_net(block)), ' ', file);
  write_internal_value(block.internal_density, file);
  write_value(pin_density(values, netlist.output_net(block)), ' ', file);
  file.put('\n');
}

} // namespace

void output_activities(const Netlist& netlist, bool global_clocks, const ClockNets& is_clock,
                       const InterclusterNets& intercluster, const std::string& activity_file,
                       Console& console) {
  if (activity_file.empty())
    return;
  OutputFile file(activity_file, console);
  NetValueTexts values(netlist);
  write_nets(netlist, values, global_clocks, is_clock, intercluster, file);
  for (const Block& block : netlist.blocks) {
    if (!is_logic_block(block.type))
      continue;
    write_probability_line(netlist, values, block, file);
    write_density_line(netlist, values, block, file);
  }
  file.close();
}

} // namespace ploxen
