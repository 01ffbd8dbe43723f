/*
 * Generates the text of a BLIF netlist and of a matching activity file from a shape and a random
 * engine. Generator::run() makes the pads, clocks and flip-flop outputs first, then the LUTs, then
 * the flip-flops' data and clocks, then the output pads, and writes text only when the circuit is
 * complete. The stages share pool_, the nets open to general use, and sinks_, the reader counts
 * that show which nets still need an output pad, so their order is fixed. Every choice comes from
 * the one engine: adding, dropping or moving a draw changes the netlist a seed gives.
 */
#include "support/random_blif.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

namespace ploxen::test {

namespace {

constexpr size_t kMaxLine = 298; // characters before the newline

int pick(std::mt19937& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}
bool chance(std::mt19937& rng, double p) {
  return std::bernoulli_distribution(p)(rng);
}

// Names of every length the clustered netlist can still carry (a token there holds at most 77
// characters), drawn from characters the tokenizer treats as ordinary.
class NameMaker {
public:
  explicit NameMaker(std::mt19937& rng) : rng_(rng) {}

  std::string make() {
    static const std::string alphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_[]$.:<>/|~-+=(){}";
    // Redraws until a name is usable. The insert stands last in the test below, so only a name
    // that passed the other checks is recorded, and it fails on a name already given out.
    for (;;) {
      int length = chance(rng_, 0.03) ? pick(rng_, 60, 77) : pick(rng_, 1, 12);
      std::string name;
      for (int i = 0; i < length; ++i)
        name += alphabet[pick(rng_, 0, static_cast<int>(alphabet.size()) - 1)];
      // A leading dot would read like a directive to a human; "open" is reserved.
      if (name[0] == '.' || name == "open" || !used_.insert(name).second)
        continue;
      return name;
    }
  }

private:
  std::mt19937& rng_;
  std::set<std::string> used_;
};

struct GenLut {
  std::vector<int> inputs;
  int output = -1;
  std::vector<std::string> rows;
};

struct GenLatch {
  int data = -1;
  int output = -1;
  int clock = -1;
};

// Where a LUT's output net goes: to pool_ when Public, to paired_outputs_ for a single flip-flop
// when Paired, and to clock_nets_ alone when GatedClock.
enum class LutRole { Public, Paired, GatedClock };

class Generator {
public:
  Generator(const RandomBlifShape& shape, std::mt19937& rng)
      : shape_(shape), rng_(rng), names_(rng) {}

  RandomBlif run() {
    make_pads_and_latch_outputs();
    make_luts();
    make_latches();
    make_outputs();
    // A braced list is evaluated left to right, so the netlist's draws come before the activity's.
    // In ordinary call arguments the order would be unspecified and a seed could give different
    // files.
    return {write_blif(), write_activity()};
  }

private:
  // A net is its index into both net_names_ and sinks_, so the two must grow together.
  int new_net() {
    net_names_.push_back(names_.make());
    sinks_.push_back(0);
    return static_cast<int>(net_names_.size()) - 1;
  }

  // The ripple flip-flop is not counted: it is one more, at the end of latches_.
  int num_clocked_latches() const { return shape_.num_paired_luts + shape_.num_lone_latches; }

  void make_pads_and_latch_outputs() {
    const bool any_latch = num_clocked_latches() > 0;
    int clock_inputs = any_latch ? std::max(1, shape_.num_clock_inputs) : 0;
    gated_ = any_latch && shape_.gated_clock;
    ripple_ = any_latch && shape_.ripple_clock;
    // Every clock net needs a flip-flop of its own to clock.
    clock_inputs = std::min(clock_inputs, num_clocked_latches() - int(gated_) - int(ripple_));
    // One clocked flip-flop with both a gated and a ripple clock asked for leaves 1 - 1 - 1 = -1
    // clock pads above. Giving up both derived clocks and keeping one pad means there are again no
    // more clock nets than clocked flip-flops.
    if (clock_inputs < 1) {
      gated_ = ripple_ = false;
      clock_inputs = any_latch ? 1 : 0;
    }
    for (int i = 0; i < clock_inputs; ++i) {
      clock_inputs_.push_back(new_net());
      clock_nets_.push_back(clock_inputs_.back());
      if (shape_.clocks_as_data)
        pool_.push_back(clock_inputs_.back());
    }
    for (int i = 0; i < shape_.num_inputs; ++i) {
      data_inputs_.push_back(new_net());
      pool_.push_back(data_inputs_.back());
    }
    if (shape_.unused_input)
      unused_input_ = new_net();
    // The outputs exist before any LUT is made, so LUTs can read them; this is how feedback
    // through flip-flops arises. Data and clock stay -1 until make_latches().
    for (int i = 0; i < num_clocked_latches(); ++i) {
      latches_.push_back({});
      latches_.back().output = new_net();
      pool_.push_back(latches_.back().output);
    }
    // This output joins clock_nets_ but not pool_, so no LUT or data input can pick it.
    // make_latches() finds the element again as latches_.back().
    if (ripple_) {
      latches_.push_back({});
      latches_.back().output = new_net();
      clock_nets_.push_back(latches_.back().output);
    }
  }

  // Needs a pool that is not empty: distinct_inputs() sees to it by capping its count,
  // make_latches() by the flip-flop outputs already there. Up to three hubs build up along the
  // way, as one ordinary pick in five is promoted; a net may be promoted twice.
  int pick_from_pool() {
    if (!hubs_.empty() && chance(rng_, shape_.hub_share))
      return hubs_[pick(rng_, 0, static_cast<int>(hubs_.size()) - 1)];
    int net = pool_[pick(rng_, 0, static_cast<int>(pool_.size()) - 1)];
    if (hubs_.size() < 3 && chance(rng_, 0.2))
      hubs_.push_back(net);
    return net;
  }

  std::vector<int> distinct_inputs(int count) {
    // Without this cap the search for distinct nets below could not end: 4 inputs asked of a pool
    // of 2 become 2.
    count = std::min(count, static_cast<int>(pool_.size()));
    std::vector<int> chosen;
    // The resets are drawn once, on the first call that finds nets in the pool, and then serve
    // every later LUT. Two of them may be the same net, which the search in the loop below keeps
    // from entering a LUT twice.
    if (resets_.empty() && !pool_.empty()) {
      for (int r = 0; r < shape_.num_resets; ++r)
        resets_.push_back(pool_[pick(rng_, 0, static_cast<int>(pool_.size()) - 1)]);
    }
    for (int reset : resets_) {
      if (static_cast<int>(chosen.size()) < count && chance(rng_, shape_.reset_share) &&
          std::find(chosen.begin(), chosen.end(), reset) == chosen.end())
        chosen.push_back(reset);
    }
    while (static_cast<int>(chosen.size()) < count) {
      int net = pick_from_pool();
      if (std::find(chosen.begin(), chosen.end(), net) == chosen.end())
        chosen.push_back(net);
    }
    std::shuffle(chosen.begin(), chosen.end(), rng_);
    return chosen;
  }

  std::vector<std::string> random_rows(int num_inputs) {
    std::vector<std::string> rows;
    // With no inputs a row is just its output value: "1" makes constant one, and no row at all
    // makes constant zero.
    if (num_inputs == 0) {
      if (chance(rng_, 0.5))
        rows.push_back("1");
      return rows;
    }
    int count = chance(rng_, 0.05) ? 0 : pick(rng_, 1, 4);
    for (int r = 0; r < count; ++r) {
      std::string row;
      for (int i = 0; i < num_inputs; ++i)
        row += "01-"[pick(rng_, 0, 2)];
      row += shape_.decorate && chance(rng_, 0.1) ? "   1" : " 1";
      rows.push_back(row);
    }
    return rows;
  }

  void make_lut(LutRole role) {
    const int k = shape_.lut_size;
    // Besides the constants, about half of the LUTs ask for all k inputs and the rest for 1 to k,
    // so full LUTs are common.
    int count = chance(rng_, shape_.constant_share) ? 0 : chance(rng_, 0.5) ? k : pick(rng_, 1, k);
    GenLut lut;
    lut.inputs = distinct_inputs(count);
    if (shape_.repeated_inputs && lut.inputs.size() > 1 && chance(rng_, 0.2))
      lut.inputs[0] = lut.inputs.back();
    for (int net : lut.inputs)
      ++sinks_[net];
    lut.rows = random_rows(static_cast<int>(lut.inputs.size()));
    // The output net is made only after the inputs are chosen, so a LUT can read earlier LUTs but
    // neither itself nor later ones. That keeps the LUTs acyclic.
    lut.output = new_net();
    if (role == LutRole::Public)
      pool_.push_back(lut.output);
    else if (role == LutRole::Paired)
      paired_outputs_.push_back(lut.output);
    else
      clock_nets_.push_back(lut.output);
    luts_.push_back(std::move(lut));
  }

  void make_luts() {
    std::vector<LutRole> roles(shape_.num_luts, LutRole::Public);
    roles.insert(roles.end(), shape_.num_paired_luts, LutRole::Paired);
    if (gated_)
      roles.push_back(LutRole::GatedClock);
    std::shuffle(roles.begin(), roles.end(), rng_);
    for (LutRole role : roles)
      make_lut(role);
  }

  void make_latches() {
    // The first flip-flops take every clock net once, so that none is left without a sink.
    std::vector<int> clocks = clock_nets_;
    std::shuffle(clocks.begin(), clocks.end(), rng_);
    size_t next_paired = 0;
    for (int i = 0; i < num_clocked_latches(); ++i) {
      GenLatch& latch = latches_[i];
      // The first num_paired_luts flip-flops use up paired_outputs_ one by one, which gives each
      // paired LUT its only sink. The others may read any net in the pool, as all LUTs exist by
      // now.
      latch.data = i < shape_.num_paired_luts ? paired_outputs_[next_paired++] : pick_from_pool();
      // make_pads_and_latch_outputs() kept the clock nets to at most the number of clocked
      // flip-flops, so this branch gets through the whole list.
      if (static_cast<size_t>(i) < clocks.size())
        latch.clock = clocks[i];
      else if (shape_.clocks_as_data && chance(rng_, 0.25))
        latch.clock = pick_from_pool();
      else
        latch.clock = clock_nets_[pick(rng_, 0, static_cast<int>(clock_nets_.size()) - 1)];
    }
    if (ripple_) {
      GenLatch& latch = latches_.back();
      latch.data = pick_from_pool();
      // Drawn from the clock pads only, so the ripple flip-flop cannot clock itself. There is at
      // least one pad whenever ripple_ is set.
      latch.clock = clock_inputs_[pick(rng_, 0, static_cast<int>(clock_inputs_.size()) - 1)];
    }
    for (const GenLatch& latch : latches_) {
      ++sinks_[latch.data];
      ++sinks_[latch.clock];
    }
  }

  void make_outputs() {
    // A pool net nobody reads must get an output pad, or it would have no sink. Paired outputs and
    // clock nets already have a flip-flop each, and unused_input_ is in neither list, so it stays
    // without a sink as intended.
    for (int net : pool_)
      if (sinks_[net] == 0 || chance(rng_, shape_.extra_output_share))
        outputs_.push_back(net);
    // A clock may also leave the chip; only LUT inputs are closed to it.
    for (int net : clock_nets_)
      if (chance(rng_, shape_.extra_output_share))
        outputs_.push_back(net);
    std::shuffle(outputs_.begin(), outputs_.end(), rng_);
  }

  // Directive lines, continued with a backslash where they would grow too long (and, when
  // decorating, at random places and with token-less continuation lines in between).
  void directive(std::string& out, const std::string& keyword,
                 const std::vector<std::string>& tokens) {
    std::string line = keyword;
    for (const std::string& token : tokens) {
      std::string gap = shape_.decorate && chance(rng_, 0.1) ? "\t" : " ";
      // The 2 reserves room for the " \" that a break would append. A line of 290 characters still
      // takes a space and a 5-character token, 298 in all; a 6-character token starts a new line.
      bool too_long = line.size() + gap.size() + token.size() + 2 > kMaxLine;
      if (too_long || (shape_.decorate && chance(rng_, 0.03))) {
        out += line + " \\\n";
        if (shape_.decorate && chance(rng_, 0.1))
          out += "\\\n";
        line.clear();
      }
      line += gap + token;
    }
    if (shape_.decorate && chance(rng_, 0.05) && line.size() + 12 <= kMaxLine)
      line += " # trailing";
    out += line + "\n";
  }

  void decoration(std::string& out) {
    if (!shape_.decorate)
      return;
    if (chance(rng_, 0.03))
      out += "\n";
    if (chance(rng_, 0.03))
      out += "# a comment line with .names and .latch in it\n";
  }

  std::vector<std::string> names_of(const std::vector<int>& nets) const {
    std::vector<std::string> names;
    for (int net : nets)
      names.push_back(net_names_[net]);
    return names;
  }

  void write_lut(std::string& out, const GenLut& lut) {
    std::vector<int> nets = lut.inputs;
    nets.push_back(lut.output);
    directive(out, ".names", names_of(nets));
    for (const std::string& row : lut.rows) {
      // Comment and empty lines between a LUT and its rows keep the rows with that LUT.
      decoration(out);
      out += row;
      if (shape_.decorate && chance(rng_, 0.05))
        out += " # row";
      out += "\n";
    }
  }

  void write_latch(std::string& out, const GenLatch& latch) {
    // The type and the initial value are drawn independently of everything else in the netlist, so
    // a reader meets all five types and the values 0 to 3.
    static const char* types[] = {"re", "fe", "ah", "al", "as"};
    directive(out, ".latch",
              {net_names_[latch.data], net_names_[latch.output], types[pick(rng_, 0, 4)],
               net_names_[latch.clock], std::to_string(pick(rng_, 0, 3))});
  }

  std::string write_blif() {
    std::vector<int> inputs = data_inputs_;
    inputs.insert(inputs.end(), clock_inputs_.begin(), clock_inputs_.end());
    if (unused_input_ >= 0)
      inputs.push_back(unused_input_);
    std::shuffle(inputs.begin(), inputs.end(), rng_);

    // Logic elements in a random file order; pad lines may come after some of them.
    std::vector<int> order; // >= 0 LUT index, < 0 latch ~index
    for (int i = 0; i < static_cast<int>(luts_.size()); ++i)
      order.push_back(i);
    // The complement keeps index 0 apart: LUT 0 is 0 and flip-flop 0 is -1, where a plain minus
    // sign would make them equal. Applying ~ again gives the index back.
    for (int i = 0; i < static_cast<int>(latches_.size()); ++i)
      order.push_back(~i);
    std::shuffle(order.begin(), order.end(), rng_);
    size_t pads_at = shape_.decorate && chance(rng_, 0.2) ? pick(rng_, 0, int(order.size())) : 0;

    std::string out = "# generated netlist\n.model random_circuit\n";
    // Runs one step past the last element so that pad lines can also end the file: with 5
    // elements, pads_at may be 5.
    for (size_t i = 0; i <= order.size(); ++i) {
      if (i == pads_at) {
        directive(out, ".inputs", names_of(inputs));
        directive(out, ".outputs", names_of(outputs_));
      }
      if (i == order.size())
        break;
      decoration(out);
      if (order[i] >= 0)
        write_lut(out, luts_[order[i]]);
      else
        write_latch(out, latches_[~order[i]]);
    }
    out += ".end\n";
    return out;
  }

  std::string write_activity() {
    // Covers every net made, clocks and the unused input included, in an order unrelated to the
    // netlist's.
    std::vector<int> nets(net_names_.size());
    for (size_t i = 0; i < nets.size(); ++i)
      nets[i] = static_cast<int>(i);
    std::shuffle(nets.begin(), nets.end(), rng_);
    std::string out;
    for (int net : nets) {
      char value[32];
      std::snprintf(value, sizeof value, "%.5f",
                    std::uniform_real_distribution<double>(0.0, 1.0)(rng_));
      if (shape_.decorate && chance(rng_, 0.05))
        out += " \t";
      out += net_names_[net] + " " + value;
      if (shape_.decorate && chance(rng_, 0.05))
        out += " 0.5 # extra field and a comment";
      out += "\n";
    }
    return out;
  }

  const RandomBlifShape& shape_;
  std::mt19937& rng_;
  NameMaker names_;
  std::vector<std::string> net_names_;
  std::vector<int> sinks_;
  // pool_ leaves out paired outputs, derived clocks and the unused input; clock pads enter it only
  // with clocks_as_data.
  std::vector<int> clock_inputs_, data_inputs_, clock_nets_, pool_, hubs_, resets_, paired_outputs_;
  std::vector<int> outputs_;
  int unused_input_ = -1;
  bool gated_ = false, ripple_ = false;
  std::vector<GenLut> luts_;
  std::vector<GenLatch> latches_;
};

} // namespace

RandomBlifShape random_blif_shape(int lut_size, std::mt19937& rng) {
  RandomBlifShape shape;
  shape.lut_size = lut_size;
  const bool big = chance(rng, 0.2);
  shape.num_inputs = chance(rng, 0.05) ? 0 : pick(rng, 1, 12);
  shape.num_clock_inputs = pick(rng, 0, 3);
  shape.num_luts = big ? pick(rng, 100, 400) : pick(rng, 0, 40);
  // The 2 allows pairs even when there are no public LUTs: 0 LUTs give up to 2 pairs, 40 give up
  // to 22.
  shape.num_paired_luts = chance(rng, 0.2) ? 0 : pick(rng, 0, shape.num_luts / 2 + 2);
  shape.num_lone_latches = pick(rng, 0, 4);
  // An empty circuit is ruled out by adding one LUT. The settings clocks_as_data and
  // repeated_inputs are not touched here, so they keep the defaults that the clusterer needs.
  if (shape.num_luts + shape.num_paired_luts + shape.num_lone_latches == 0)
    shape.num_luts = 1;
  shape.gated_clock = chance(rng, 0.2);
  shape.ripple_clock = chance(rng, 0.2);
  shape.constant_share = chance(rng, 0.5) ? 0.02 : 0.15;
  shape.hub_share = std::uniform_real_distribution<double>(0.0, 0.5)(rng);
  if (big && chance(rng, 0.6)) {
    shape.num_resets = pick(rng, 1, 3);
    shape.reset_share = std::uniform_real_distribution<double>(0.3, 0.95)(rng);
  }
  shape.extra_output_share = std::uniform_real_distribution<double>(0.0, 0.2)(rng);
  shape.unused_input = chance(rng, 0.1);
  shape.decorate = chance(rng, 0.7);
  return shape;
}

RandomBlif random_blif(const RandomBlifShape& shape, std::mt19937& rng) {
  return Generator(shape, rng).run();
}

} // namespace ploxen::test
