/*
 * Ties each pad and subblock record of a parsed net file to a block of the packed design, and
 * reports what does not pair up. A RecordBinder lives for one call: it sizes its tables, checks
 * the global nets, binds pads, binds clusters, then reports the blocks left over. The binding
 * steps share subblock_of_block, where -1 means that no record has taken the block yet, so the
 * search for missing blocks has to come last. After a report the walk goes on with the next
 * record, so one run can list several violations.
 */
#include "check/form_checks.h"

#include <unordered_set>

namespace ploxen::check {

namespace {

// The result is compared character by character with the header comment, from which the reader has
// already cut the '#' and the blanks around it, so capitals and the full stop count.
const char* single_block_comment(BlockKind kind) {
  switch (kind) {
  case BlockKind::Lut:
    return "Only LUT used.";
  case BlockKind::Latch:
    return "Only LATCH used.";
  default:
    return "Both LUT and LATCH used.";
  }
}

// Keeps references into the context, which must outlive it. run() moves the result out, so an
// instance serves for one run.
class RecordBinder {
public:
  explicit RecordBinder(const CheckContext& context)
      : c_(context), design_(context.design), file_(context.file) {}

  FileBinding run() {
    // All tables get their full size first, because the later steps index them without checks.
    // Entries that stay at their start value mark records and blocks that were never bound.
    b_.pad_block.assign(file_.pads.size(), kNotFound);
    b_.subblock_block.assign(file_.subblocks.size(), kNotFound);
    b_.subblock_cluster.assign(file_.subblocks.size(), -1);
    b_.subblock_of_block.assign(design_.blocks.size(), -1);
    b_.single_block_form.assign(file_.clusters.size(), 0);
    b_.exported.assign(design_.nets.size(), 0);
    check_globals();
    bind_pads();
    bind_clusters();
    report_missing_blocks();
    // b_ is a member, so without std::move the return would copy it.
    return std::move(b_);
  }

private:
  void report(const Place& place, const std::string& what) { c_.violations.report(place, what); }

  void check_globals() {
    std::vector<char> declared(design_.nets.size(), 0);
    // The tests form one chain, so a line gets at most one report, and the chain starts with the
    // lookup because the later tests need a valid net index.
    for (const NetGlobal& global : file_.globals) {
      const std::string where = "the .global line " + std::to_string(global.line);
      int net = c_.index.net(global.name);
      if (net == kNotFound) {
        report({-1, {}, {}, global.name}, where + " names no net of the netlist");
      } else if (!c_.params.global_clocks) {
        report({-1, {}, {}, global.name}, where + " declares a global net, but clocks are not "
                                                  "global (-global_clocks off)");
      } else if (!design_.nets[net].is_clock) {
        report({-1, {}, {}, global.name}, where + " declares a net that is no clock");
      } else if (declared[net]) {
        report({-1, {}, {}, global.name}, where + " declares the net global a second time");
      }
      // Marked even if the line was reported. The test keeps kNotFound from being used as an
      // index.
      if (net != kNotFound)
        declared[net] = 1;
    }
    // When clocks are not global, no net needs a declaration, so there is nothing to miss.
    if (!c_.params.global_clocks)
      return;
    for (int n = 0; n < design_.num_nets(); ++n)
      if (design_.nets[n].is_clock && !declared[n])
        report({-1, {}, {}, design_.nets[n].name},
               "the clock net is not declared global (no .global line)");
  }

  // Several output pads may share a name, so this picks the first one without a record. With two
  // such pads in the design, the first two records take one each and a third gets kNotFound. It
  // marks nothing itself: bind_pads must fill subblock_of_block before the next call, or the same
  // pad would be returned again.
  int claim_output_pad(const NetPad& pad) {
    for (int block : c_.index.output_pads(pad.name))
      if (b_.subblock_of_block[block] == -1)
        return block;
    return kNotFound;
  }

  void bind_pads() {
    for (size_t p = 0; p < file_.pads.size(); ++p) {
      const NetPad& pad = file_.pads[p];
      const char* kind = pad.is_input ? "input" : "output";
      const std::string where =
          std::string(kind) + " pad record at line " + std::to_string(pad.line);
      int block = pad.is_input ? c_.index.input_pad(pad.name) : claim_output_pad(pad);
      if (block == kNotFound) {
        // For an output pad, kNotFound can also mean that all pads of this name are taken. A name
        // the index does know therefore means one record too many, not an unknown pad.
        bool known = pad.is_input ? false : !c_.index.output_pads(pad.name).empty();
        report({-1, {}, pad.name, {}},
               where + (known ? ": the pad appears more often than in the netlist"
                              : std::string(": the netlist has no such ") + kind + " pad"));
        continue;
      }
      // Only an input pad gets here with a block already taken, since claim_output_pad skips
      // those.
      if (b_.subblock_of_block[block] != -1) {
        report({-1, {}, pad.name, {}}, where + ": the pad appears a second time");
        continue;
      }
      // For a pad block the entry is an index into the file's pads, for a logic block one into its
      // subblocks. Code that reads the table has to know the kind of the block.
      b_.subblock_of_block[block] = static_cast<int>(p);
      b_.pad_block[p] = block;
      // The block is bound before its net is compared, so a pad with a wrong net is not reported
      // as missing too.
      const int net = design_.blocks[block].output;
      if (pad.net != design_.nets[net].name) {
        report({-1, {}, pad.name, {}}, where + ": the pin list holds net " + quoted(pad.net) +
                                           ", expected " + quoted(design_.nets[net].name));
      } else if (pad.is_input) {
        // Set only when an input pad's record names the right net; output pads leave the flag
        // alone.
        b_.exported[net] = 1;
      }
    }
  }

  // A record written without clustering says in its header which parts of the block are used.
  void check_single_block_form(int c) {
    const NetCluster& cluster = file_.clusters[c];
    if (cluster.comment.empty())
      return;
    // Set before the checks below, so a record that fails them still counts as written in this
    // form.
    b_.single_block_form[c] = 1;
    const Place place{c, cluster.name, {}, {}};
    // Has to return here: the reader accepts a cluster without subblocks, and the code below reads
    // subblock 0.
    if (cluster.num_subblocks != 1) {
      report(place, "a record with the comment '# " + std::string(cluster.comment) +
                        "' holds one block, not " + std::to_string(cluster.num_subblocks));
      return;
    }
    const NetSubblock& sub = file_.subblock(cluster, 0);
    if (sub.name != cluster.name)
      report(place, "a single-block record is named after its block " + quoted(sub.name));
    // An unknown name is passed over silently because bind_subblocks reports it for the same
    // cluster.
    int block = c_.index.logic_block(sub.name);
    if (block == kNotFound)
      return;
    const char* expected = single_block_comment(design_.blocks[block].kind);
    if (cluster.comment != expected)
      report({c, cluster.name, sub.name, {}}, "header comment '# " + std::string(cluster.comment) +
                                                  "', expected '# " + expected + "'");
  }

  void bind_subblocks(int c) {
    const NetCluster& cluster = file_.clusters[c];
    for (int k = 0; k < cluster.num_subblocks; ++k) {
      const int s = cluster.first_subblock + k;
      const NetSubblock& sub = file_.subblocks[s];
      // Filled in before the name lookup, so even a subblock that binds to no block knows its
      // cluster.
      b_.subblock_cluster[s] = c;
      const Place place{c, cluster.name, sub.name, {}};
      int block = c_.index.logic_block(sub.name);
      if (block == kNotFound) {
        report(place, "line " + std::to_string(sub.line) +
                          ": no logic block of the netlist "
                          "has this name");
        continue;
      }
      // The first record keeps the block; a later one is reported and its subblock_block entry
      // stays kNotFound. Using the entry as a subblock index relies on logic_block returning no
      // pads, whose entries index the pad list.
      int earlier = b_.subblock_of_block[block];
      if (earlier != -1) {
        const int other = b_.subblock_cluster[earlier];
        report(place, "line " + std::to_string(sub.line) +
                          ": the block appears a second time "
                          "(first in cluster " +
                          std::to_string(other) + " (" + std::string(file_.clusters[other].name) +
                          "))");
        continue;
      }
      b_.subblock_of_block[block] = s;
      b_.subblock_block[s] = block;
    }
  }

  void bind_clusters() {
    std::unordered_set<std::string_view> names;
    names.reserve(file_.clusters.size() + file_.pads.size());
    // Pad names go in first, so a cluster that shares its name with a pad is reported like one
    // that repeats another cluster's name. Pads that share a name are not reported here, as output
    // pads may do so.
    for (const NetPad& pad : file_.pads)
      names.insert(pad.name);
    for (int c = 0; c < static_cast<int>(file_.clusters.size()); ++c) {
      const NetCluster& cluster = file_.clusters[c];
      if (!names.insert(cluster.name).second)
        report({c, cluster.name, {}, {}},
               "line " + std::to_string(cluster.line) + ": another record has the same name");
      check_single_block_form(c);
      bind_subblocks(c);
    }
  }

  void report_missing_blocks() {
    for (int block = 0; block < design_.num_blocks(); ++block) {
      // A record with a misspelt name leads to two reports: one for the unknown name and one here
      // for the block it left unbound.
      if (b_.subblock_of_block[block] != -1)
        continue;
      const DesignBlock& b = design_.blocks[block];
      const char* what = b.kind == BlockKind::InputPad    ? "the input pad is missing"
                         : b.kind == BlockKind::OutputPad ? "the output pad is missing"
                                                          : "the logic block is in no cluster";
      report({-1, {}, b.name, {}}, what);
    }
  }

  const CheckContext& c_;
  const PackedDesign& design_;
  const NetFile& file_;
  FileBinding b_;
};

} // namespace

FileBinding bind_records(const CheckContext& context) {
  return RecordBinder(context).run();
}

} // namespace ploxen::check
