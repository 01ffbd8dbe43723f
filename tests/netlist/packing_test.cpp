/*
 * Checks the merging of LUTs with the flip-flops they feed, and the clean-up that follows. The
 * tests read BLIF text into a netlist, pack it, compress it and compare blocks, pin lists,
 * activities and functions with values worked out by hand. Packing has to come first: it only
 * empties the absorbed blocks, and compression then removes them and renumbers the rest, so
 * indices from before it no longer hold. The random test packs copies of one netlist with the real
 * packer and with a plain model, and compares the two.
 */
#include "netlist/packing.h"

#include <gtest/gtest.h>

#include <random>

#include "netlist_test_util.h"
#include "support/random_blif.h"
#include "support/random_netlist.h"

namespace ploxen::test {
namespace {

using Nets = std::vector<int>;
// An unconnected entry in the expected lists. A block's list holds its output net, its K inputs
// and its clock, in that order: 6 entries for K = 4.
constexpr int O = OPEN;

// A refused text is reported with the reader's messages, but the test goes on, as EXPECT_EQ is not
// fatal. The move is spelled out because returning a member of a local would otherwise copy it.
Netlist read_ok(const std::string& text, int lut_size = 4) {
  ReadOutcome r = read_blif(text, lut_size);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return std::move(r.netlist);
}

void pack_and_compress(Netlist& netlist, int lut_size) {
  EXPECT_EQ(netlist.lut_size, lut_size); // the reader's K travels with the netlist
  pack_luts_and_ffs(netlist);
  compress_netlist(netlist);
}

// A chain LUT -> flip-flop -> LUT -> flip-flop, and a flip-flop fed straight from a pad.
const char* const kChain = ".model p\n.inputs a b clk\n.outputs q1 q2 o3\n"
                           ".names a b d1\n11 1\n.latch d1 q1 re clk 0\n"
                           ".names q1 d2\n0 1\n.latch d2 q2 re clk 0\n"
                           ".latch a q3 re clk 0\n.names q3 o3\n1 1\n.end\n";

TEST(Packing, MergesEachLutWithTheFlipFlopItAloneFeeds) {
  Netlist n = read_ok(kChain);
  // The absorbed nets d1 (6) and d2 (7) carry activities that move into the blocks.
  n.nets[6].probability = 0.25f;
  n.nets[6].density = 0.125f;
  n.nets[7].probability = 0.75f;
  n.nets[7].density = 1.5f;
  pack_luts_and_ffs(n);
  // The reader's numbering still holds here: six pads, then the logic in file order, so block 6
  // was LUT d1 and block 7 latch q1.
  EXPECT_EQ(n.blocks[6].type, LUT_AND_LATCH);
  EXPECT_EQ(n.blocks[7].type, EMPTY);
  EXPECT_EQ(n.blocks[7].name, "d1");
  EXPECT_EQ(pins_of(n, 6), (Nets{O, 7})); // the absorbed net keeps its sink until compression
  compress_netlist(n);

  // Twelve blocks lose the two absorbed flip-flops, and nine nets lose d1 and d2. A merged block
  // counts both as a LUT and as a latch, so those counts stay at 3.
  EXPECT_EQ(n.num_blocks(), 10);
  EXPECT_EQ(n.num_nets(), 7);
  EXPECT_EQ(n.num_p_inputs, 3);
  EXPECT_EQ(n.num_p_outputs, 3);
  EXPECT_EQ(n.num_luts, 3);
  EXPECT_EQ(n.num_latches, 3);
  const std::vector<std::string> net_names{"a", "b", "clk", "q1", "q2", "o3", "q3"};
  // The driver comes first, then the sinks: net 3 (q1) is driven by merged block 6 and read by
  // output pad 3 and block 7.
  const std::vector<Nets> pins{{0, 6, 8}, {1, 6}, {2, 6, 7, 8}, {6, 3, 7}, {7, 4}, {9, 5}, {8, 9}};
  for (int i = 0; i < n.num_nets(); ++i) {
    EXPECT_EQ(n.nets[i].name, net_names[i]);
    EXPECT_EQ(pins_of(n, i), pins[i]) << "net " << i;
  }
  struct Expected {
    std::string name;
    BlockType type;
    int pin_count;
    Nets nets;
    float probability, density;
  };
  // In the first row q1 drives net 3, reads nets 0 and 1, leaves two inputs open and is clocked by
  // net 2: 4 pins in use. Blocks that absorbed nothing have zero internal activity.
  const Expected logic[] = {
      {"q1", LUT_AND_LATCH, 4, {3, 0, 1, O, O, 2}, 0.25f, 0.125f},
      {"q2", LUT_AND_LATCH, 3, {4, 3, O, O, O, 2}, 0.75f, 1.5f},
      {"q3", LATCH, 3, {6, 0, O, O, O, 2}, 0.0f, 0.0f},
      {"o3", LUT, 2, {5, 6, O, O, O, O}, 0.0f, 0.0f},
  };
  for (int i = 0; i < 4; ++i) {
    const Block& b = n.blocks[6 + i];
    const Expected& e = logic[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(b.name, e.name);
    EXPECT_EQ(b.type, e.type);
    EXPECT_EQ(b.pin_count, e.pin_count);
    EXPECT_EQ(nets_of(b, 4), e.nets);
    EXPECT_EQ(b.internal_probability, e.probability);
    EXPECT_EQ(b.internal_density, e.density);
  }
  // The first input is the highest bit of the table index, so a AND b sets entries 12 to 15 of 16,
  // and the inverter of q1 sets entries 0 to 7. A lone latch has no function, hence -1.
  EXPECT_EQ(n.function(6), "0000000000001111");
  EXPECT_EQ(n.function(7), "1111111100000000");
  EXPECT_EQ(n.blocks[8].function, -1);
  EXPECT_EQ(consistency_problems(n, 4), "");

  std::ostringstream out, err;
  Console console{out, err};
  EXPECT_EQ(mark_clock_nets(n, true, console), (ClockNets{0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(out.str(), "");
}

// Net r1 has one driver and one sink, just like a private LUT net, so only the type of its driver
// keeps that pair apart.
TEST(Packing, LeavesSharedAndPadOrFlipFlopFedPairsAlone) {
  // x also drives an output, y drives two flip-flops, r1 comes from a flip-flop.
  Netlist n = read_ok(".model n\n.inputs a clk clk2\n.outputs x q1 q2 q3 r2\n"
                      ".names a x\n1 1\n.latch x q1 re clk 0\n.names a y\n1 1\n"
                      ".latch y q2 re clk 0\n.latch y q3 re clk 0\n"
                      ".latch a r1 re clk 0\n.latch r1 r2 re clk2 0\n.end\n");
  Netlist before = n;
  // No pair merges and no input is unused, so even compression must leave the numbering as it was.
  pack_and_compress(n, 4);
  ASSERT_EQ(n.num_blocks(), before.num_blocks());
  ASSERT_EQ(n.num_nets(), before.num_nets());
  for (int i = 0; i < n.num_blocks(); ++i) {
    EXPECT_EQ(n.blocks[i].type, before.blocks[i].type);
    EXPECT_EQ(nets_of(n.blocks[i], 4), nets_of(before.blocks[i], 4));
  }
  for (int i = 0; i < n.num_nets(); ++i)
    EXPECT_EQ(pins_of(n, i), pins_of(before, i));

  struct ClockCase {
    bool global;
    std::string out;
  };
  // The flag decides whether the warning is printed; both clocks are marked either way.
  for (const ClockCase& c : {ClockCase{true, "Warning:  circuit contains 2 clocks.\n"
                                             "          All will be marked global.\n"},
                             ClockCase{false, ""}}) {
    std::ostringstream out, err;
    Console console{out, err};
    ClockNets is_clock = mark_clock_nets(n, c.global, console);
    EXPECT_EQ(out.str(), c.out);
    for (int i = 0; i < n.num_nets(); ++i) {
      EXPECT_EQ(is_clock[i], n.nets[i].name == "clk" || n.nets[i].name == "clk2") << i;
    }
  }
}

// Once the unused input is gone, def moves from index 2 to 1 as a net and as a block, and the LUT
// from block 4 to 3.
TEST(Compression, DropsUnusedInputsAndRenumbers) {
  Netlist n =
      read_ok(".model m\n.inputs abc unused def\n.outputs z\n.names abc def z\n11 1\n.end\n", 6);
  pack_and_compress(n, 6);
  EXPECT_EQ(n.num_p_inputs, 2);
  EXPECT_EQ(n.num_p_outputs, 1);
  ASSERT_EQ(n.num_nets(), 3);
  ASSERT_EQ(n.num_blocks(), 4);
  EXPECT_EQ(n.nets[1].name, "def");
  EXPECT_EQ(n.blocks[1].name, "def");
  EXPECT_EQ(n.blocks[1].nets[0], 1);
  EXPECT_EQ(nets_of(n.blocks[3], 6), (Nets{2, 0, 1, O, O, O, O, O}));
  EXPECT_EQ(pins_of(n, 2), (Nets{3, 2}));
  EXPECT_EQ(pins_of(n, 1), (Nets{1, 3}));
  // With K = 6 the table has 64 entries; abc weighs 32 and def 16, so both are 1 from entry 48 on.
  EXPECT_EQ(n.function(3).substr(48), std::string(16, '1'));
  EXPECT_EQ(consistency_problems(n, 6), "");
  std::ostringstream out, err;
  Console console{out, err};
  EXPECT_EQ(mark_clock_nets(n, true, console), (ClockNets{0, 0, 0}));
}

TEST(Compression, NothingLeftIsAnEmptyNetlist) {
  Netlist n = read_ok(".model e\n.inputs u\n.outputs\n.end\n");
  pack_and_compress(n, 4);
  EXPECT_EQ(n.num_nets(), 0);
  EXPECT_EQ(n.num_blocks(), 0);
  EXPECT_EQ(n.num_p_inputs, 0);
  std::ostringstream out, err;
  Console console{out, err};
  EXPECT_TRUE(mark_clock_nets(n, true, console).empty());
}

// Packing done step by step as described: every merge rewrites the flip-flop's output and clock
// pin lists at once.
void literal_pack(Netlist& n, int k) {
  for (Block& b : n.blocks)
    b.internal_probability = b.internal_density = 0.0f;
  for (int f = 0; f < n.num_blocks(); ++f) {
    if (n.blocks[f].type != LATCH)
      continue;
    // A latch keeps its data net in the first input entry and its clock in the last one, k + 1.
    int d = n.blocks[f].nets[1], c = n.blocks[f].nets[k + 1];
    // Two pins are the driver and this flip-flop, so nothing else reads the LUT's output.
    if (n.nets[d].num_pins != 2)
      continue;
    int l = n.pins(d)[0];
    if (l == OPEN || n.blocks[l].type != LUT)
      continue;
    Block& lut = n.blocks[l];
    Block& ff = n.blocks[f];
    n.pins(d)[0] = OPEN;
    lut.internal_probability = n.nets[d].probability;
    lut.internal_density = n.nets[d].density;
    // The LUT gains the clock pin; its output pin was already counted.
    ++lut.pin_count;
    // A block bears the name of the net it drives, so the merged one takes the flip-flop's name
    // and the emptied one is left with the LUT's.
    std::swap(lut.name, ff.name);
    lut.nets[0] = ff.nets[0];
    lut.nets[k + 1] = c;
    ff.type = EMPTY;
    lut.type = LUT_AND_LATCH;
    // Entries are replaced where they stand, which keeps the order of each list and lets the test
    // compare lists without sorting.
    for (int net : {lut.nets[0], c}) {
      for (int& pin : n.pins(net)) {
        if (pin == f)
          pin = l;
      }
    }
  }
}

// Random sequential netlists: LUT/flip-flop pairs that may or may not stay private, several
// clocks, clocks and data sharing nets, LUTs listing a net twice, constant generators, unused
// inputs.
std::string random_packing_blif(std::mt19937& rng, int k) {
  // The draws follow one another on a shared generator, so reordering them changes the netlists
  // that a fixed seed gives.
  RandomBlifShape shape;
  shape.lut_size = k;
  shape.num_inputs = uniform(rng, 1, 6);
  shape.num_clock_inputs = uniform(rng, 1, 3);
  shape.num_luts = uniform(rng, 1, 25);
  shape.num_paired_luts = uniform(rng, 0, 10);
  shape.num_lone_latches = uniform(rng, 0, 8);
  shape.gated_clock = chance(rng, 0.3);
  shape.ripple_clock = chance(rng, 0.3);
  shape.constant_share = 0.1;
  shape.unused_input = chance(rng, 0.2);
  shape.decorate = chance(rng, 0.5);
  shape.clocks_as_data = true;
  shape.repeated_inputs = true;
  return random_blif(shape, rng).blif;
}

TEST(Packing, AgreesWithTheStepByStepFormOnRandomNetlists) {
  std::mt19937 rng(20240611);
  int merges = 0, kept_latches = 0;
  for (int round = 0; round < 300; ++round) {
    int k = 2 + round % 6;
    std::string text = random_packing_blif(rng, k);
    SCOPED_TRACE(text);
    Netlist fast = read_ok(text, k);
    // Activities are set before the copy is made, so both packers move the same numbers.
    for (Net& net : fast.nets) {
      net.probability = static_cast<float>(rng() % 1000) / 1000.0f;
      net.density = static_cast<float>(rng() % 1000) / 250.0f;
    }
    Netlist literal = fast;
    pack_luts_and_ffs(fast);
    literal_pack(literal, k);
    ASSERT_EQ(fast.num_blocks(), literal.num_blocks());
    for (int b = 0; b < fast.num_blocks(); ++b) {
      const Block& x = fast.blocks[b];
      const Block& y = literal.blocks[b];
      ASSERT_EQ(x.name, y.name);
      ASSERT_EQ(x.type, y.type);
      ASSERT_EQ(x.pin_count, y.pin_count);
      // Emptied blocks are compared as well, so the nets they still hold must match too.
      ASSERT_EQ(x.nets, y.nets);
      ASSERT_EQ(x.internal_probability, y.internal_probability);
      ASSERT_EQ(x.internal_density, y.internal_density);
      ASSERT_EQ(x.function, y.function);
      merges += x.type == LUT_AND_LATCH;
      kept_latches += x.type == LATCH;
    }
    for (int i = 0; i < fast.num_nets(); ++i) {
      ASSERT_EQ(pins_of(fast, i), pins_of(literal, i)) << "net " << i;
    }
    compress_netlist(fast);
    ASSERT_EQ(consistency_problems(fast, k), "");
    for (int b = 0; b < fast.num_blocks(); ++b) {
      ASSERT_NE(fast.blocks[b].type, EMPTY);
      // Compression must keep the pads in front of all logic blocks.
      ASSERT_EQ(is_pad(fast.blocks[b].type), b < fast.num_p_inputs + fast.num_p_outputs);
    }
  }
  // Both outcomes must be well represented for the comparison to mean anything.
  EXPECT_GT(merges, 300);
  EXPECT_GT(kept_latches, 300);
}

} // namespace
} // namespace ploxen::test
