// Random netlists and clusterings against a plain per-cluster reading of the pin rules, which
// rebuilds its lists from scratch for every cluster and searches them linearly.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "output/token_writer.h"
#include "support/netlist_builder.h"
#include "writer_harness.h"

namespace ploxen::test {
namespace {

struct RandomCase {
  Netlist netlist;
  ClockNets is_clock;
  ClusterMap clusters;
  ArchitectureParams arch;
};

// The index keeps names distinct, and 0 to 10 underscores vary their length so that lines wrap at
// different tokens.
std::string random_name(std::mt19937& rng, const std::string& prefix, int index) {
  std::string name = prefix + std::to_string(index);
  name.append(std::uniform_int_distribution<int>(0, 10)(rng), '_');
  return name;
}

// Each choice draws from the one generator, so adding, removing or reordering a draw changes this
// case and those after it.
RandomCase random_case(std::mt19937& rng) {
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int K = pick(2, 6);
  const int N = pick(1, 6);
  NetlistBuilder nb(K);
  std::vector<std::string> nets;
  const int num_inputs = pick(2, 6);
  const int num_logic = pick(1, 40);
  for (int i = 0; i < num_inputs; ++i)
    nets.push_back(random_name(rng, "in", i));
  std::vector<std::string> outputs;
  for (int b = 0; b < num_logic; ++b)
    outputs.push_back(random_name(rng, "n", b));
  std::vector<std::string> all = nets;
  all.insert(all.end(), outputs.begin(), outputs.end());
  // A block may thus read its own output, the same net twice or a net driven by a later block.
  auto any_net = [&] { return all[pick(0, static_cast<int>(all.size()) - 1)]; };
  // Few clock candidates so that clocks are shared; some of them are driven by logic.
  const std::vector<std::string> clocks = {nets[0], any_net()};

  for (const std::string& n : nets)
    nb.input(n);
  for (int i = pick(0, 3); i > 0; --i)
    nb.output(any_net());
  for (int b = 0; b < num_logic; ++b) {
    std::vector<std::string> inputs;
    for (int m = pick(0, K); m > 0; --m)
      inputs.push_back(any_net());
    const std::string& clock = clocks[pick(0, 1)];
    switch (pick(0, 2)) {
    case 0:
      nb.lut(outputs[b], inputs);
      break;
    case 1:
      nb.latch(outputs[b], any_net(), clock);
      break;
    default:
      nb.lut_and_latch(outputs[b], inputs, clock);
    }
  }
  Netlist netlist = nb.build();
  std::vector<int> logic;
  // The pads come first and shift the block indices, so logic blocks are found by the name they
  // share with their output net.
  for (const std::string& out : outputs)
    logic.push_back(block_named(netlist, out));
  std::shuffle(logic.begin(), logic.end(), rng);
  std::vector<std::vector<int>> rows;
  for (size_t at = 0; at < logic.size();) {
    // A row takes 1 to N blocks but no more than are left, so each logic block lands in exactly
    // one cluster.
    size_t take = std::min<size_t>(pick(1, N), logic.size() - at);
    std::vector<int> row(logic.begin() + at, logic.begin() + at + take);
    std::sort(row.begin(), row.end());
    rows.push_back(row);
    at += take;
  }
  // The pins suffice for any draw: N blocks with at most K inputs need no more than N * K input
  // pins, and there are at most two different clocks. oracle_cluster relies on this when it copies
  // its lists into the pin array.
  ArchitectureParams arch{.cluster_size = N,
                          .inputs_per_cluster = N * K + pick(0, 2),
                          .clocks_per_cluster = 2,
                          .global_clocks = pick(0, 1) == 1,
                          .muxes_to_cluster_output_pins = pick(0, 1) == 1};
  return {std::move(netlist), nb.is_clock(), make_cluster_map(rows, N), arch};
}

int find(const std::vector<int>& list, int value) {
  auto it = std::find(list.begin(), list.end(), value);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

struct Expected {
  std::string file; // without line wrapping
  std::vector<int> intercluster;
  long long used = 0, local = 0, dropped = 0;
};

void oracle_cluster(const Netlist& netlist, const ArchitectureParams& arch,
                    std::span<const int> members, Expected& e) {
  const int K = netlist.lut_size, I = arch.inputs_per_cluster, N = arch.cluster_size;
  std::vector<int> outs, inputs, clocks;
  // All outputs are gathered before the inputs are sorted out, because a block can read the output
  // of a later member.
  for (int b : members)
    outs.push_back(netlist.blocks[b].nets[0]);
  for (int b : members) {
    for (int m = 1; m <= K; ++m) {
      const int x = netlist.blocks[b].nets[m];
      if (x == OPEN)
        continue;
      // Counted per LUT pin, not per net: with outs {5, 7}, input slots 5 3 3 give 3 used and 1
      // local, but a single input pin for net 3.
      ++e.used;
      if (find(outs, x) >= 0) {
        ++e.local;
      } else if (find(inputs, x) < 0) {
        inputs.push_back(x);
      }
    }
  }
  // Clocks have their own list, so a net that is also an input or output of the cluster gets a
  // second pin here.
  for (int b : members) {
    const int c = netlist.blocks[b].nets[K + 1];
    if (c != OPEN && find(clocks, c) < 0)
      clocks.push_back(c);
  }
  std::vector<int> pins(I + N + arch.clocks_per_cluster, -1);
  std::copy(inputs.begin(), inputs.end(), pins.begin());
  std::copy(outs.begin(), outs.end(), pins.begin() + I);
  std::copy(clocks.begin(), clocks.end(), pins.begin() + I + N);
  std::vector<bool> dropped(members.size(), false);
  // An output is dropped when slots 0 to K of the members account for each pin of its net. A
  // driver and one sink inside match num_pins 2; a further pad makes it 3 and keeps the output.
  // Clock slots are left out, so a net that clocks a block keeps its pin.
  for (size_t k = 0; k < outs.size(); ++k) {
    int inside = 0;
    for (int b : members) {
      for (int m = 0; m <= K; ++m)
        inside += netlist.blocks[b].nets[m] == outs[k];
    }
    if (inside == netlist.nets[outs[k]].num_pins) {
      dropped[k] = true;
      pins[I + k] = -1;
      ++e.dropped;
    }
  }
  e.file += ".clb " + netlist.blocks[members[0]].name + "\npinlist: ";
  for (int x : pins) {
    e.file += (x == -1 ? "open" : netlist.nets[x].name) + " ";
    // Marks follow the pins that remain, so a dropped net stays unmarked.
    if (x != -1)
      e.intercluster[x] = 1;
  }
  e.file += "\n";
  for (size_t k = 0; k < members.size(); ++k) {
    const Block& b = netlist.blocks[members[k]];
    e.file += "subblock: " + b.name + " ";
    for (int m = 1; m <= K; ++m) {
      const int x = b.nets[m];
      if (x == OPEN) {
        e.file += "open ";
      } else if (find(outs, x) >= 0) {
        e.file += "ble_" + std::to_string(find(outs, x)) + " ";
      } else {
        e.file += std::to_string(find(inputs, x)) + " ";
      }
    }
    // A dropped pin reads open in the pinlist either way, but its subblock keeps the number I + k
    // unless the muxes flag is set.
    const bool show_open = arch.muxes_to_cluster_output_pins && dropped[k];
    e.file += (show_open ? "open" : std::to_string(I + k)) + " ";
    const int c = b.nets[K + 1];
    e.file += (c == OPEN ? "open" : std::to_string(I + N + find(clocks, c))) + " \n";
  }
  e.file += "\n";
}

Expected oracle(const RandomCase& c) {
  const Netlist& netlist = c.netlist;
  Expected e;
  e.intercluster.assign(netlist.num_nets(), 0);
  for (int n = 0; n < netlist.num_nets(); ++n) {
    if (c.arch.global_clocks && c.is_clock[n])
      e.file += ".global " + netlist.nets[n].name + "\n\n";
  }
  for (const Block& b : netlist.blocks) {
    if (!is_pad(b.type))
      continue;
    e.file += (b.type == INPAD ? ".input " : ".output ") + b.name +
              "\npinlist: " + netlist.nets[b.nets[0]].name + " \n\n";
  }
  for (int cl = 0; cl < c.clusters.num_clusters; ++cl) {
    oracle_cluster(netlist, c.arch, c.clusters.members(cl), e);
  }
  return e;
}

// Removes each backslash together with its newline but keeps the blank before it, so tokens stay
// one blank apart.
std::string unwrap(std::string text) {
  std::string joined;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 2, "\\\n") == 0) {
      ++at;
      continue;
    }
    joined += text[at];
  }
  return joined;
}

// The backslash is not counted, and lines that start with a dot may be longer. The text has to end
// in a newline, as the next start is computed from the one found.
bool lines_fit(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    if (line.ends_with('\\'))
      line.pop_back();
    if (line.size() > static_cast<size_t>(kMaxLineLength) && !line.starts_with("."))
      return false;
    start = end + 1;
  }
  return true;
}

TEST(PinAssignmentOracle, RandomClusteringsMatchThePlainReading) {
  // The fixed seed makes a failing trial repeatable with the same standard library; the
  // distributions and the shuffle may differ between libraries.
  std::mt19937 rng(20240611);
  for (int trial = 0; trial < 300; ++trial) {
    RandomCase c = random_case(rng);
    Expected e = oracle(c);
    WriterRun run = run_writer(c.netlist, &c.clusters, c.arch, c.is_clock);
    ASSERT_EQ(run.status, 0) << "trial " << trial << "\n" << run.out;
    ASSERT_EQ(unwrap(run.file), e.file) << "trial " << trial;
    ASSERT_TRUE(lines_fit(run.file)) << "trial " << trial;
    for (int n = 0; n < c.netlist.num_nets(); ++n) {
      ASSERT_EQ(run.intercluster[n], e.intercluster[n] != 0) << "trial " << trial;
    }
    const double blocks = c.netlist.num_logic_blocks();
    const std::string pin_use =
        strprintf("\nAverage number of cluster outputs used outside cluster: %f\n"
                  "Fraction outputs made local: %f\n"
                  "Average number of used LUT inputs per BLE (excluding clocks): %f\n"
                  "Average fraction of BLE (LUT) inputs generated locally: %f\n",
                  (blocks - e.dropped) / c.clusters.num_clusters, e.dropped / blocks,
                  e.used / blocks, static_cast<double>(e.local) / e.used);
    // Compares just the pin use figures at the start of the output; the activity figures after
    // them are not checked here.
    ASSERT_EQ(run.out.substr(0, pin_use.size()), pin_use) << "trial " << trial;
  }
}

} // namespace
} // namespace ploxen::test
