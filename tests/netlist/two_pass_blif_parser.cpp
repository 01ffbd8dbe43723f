// The reader as it was before it read in one pass: two passes (counting, then loading), each of
// three sub-passes over the whole text. Kept as the oracle the one-pass reader is held against:
// every netlist, message and line number must come out the same.
#include "two_pass_blif_parser.h"

#include <array>
#include <string>

#include "netlist/blif_checks.h"
#include "netlist/deferred_name_adds.h"
#include "netlist/prep_hint.h"
#include "netlist/truth_table.h"
#include "support/line_reader.h"

namespace ploxen::test {

namespace {

enum class Pass { counting, loading };

// Directives are matched exactly; any other first token starts a truth-table row.
enum class LineKind { names, latch, inputs, outputs, model, end, row };

LineKind kind_of(std::string_view first) {
  if (first == ".names")
    return LineKind::names;
  if (first == ".latch")
    return LineKind::latch;
  if (first == ".inputs")
    return LineKind::inputs;
  if (first == ".outputs")
    return LineKind::outputs;
  if (first == ".model")
    return LineKind::model;
  if (first == ".end")
    return LineKind::end;
  return LineKind::row;
}

class BlifParser {
public:
  BlifParser(std::string_view text, int lut_size, Console& console, BlifContents& contents)
      : text_(text), lut_size_(lut_size), console_(console), contents_(contents),
        netlist_(contents.netlist) {}

  void parse() {
    // LUT-mapped netlists spend some 60 bytes of text per net; room made at once spares the
    // table of a large netlist growing (and placing every name again) as it fills.
    contents_.names.reserve(text_.size() / kBytesPerNet);
    run_pass(Pass::counting);
    prepare_loading();
    run_pass(Pass::loading);
  }

private:
  static constexpr int kMaxNamesTokens = MAXLUT + 1;
  static constexpr size_t kBytesPerNet = 64;

  void run_pass(Pass pass);
  void count_appearances();
  void run_sub_pass();
  bool read_line(std::string_view first);
  void count_directive(LineKind kind);
  bool loading_sub_pass_3() const { return pass_ == Pass::loading && sub_pass_ == 3; }
  void prepare_loading();

  void read_pads(BlockType type);
  void read_names();
  void read_latch();
  void read_model();
  void read_row();
  void finish_open_cover();
  void load_lut(int block, int signal_count);
  void load_latch(int block);

  void count_name(std::string_view name) { counted_names_.add(name, 0); }
  int recorded_net(std::string_view name);
  void prefetch_connection(size_t recorded) const;
  int connect(int net_index, int block, bool is_driver);

  std::string_view text_;
  int lut_size_;
  Console& console_;
  BlifContents& contents_;
  Netlist& netlist_;
  LineReader* reader_ = nullptr;

  Pass pass_ = Pass::counting;
  int sub_pass_ = 1;
  int num_blocks_ = 0;
  int lut_total_ = 0; // .names lines met in the counting pass
  int last_lut_read_ = -1;
  int previous_last_lut_ = -1;
  // The LUT whose rows are being read and the kind of cover they form; its table is complete
  // only once its rows have ended (see finish_cover).
  int cover_lut_ = -1;
  CoverPhase cover_phase_ = CoverPhase::no_rows;
  std::vector<int> appearances_; // per net: occurrences in the counting pass, = pins capacity
  // The net of every name the counting pass met, in order: the loading pass meets the same names
  // in the same order, and takes their nets from here rather than looking each name up again.
  std::vector<int> recorded_nets_;
  struct Record {
    std::vector<int>* nets;
    void operator()(uint64_t, int net) const { nets->push_back(net); }
  };
  DeferredNameAdds<Record> counted_names_{contents_.names, Record{&recorded_nets_}};
  size_t next_recorded_ = 0;
  // Tokens of the directive being read: views into the text, which outlives the parse.
  std::array<std::string_view, kMaxNamesTokens> tokens_;
};

void BlifParser::run_pass(Pass pass) {
  pass_ = pass;
  contents_.counts = {};
  netlist_.num_p_inputs = netlist_.num_p_outputs = 0;
  netlist_.num_luts = netlist_.num_latches = 0;
  num_blocks_ = 0;
  for (sub_pass_ = 1; sub_pass_ <= 3; ++sub_pass_)
    run_sub_pass();
  finish_open_cover();
  if (pass == Pass::counting)
    count_appearances();
}

void BlifParser::count_appearances() {
  counted_names_.finish();
  appearances_.assign(static_cast<size_t>(contents_.names.size()), 0);
  for (int net : recorded_nets_)
    ++appearances_[net];
}

void BlifParser::run_sub_pass() {
  LineReader reader(text_, console_);
  reader_ = &reader;
  while (reader.next_line()) {
    std::string_view first = reader.first_token();
    if (first.empty())
      continue;
    if (read_line(first))
      break;
  }
  reader_ = nullptr;
}

// Handles one line by its first token; true when the sub-pass has found what it was reading for.
// A directive that has no work in this sub-pass is skipped with all its continuation lines.
bool BlifParser::read_line(std::string_view first) {
  LineKind kind = kind_of(first);
  if (kind == LineKind::row) {
    // Only the first token has been taken: the row is read from the line text.
    if (loading_sub_pass_3())
      read_row();
    return false;
  }
  if (kind != LineKind::names)
    last_lut_read_ = -1;
  switch (kind) {
  case LineKind::names:
    if (sub_pass_ == 3) {
      read_names();
      return false;
    }
    break;
  case LineKind::latch:
    if (sub_pass_ == 3) {
      read_latch();
      return false;
    }
    break;
  case LineKind::inputs:
    if (sub_pass_ == 1) {
      read_pads(INPAD);
      return true;
    }
    break;
  case LineKind::outputs:
    if (sub_pass_ == 2) {
      read_pads(OUTPAD);
      return true;
    }
    break;
  case LineKind::model:
    read_model();
    break;
  case LineKind::end:
  case LineKind::row:
    break;
  }
  if (loading_sub_pass_3())
    count_directive(kind);
  reader_->skip_rest_of_line();
  return false;
}

void BlifParser::count_directive(LineKind kind) {
  DirectiveCounts& counts = contents_.counts;
  if (kind == LineKind::inputs)
    ++counts.inputs;
  if (kind == LineKind::outputs)
    ++counts.outputs;
  if (kind == LineKind::end)
    ++counts.end;
}

void BlifParser::prepare_loading() {
  NameTable& names = contents_.names;
  int num_nets = names.size();
  netlist_.nets.assign(num_nets, Net{});
  netlist_.blocks.assign(num_blocks_, Block{});
  contents_.num_driver.assign(num_nets, 0);
  int64_t total_pins = 0;
  for (int i = 0; i < num_nets; ++i) {
    Net& net = netlist_.nets[i];
    net.name = names.name(i);
    net.first_pin = total_pins;
    total_pins += appearances_[i];
  }
  netlist_.pin_storage.assign(total_pins, OPEN);
  netlist_.function_text.assign(static_cast<size_t>(lut_total_) << lut_size_, '0');
}

void BlifParser::read_pads(BlockType type) {
  for (std::string_view name = reader_->next_token(); !name.empty(); name = reader_->next_token()) {
    int block = num_blocks_++;
    if (pass_ == Pass::counting) {
      count_name(name);
      continue;
    }
    Block& pad = netlist_.blocks[block];
    pad.nets[0] = connect(recorded_net(name), block, type == INPAD);
    pad.name = type == INPAD ? std::string(name) : "out:" + std::string(name);
    pad.pin_count = 1;
    pad.type = type;
    ++(type == INPAD ? netlist_.num_p_inputs : netlist_.num_p_outputs);
  }
}

void BlifParser::read_names() {
  int block = num_blocks_;
  last_lut_read_ = block;
  ++num_blocks_;
  int count = 0;
  for (std::string_view token = reader_->next_token(); !token.empty();
       token = reader_->next_token()) {
    if (count == kMaxNamesTokens) {
      fail(console_.err,
           strprintf("Error:  LUT #%d has %d inputs.  Increase MAXLUT or check the netlist, "
                     "line %d.\n",
                     block, MAXLUT, reader_->line_number()));
    }
    tokens_[count++] = token;
  }
  if (count == 0) {
    fail(console_.out,
         strprintf("Error:  .names line with no signals, line %d.\n", reader_->line_number()));
  }
  if (pass_ == Pass::counting) {
    ++lut_total_;
    for (int i = 0; i < count; ++i)
      count_name(tokens_[i]);
  } else {
    load_lut(block, count);
  }
}

void BlifParser::load_lut(int block, int signal_count) {
  Block& lut = netlist_.blocks[block];
  lut.type = LUT;
  lut.pin_count = signal_count;
  lut.function = static_cast<int64_t>(netlist_.num_luts) << lut_size_;
  std::fill_n(netlist_.function_text.begin() + lut.function, size_t{1} << lut_size_, '0');
  std::array<int, kMaxNamesTokens> nets;
  for (int i = 0; i < signal_count; ++i)
    nets[i] = recorded_net(tokens_[i]);
  for (int i = 1; i < signal_count; ++i)
    lut.nets[i] = connect(nets[i - 1], block, false);
  lut.nets[0] = connect(nets[signal_count - 1], block, true);
  for (int i = signal_count; i <= lut_size_ + 1; ++i)
    lut.nets[i] = OPEN;
  lut.name = tokens_[signal_count - 1];
  ++netlist_.num_luts;
}

void BlifParser::read_latch() {
  int block = num_blocks_++;
  int64_t count = 0;
  for (std::string_view token = reader_->next_token(); !token.empty();
       token = reader_->next_token()) {
    if (count < 5)
      tokens_[count] = token;
    ++count;
  }
  if (count != 5) {
    fail(console_.err,
         strprintf("Error:  .latch does not have 5 parameters.\ncheck the netlist, line %d.\n",
                   reader_->line_number()));
  }
  if (pass_ == Pass::counting) {
    count_name(tokens_[0]);
    count_name(tokens_[1]);
    count_name(tokens_[3]);
  } else {
    load_latch(block);
  }
}

// Tokens: data input, output, type (ignored), clock, initial value (ignored).
void BlifParser::load_latch(int block) {
  Block& latch = netlist_.blocks[block];
  latch.pin_count = 3;
  latch.type = LATCH;
  const int data = recorded_net(tokens_[0]);
  const int out = recorded_net(tokens_[1]);
  const int clock = recorded_net(tokens_[3]);
  latch.nets[0] = connect(out, block, true);
  latch.nets[1] = connect(data, block, false);
  latch.nets[netlist_.clock_pin()] = connect(clock, block, false);
  for (int i = 2; i <= lut_size_; ++i)
    latch.nets[i] = OPEN;
  latch.name = tokens_[1];
  ++netlist_.num_latches;
}

void BlifParser::read_model() {
  std::string_view name = reader_->next_token();
  if (!loading_sub_pass_3())
    return;
  netlist_.model = name;
  ++contents_.counts.model;
}

void BlifParser::read_row() {
  if (last_lut_read_ == -1)
    fail(console_.out, "error: function line in wrong place");
  Block& lut = netlist_.blocks[last_lut_read_];
  // Only possible for a row ahead of every directive in a file without pads, latches, .model or
  // .end: the LUT has not been loaded yet, and loading it starts its table afresh anyway.
  if (lut.function < 0) {
    finish_open_cover();
    previous_last_lut_ = last_lut_read_;
    return;
  }
  std::span<char> table(netlist_.function_text.data() + lut.function, size_t{1} << lut_size_);
  if (last_lut_read_ != previous_last_lut_) {
    finish_open_cover();
    std::fill(table.begin(), table.end(), '0');
    previous_last_lut_ = last_lut_read_;
    cover_lut_ = last_lut_read_;
  }
  if (!apply_truth_table_row(reader_->line(), lut_size_, lut.pin_count > 1, table, cover_phase_)) {
    fail(console_.out, strprintf("Error:  truth table row without an output value, line %d.\n",
                                 reader_->line_number()));
  }
}

void BlifParser::finish_open_cover() {
  if (cover_lut_ >= 0) {
    const Block& lut = netlist_.blocks[cover_lut_];
    finish_cover(cover_phase_, std::span<char>(netlist_.function_text.data() + lut.function,
                                               size_t{1} << lut_size_));
  }
  cover_lut_ = -1;
  cover_phase_ = CoverPhase::no_rows;
}

// Enters the block's pin in the net's pin list: a driver at the front (a later driver replaces an
// earlier one), sinks from position 1 on in the order met.
int BlifParser::recorded_net(std::string_view name) {
  if (next_recorded_ == recorded_nets_.size()) {
    fail(console_.out,
         "Error in add_net:  the second (load) pass could not" +
             strprintf("find net %s in the symbol table.\n", std::string(name).c_str()));
  }
  prefetch_connection(next_recorded_);
  return recorded_nets_[next_recorded_++];
}

// The loading pass knows which nets it will connect next, in order: what a connection reads
// (the net's record and counts, then the place in its pin list) is fetched ahead, in two steps,
// as each of these is a cache miss in a large netlist.
void BlifParser::prefetch_connection(size_t recorded) const {
  constexpr size_t kRecordsAhead = 32;
  constexpr size_t kPinsAhead = 16;
  if (recorded + kRecordsAhead < recorded_nets_.size()) {
    const int net = recorded_nets_[recorded + kRecordsAhead];
    __builtin_prefetch(&netlist_.nets[net].num_pins);
    __builtin_prefetch(&contents_.num_driver[net]);
    __builtin_prefetch(&appearances_[net]);
  }
  if (recorded + kPinsAhead < recorded_nets_.size()) {
    const Net& net = netlist_.nets[recorded_nets_[recorded + kPinsAhead]];
    __builtin_prefetch(netlist_.pin_storage.data() + net.first_pin + net.num_pins);
  }
}

int BlifParser::connect(int net_index, int block, bool is_driver) {
  Net& net = netlist_.nets[net_index];
  int& drivers = contents_.num_driver[net_index];
  ++net.num_pins;
  if (is_driver) {
    ++drivers;
    netlist_.pin_storage[net.first_pin] = block;
    return net_index;
  }
  int index = net.num_pins - drivers;
  if (index >= appearances_[net_index]) {
    fail(console_.out, strprintf("Error:  Net #%d (%s) has no driver and will cause\n", net_index,
                                 net.name.c_str()) +
                           "memory corruption.\n");
  }
  netlist_.pin_storage[net.first_pin + index] = block;
  return net_index;
}

} // namespace

BlifContents parse_blif_two_pass(std::string_view text, int lut_size, Console& console) {
  BlifContents contents;
  contents.netlist.lut_size = lut_size;
  BlifParser(text, lut_size, console, contents).parse();
  return contents;
}

ReadOutcome read_blif_two_pass(std::string_view text, int lut_size) {
  std::ostringstream out_text, err;
  ReadOutcome outcome;
  LineWatchingStream out(out_text);
  Console console{out, err};
  BlifContents contents;
  bool parsed = false;
  try {
    contents = parse_blif_two_pass(text, lut_size, console);
    parsed = true;
    check_loaded_netlist(contents, lut_size, console);
    outcome.netlist = std::move(contents.netlist);
  } catch (const RunError& error) {
    std::optional<std::string> reason = find_prep_construct(text);
    if (!reason && parsed)
      reason = find_dead_logic(contents);
    if (reason)
      point_to_prep(*reason, "input.blif", out.line_open(), console);
    outcome.status = error.status();
  }
  outcome.out = out_text.str();
  outcome.err = err.str();
  return outcome;
}

} // namespace ploxen::test
