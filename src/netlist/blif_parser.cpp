// The reader tokenises the text once. A first scan reads only the first .inputs and .outputs
// lines (at the top of nearly every netlist, so it stops after a few lines): their pads take the
// lowest block and net numbers wherever they stand. The pass that follows reads every other
// record in file order, loading each block and its truth table as it goes, and names are added
// to the table a few dozen names behind the parse, so that their lookups overlap. Pin lists are
// filled after the pass, block by block, once every net's number of pins is known.
//
// Errors come out as a reading that counted every record before loading any would give them: a
// line that does not fit, or a .names or .latch line of the wrong length, ends the run where it
// is met; a misplaced or unreadable truth-table row is a loading error, held until the pass is
// over (any of the former found later still comes first) and reported where the pin lists reach
// it, since a net without a driver that is connected before the row shows first.
#include "netlist/blif_parser.h"

#include <array>
#include <string>

#include "netlist/deferred_name_adds.h"
#include "netlist/truth_table.h"
#include "support/huge_pages.h"
#include "support/line_reader.h"

namespace ploxen {

namespace {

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

// A loading error held until the pin lists reach it: it falls after the connections of the
// first `blocks_before` blocks.
struct HeldError {
  int blocks_before = -1; // -1: none
  std::string message;
};

// Where a name's net number goes: a pin of a block.
uint64_t pin_tag(int block, int pin) {
  return (static_cast<uint64_t>(block) << 4) | static_cast<uint64_t>(pin);
}

class BlifParser {
public:
  BlifParser(std::string_view text, int lut_size, Console& console, BlifContents& contents)
      : text_(text), lut_size_(lut_size), console_(console), contents_(contents),
        netlist_(contents.netlist), blocks_(contents.netlist.blocks) {}

  void parse() {
    // LUT-mapped netlists spend some 60 bytes of text per net; room made at once spares the
    // name table of a large netlist growing (and placing every name again) as it fills. The
    // blocks and truth tables grow by one per record: doubling would copy (and fault in) their
    // bytes twice over, so they get room for more blocks than any netlist has (35 to 110 bytes
    // of text per block in the shared netlists). Room only reserved costs no memory until used.
    contents_.names.reserve(text_.size() / kBytesPerNet, text_.size() / kNameBytesPerTextByte);
    const size_t most_blocks = text_.size() / kFewestBytesPerBlock;
    blocks_.reserve(most_blocks);
    netlist_.function_text.reserve(most_blocks << lut_size_);
    advise_huge_pages(blocks_.data(), blocks_.capacity() * sizeof(Block));
    advise_huge_pages(netlist_.function_text.data(), netlist_.function_text.capacity());
    read_pads();
    read_records();
    connect_pins();
  }

private:
  static constexpr int kMaxNamesTokens = MAXLUT + 1;
  static constexpr size_t kBytesPerNet = 64;
  static constexpr size_t kFewestBytesPerBlock = 32;
  static constexpr size_t kNameBytesPerTextByte = 4; // a name is met some four times
  static constexpr int kConnectAhead = 8; // blocks whose nets are fetched ahead of connecting
  static constexpr int kPinsAhead = 4;    // ... and whose places in the pin lists are
  // last_lut_read_ before the pass has met any directive (see read_row).
  static constexpr int kBeforeEveryDirective = -2;

  struct Deliver {
    std::vector<Block>* blocks;
    void operator()(uint64_t tag, int net) const { (*blocks)[tag >> 4].nets[tag & 15] = net; }
  };

  void read_pads();
  void collect_pad_names(std::vector<std::string_view>& names);
  void add_pad(std::string_view name, BlockType type);
  void read_records();
  void read_names();
  void read_latch();
  void read_model();
  void read_row();
  void hold_error(std::string message);
  void finish_open_cover();
  int new_block(BlockType type, int pin_count);
  void add_name(std::string_view name, int block, int pin) {
    names_.add(name, pin_tag(block, pin));
  }

  void connect_pins();
  void count_pins();
  void lay_out_pin_lists();
  void prefetch_connections(int block) const;
  void prefetch_pin_places(int block) const;
  void connect_block(int block);
  void connect(int net_index, int block, bool is_driver);

  std::string_view text_;
  int lut_size_;
  Console& console_;
  BlifContents& contents_;
  Netlist& netlist_;
  std::vector<Block>& blocks_;
  LineReader* reader_ = nullptr;
  DeferredNameAdds<Deliver> names_{contents_.names, Deliver{&blocks_}};

  // The LUT whose rows follow, -1 after any other directive.
  int last_lut_read_ = kBeforeEveryDirective;
  int previous_last_lut_ = -1;
  bool other_directive_seen_ = false; // a directive other than .names anywhere in the text
  bool row_before_directives_ = false;
  // The LUT whose rows are being read and the kind of cover they form; its table is complete
  // only once its rows have ended (see finish_cover).
  int cover_lut_ = -1;
  CoverPhase cover_phase_ = CoverPhase::no_rows;
  HeldError held_;
  std::vector<int> appearances_; // per net: its pins, drivers and sinks
  // Tokens of the directive being read: views into the text, which outlives the parse.
  std::array<std::string_view, kMaxNamesTokens> tokens_;
};

// Only the first .inputs and the first .outputs line make pads; the pass counts every one.
void BlifParser::read_pads() {
  LineReader reader(text_, console_);
  std::vector<std::string_view> inputs, outputs;
  bool inputs_read = false, outputs_read = false;
  while (!(inputs_read && outputs_read) && reader.next_line()) {
    std::string_view first = reader.first_token();
    if (first.empty())
      continue;
    LineKind kind = kind_of(first);
    if (kind == LineKind::row)
      continue;
    reader_ = &reader;
    if (kind == LineKind::inputs && !inputs_read) {
      collect_pad_names(inputs);
      inputs_read = true;
    } else if (kind == LineKind::outputs && !outputs_read) {
      collect_pad_names(outputs);
      outputs_read = true;
    } else {
      reader.skip_rest_of_line();
    }
  }
  reader_ = nullptr;
  for (std::string_view name : inputs)
    add_pad(name, INPAD);
  for (std::string_view name : outputs)
    add_pad(name, OUTPAD);
}

void BlifParser::collect_pad_names(std::vector<std::string_view>& names) {
  for (std::string_view name = reader_->next_token(); !name.empty(); name = reader_->next_token())
    names.push_back(name);
}

void BlifParser::add_pad(std::string_view name, BlockType type) {
  const int block = new_block(type, 1);
  add_name(name, block, 0);
  Block& pad = blocks_[block];
  pad.name = type == INPAD ? CompactName(name) : CompactName("out:" + std::string(name));
  ++(type == INPAD ? netlist_.num_p_inputs : netlist_.num_p_outputs);
}

int BlifParser::new_block(BlockType type, int pin_count) {
  Block& block = blocks_.emplace_back();
  block.type = type;
  block.pin_count = pin_count;
  return static_cast<int>(blocks_.size()) - 1;
}

void BlifParser::read_records() {
  LineReader reader(text_, console_);
  reader_ = &reader;
  DirectiveCounts& counts = contents_.counts;
  while (reader.next_line()) {
    std::string_view first = reader.first_token();
    if (first.empty())
      continue;
    LineKind kind = kind_of(first);
    if (kind == LineKind::row) {
      // Only the first token has been taken: the row is read from the line text.
      read_row();
      continue;
    }
    if (kind != LineKind::names) {
      last_lut_read_ = -1;
      other_directive_seen_ = true;
    }
    if (kind == LineKind::names) {
      read_names();
      continue;
    }
    if (kind == LineKind::latch) {
      read_latch();
      continue;
    }
    if (kind == LineKind::model)
      read_model();
    counts.inputs += kind == LineKind::inputs;
    counts.outputs += kind == LineKind::outputs;
    counts.end += kind == LineKind::end;
    reader.skip_rest_of_line();
  }
  reader_ = nullptr;
  names_.finish();
  finish_open_cover();
  // Rows ahead of every directive were taken as rows of the last LUT of the text, and found
  // misplaced when there is none or the text shows any directive other than .names. In a text
  // of .names lines and rows alone they change no table the run keeps: without a .model line it
  // ends in the checks.
  if (row_before_directives_ && (other_directive_seen_ || netlist_.num_luts == 0)) {
    held_ = {netlist_.num_p_inputs + netlist_.num_p_outputs, "error: function line in wrong place"};
  }
}

void BlifParser::read_names() {
  const int block = static_cast<int>(blocks_.size());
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
  last_lut_read_ = block;
  new_block(LUT, count);
  Block& lut = blocks_[block];
  lut.function = static_cast<int64_t>(netlist_.num_luts) << lut_size_;
  netlist_.function_text.append(size_t{1} << lut_size_, '0');
  // Inputs take pins 1.. in order, the output (the last signal) pin 0.
  for (int i = 0; i + 1 < count; ++i)
    add_name(tokens_[i], block, i + 1);
  add_name(tokens_[count - 1], block, Netlist::output_pin);
  lut.name = tokens_[count - 1];
  ++netlist_.num_luts;
}

// Tokens: data input, output, type (ignored), clock, initial value (ignored).
void BlifParser::read_latch() {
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
  const int block = new_block(LATCH, 3);
  add_name(tokens_[0], block, 1);
  add_name(tokens_[1], block, Netlist::output_pin);
  add_name(tokens_[3], block, netlist_.clock_pin());
  blocks_[block].name = tokens_[1];
  ++netlist_.num_latches;
}

void BlifParser::read_model() {
  netlist_.model = reader_->next_token();
  ++contents_.counts.model;
}

void BlifParser::read_row() {
  if (held_.blocks_before >= 0)
    return; // an earlier row has failed: nothing a later one does can show
  if (last_lut_read_ == kBeforeEveryDirective) {
    row_before_directives_ = true;
    return;
  }
  if (last_lut_read_ == -1) {
    hold_error("error: function line in wrong place");
    return;
  }
  Block& lut = blocks_[last_lut_read_];
  std::span<char> table(netlist_.function_text.data() + lut.function, size_t{1} << lut_size_);
  if (last_lut_read_ != previous_last_lut_) {
    finish_open_cover();
    std::fill(table.begin(), table.end(), '0');
    previous_last_lut_ = last_lut_read_;
    cover_lut_ = last_lut_read_;
  }
  if (!apply_truth_table_row(reader_->line(), lut_size_, lut.pin_count > 1, table, cover_phase_)) {
    hold_error(strprintf("Error:  truth table row without an output value, line %d.\n",
                         reader_->line_number()));
  }
}

void BlifParser::hold_error(std::string message) {
  held_ = {static_cast<int>(blocks_.size()), std::move(message)};
}

void BlifParser::finish_open_cover() {
  if (cover_lut_ >= 0) {
    const Block& lut = blocks_[cover_lut_];
    finish_cover(cover_phase_, std::span<char>(netlist_.function_text.data() + lut.function,
                                               size_t{1} << lut_size_));
  }
  cover_lut_ = -1;
  cover_phase_ = CoverPhase::no_rows;
}

void BlifParser::connect_pins() {
  count_pins();
  lay_out_pin_lists();
  const int num_blocks = static_cast<int>(blocks_.size());
  for (int block = 0; block < num_blocks; ++block) {
    if (block == held_.blocks_before)
      fail(console_.out, held_.message);
    if (block + kConnectAhead < num_blocks)
      prefetch_connections(block + kConnectAhead);
    if (block + kPinsAhead < num_blocks)
      prefetch_pin_places(block + kPinsAhead);
    connect_block(block);
  }
  if (held_.blocks_before >= 0)
    fail(console_.out, held_.message);
}

// A block's connections in the order it was loaded: a pad's one pin; a LUT's inputs, then its
// output; a latch's output, data input and clock.
template <class Connect> void for_each_connection(const Block& block, int clock_pin, Connect f) {
  switch (block.type) {
  case INPAD:
    f(block.nets[0], true);
    break;
  case OUTPAD:
    f(block.nets[0], false);
    break;
  case LUT:
    for (int i = 1; i < block.pin_count; ++i)
      f(block.nets[i], false);
    f(block.nets[0], true);
    break;
  default:
    f(block.nets[0], true);
    f(block.nets[1], false);
    f(block.nets[clock_pin], false);
    break;
  }
}

void BlifParser::count_pins() {
  reserve_on_huge_pages(appearances_, static_cast<size_t>(contents_.names.size()));
  appearances_.assign(static_cast<size_t>(contents_.names.size()), 0);
  const int clock_pin = netlist_.clock_pin();
  for (const Block& block : blocks_)
    for_each_connection(block, clock_pin, [&](int net, bool) { ++appearances_[net]; });
}

void BlifParser::lay_out_pin_lists() {
  const NameTable& names = contents_.names;
  const int num_nets = names.size();
  reserve_on_huge_pages(netlist_.nets, num_nets);
  netlist_.nets.assign(num_nets, Net{});
  reserve_on_huge_pages(contents_.num_driver, num_nets);
  contents_.num_driver.assign(num_nets, 0);
  int64_t total_pins = 0;
  for (int i = 0; i < num_nets; ++i) {
    Net& net = netlist_.nets[i];
    net.name = names.name(i);
    net.first_pin = total_pins;
    total_pins += appearances_[i];
  }
  reserve_on_huge_pages(netlist_.pin_storage, static_cast<size_t>(total_pins));
  netlist_.pin_storage.assign(total_pins, OPEN);
}

// What connecting a block reads is a cache miss per net in a large netlist (the net's record,
// its counts, then the place in its pin list): the records are fetched some blocks ahead.
void BlifParser::prefetch_connections(int block) const {
  for_each_connection(blocks_[block], netlist_.clock_pin(), [&](int net, bool) {
    __builtin_prefetch(&netlist_.nets[net]);
    __builtin_prefetch(&contents_.num_driver[net]);
    __builtin_prefetch(&appearances_[net]);
  });
}

// The second step, once the net's record has come: the place its next pin goes.
void BlifParser::prefetch_pin_places(int block) const {
  for_each_connection(blocks_[block], netlist_.clock_pin(), [&](int net, bool) {
    const Net& record = netlist_.nets[net];
    __builtin_prefetch(netlist_.pin_storage.data() + record.first_pin + record.num_pins);
  });
}

void BlifParser::connect_block(int block) {
  for_each_connection(blocks_[block], netlist_.clock_pin(),
                      [&](int net, bool is_driver) { connect(net, block, is_driver); });
}

// Enters the block's pin in the net's pin list: a driver at the front (a later driver replaces an
// earlier one), sinks from position 1 on in the order met.
void BlifParser::connect(int net_index, int block, bool is_driver) {
  Net& net = netlist_.nets[net_index];
  int& drivers = contents_.num_driver[net_index];
  ++net.num_pins;
  if (is_driver) {
    ++drivers;
    netlist_.pin_storage[net.first_pin] = block;
    return;
  }
  int index = net.num_pins - drivers;
  if (index >= appearances_[net_index]) {
    fail(console_.out, strprintf("Error:  Net #%d (%s) has no driver and will cause\n", net_index,
                                 net.name.c_str()) +
                           "memory corruption.\n");
  }
  netlist_.pin_storage[net.first_pin + index] = block;
}

} // namespace

BlifContents parse_blif(std::string_view text, int lut_size, Console& console) {
  BlifContents contents;
  contents.netlist.lut_size = lut_size;
  BlifParser(text, lut_size, console, contents).parse();
  return contents;
}

} // namespace ploxen
