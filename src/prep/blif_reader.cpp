#include "prep/blif_reader.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "prep/blif_lexer.h"
#include "prep/messages.h"
#include "prep/truth_table.h"
#include "prep/vendor_cells.h"
#include "prep/yosys_cells.h"
#include "support/file_io.h"

namespace ploxen::prep {

namespace {

// A netlist of library cells is remapped from the design, not from the cells.
std::string library_cell_hint() {
  return std::string("Synthesise the design into LUTs without a vendor target (in place of "
                     "synth_ice40 and the other synth_* commands), with K as -lut_size:\n  ") +
         LUT_SYNTHESIS_RECIPE;
}

// Directives that only annotate the netlist; they are dropped with one warning per kind.
bool is_annotation(std::string_view directive) {
  // The stated size has to grow with the list, or the extra entry does not compile.
  static constexpr std::array<std::string_view, 22> kinds = {".attr",
                                                             ".param",
                                                             ".cname",
                                                             ".area",
                                                             ".delay",
                                                             ".wire_load_slope",
                                                             ".wire",
                                                             ".input_arrival",
                                                             ".output_required",
                                                             ".default_input_arrival",
                                                             ".default_output_required",
                                                             ".input_drive",
                                                             ".default_input_drive",
                                                             ".output_load",
                                                             ".default_output_load",
                                                             ".max_input_load",
                                                             ".default_max_input_load",
                                                             ".clock_event",
                                                             ".input_required",
                                                             ".output_arrival",
                                                             ".default_output_arrival",
                                                             ".default_input_required"};
  return std::find(kinds.begin(), kinds.end(), directive) != kinds.end();
}

// The kind of item read last. It decides whether a following .cname or .param line belongs to an
// instance.
enum class ItemKind { none, cover, latch, instance };

// Holds the state of one reading run. A cover stays open over many lines, from its .names to the
// next directive or the end of the text, and its table is final only after close_cover.
class BlifReader {
public:
  BlifReader(Design& d, Console& console, PrepStats& stats)
      : design_(d), console_(console), stats_(stats), lexer_(d.text) {}

  void run();

private:
  // Reports the line where the current logical line starts, which for a continued line may lie
  // before the faulty token.
  [[noreturn]] void error(const std::string& what, const std::string& hint = "") {
    prep_error(console_, design_.file_name, lexer_.line(), what, hint);
  }
  std::string quoted(std::string_view text) { return quote(text); }

  bool next_line();
  // Needs current_ to be 0 or more, which need_model ensures for the directives that add to a
  // model.
  BlifModel& model() { return design_.models[current_]; }
  void start_model(std::string_view name);
  void need_model(std::string_view directive);
  void close_cover();
  void directive(std::string_view word);
  void ports(bool inputs);
  void start_cover();
  void cover_row();
  void latch_line();
  void subckt_line();
  void conn_line();
  void skip_exdc();
  void note_annotation(std::string_view word);
  // Grows on demand, since nets get their numbers while the ports are read. The reference holds
  // only until the next call that grows the vector.
  uint8_t& port_flags(NetId net) {
    if (port_flags_.size() <= static_cast<size_t>(net))
      port_flags_.resize(static_cast<size_t>(net) + 1, 0);
    return port_flags_[net];
  }

  Design& design_;
  Console& console_;
  PrepStats& stats_;
  BlifLexer lexer_;
  int current_ = -1;       // model being read, -1 outside one
  bool after_end_ = false; // a .end closed the last model
  ItemKind last_item_ = ItemKind::none;
  std::vector<uint8_t> port_flags_; // per net of the current model: 1 input, 2 output

  // The cover being read.
  bool cover_open_ = false;
  uint32_t cover_lut_ = 0;
  int cover_written_inputs_ = 0;
  // The LUT variable behind each written input. For ".names a b a y" it holds 0, 1, 0.
  std::vector<int> cover_var_of_position_;
  char cover_phase_ = 0; // '0' or '1' once a row is read
  size_t cover_rows_ = 0;
  bool cover_first_row_all_dashes_ = false;
  // Count per kind of annotation, in order of first appearance, which is also the order of the
  // warnings.
  std::vector<std::pair<std::string, size_t>> annotations_;
};

void BlifReader::start_model(std::string_view name) {
  design_.models.emplace_back();
  current_ = static_cast<int>(design_.models.size() - 1);
  model().model_name = name;
  model().model_line = lexer_.line();
  // Only the first model gets the reservation. A text of 64000 bytes reserves 1000 nets and LUTs
  // and 4000 LUT inputs; a poor estimate costs memory or time but changes no result.
  if (current_ == 0) {
    // Sizes from the text's length, so that a large flat file is read without regrowing.
    const size_t estimate = design_.text.size() / 64;
    model().nets.reserve(estimate);
    model().luts.reserve(estimate);
    model().lut_inputs.reserve(estimate * 4);
    model().table_words.reserve(estimate);
  }
  // Flags are indexed by net number within a model, so those of the previous model must not carry
  // over.
  port_flags_.clear();
  after_end_ = false;
  last_item_ = ItemKind::none;
  ++stats_.models;
}

// Makes sure a model is open. Content before the first .model line starts a model without a name,
// while content after .end is an error, because nothing tells which model it belongs to.
void BlifReader::need_model(std::string_view directive) {
  if (current_ >= 0)
    return;
  if (after_end_)
    error(std::string(directive) + " after .end: the model it belongs to is not named.",
          "Start each model with a .model line.");
  start_model("");
}

// Adds the listed nets as ports in the order of their first mention. Input and output have
// separate bits, so a net named in both kinds of line appears in both lists.
void BlifReader::ports(bool inputs) {
  const auto& tokens = lexer_.tokens();
  for (size_t i = 1; i < tokens.size(); ++i) {
    const NetId net = model().nets.intern(tokens[i]);
    uint8_t& flags = port_flags(net);
    const uint8_t bit = inputs ? 1 : 2;
    if (flags & bit)
      continue; // listed twice: one port
    flags |= bit;
    (inputs ? model().inputs : model().outputs).push_back(net);
  }
}

// Creates the LUT of a .names line with its repeated inputs merged and prepares for the rows.
// ".names a b a y" writes 3 inputs but gives a LUT of 2, and its rows still have 3 characters. A
// line with only an output is a LUT without inputs.
void BlifReader::start_cover() {
  const auto& tokens = lexer_.tokens();
  if (tokens.size() < 2)
    error(".names without a signal.", "A .names line lists the LUT's inputs, then its output.");
  BlifModel& n = model();
  const int written = static_cast<int>(tokens.size()) - 2;
  const NetId output = n.nets.intern(tokens.back());
  std::vector<NetId> distinct;
  cover_var_of_position_.assign(static_cast<size_t>(written), 0);
  for (int position = 0; position < written; ++position) {
    const NetId net = n.nets.intern(tokens[static_cast<size_t>(position) + 1]);
    // A linear search is enough, because the list can't grow past MAX_COVER_INPUTS.
    auto found = std::find(distinct.begin(), distinct.end(), net);
    cover_var_of_position_[position] = static_cast<int>(found - distinct.begin());
    if (found == distinct.end()) {
      distinct.push_back(net);
      if (distinct.size() > MAX_COVER_INPUTS) {
        // The loop stops at the first input too many, so the full number of different inputs is
        // counted here for the message. Sorting comes first because unique removes only
        // neighbouring duplicates.
        std::vector<std::string_view> names(tokens.begin() + 1, tokens.end() - 1);
        std::sort(names.begin(), names.end());
        const size_t count = std::unique(names.begin(), names.end()) - names.begin();
        error("the LUT with output " + quoted(tokens.back()) + " has " + std::to_string(count) +
                  " inputs.",
              "Remap the logic into LUTs of at most K inputs (ABC: if -K K; yosys: abc -lut K).");
      }
    }
  }
  cover_lut_ =
      add_lut(n, distinct.data(), static_cast<uint32_t>(distinct.size()), output, lexer_.line());
  cover_written_inputs_ = written;
  // cover_first_row_all_dashes_ needs no reset: the first row sets it, and close_cover reads it
  // only after a row was seen.
  cover_phase_ = 0;
  cover_rows_ = 0;
  cover_open_ = true;
  last_item_ = ItemKind::cover;
  ++stats_.luts_read;
}

// Checks one row and adds it to the table as a cube over the distinct inputs. Rows ending in 0 are
// added just like rows ending in 1; close_cover turns the table round afterwards.
void BlifReader::cover_row() {
  const auto& tokens = lexer_.tokens();
  const size_t expected = cover_written_inputs_ == 0 ? 1 : 2;
  if (tokens.size() != expected)
    error("a truth-table row needs " +
              std::string(expected == 1 ? "only the output value"
                                        : "an input part and an "
                                          "output value") +
              " for this .names (" + std::to_string(cover_written_inputs_) + " inputs).",
          "Write each row as the input values (0, 1 or -), a blank, and the output value.");
  const std::string_view plane = expected == 1 ? std::string_view() : tokens[0];
  const std::string_view value = tokens.back();
  // The length is compared with the inputs as written, not with the merged ones.
  if (plane.size() != static_cast<size_t>(cover_written_inputs_))
    error("the truth-table row " + quoted(plane) + " has " + std::to_string(plane.size()) +
              " input values for " + std::to_string(cover_written_inputs_) + " inputs.",
          "Write one value (0, 1 or -) per input of the .names line.");
  if (value.size() != 1 || (value[0] != '0' && value[0] != '1'))
    error("the truth-table row ends in " + quoted(value) + " instead of 0 or 1.");
  if (cover_phase_ != 0 && cover_phase_ != value[0])
    error("the cover of " + quoted(model().nets.name(model().luts[cover_lut_].output)) +
              " mixes rows ending in 0 and rows ending in 1, which is not valid BLIF.",
          "Write the cover either as its ON-set (rows ending in 1) or as its OFF-set (rows ending "
          "in 0).");
  cover_phase_ = value[0];
  // An empty input part counts as all dashes, so the row "0" of a LUT without inputs is also seen
  // as a constant 0.
  if (cover_rows_++ == 0)
    cover_first_row_all_dashes_ = plane.find_first_not_of('-') == std::string_view::npos;
  BlifModel& n = model();
  const Lut& l = n.luts[cover_lut_];
  char literals[MAX_COVER_INPUTS];
  // A dash leaves the variable free. The array is large enough because start_cover refuses more
  // distinct inputs than it holds.
  std::fill(literals, literals + l.num_inputs, '-');
  for (size_t position = 0; position < plane.size(); ++position) {
    const char c = plane[position];
    if (c != '0' && c != '1' && c != '-')
      error("the truth-table row " + quoted(plane) + " holds " + quoted(std::string(1, c)) +
            "; input values are 0, 1 or -.");
    if (c == '-')
      continue;
    // With the positions mapped to 0, 1, 0, the row "1-1" asks for variable 0 to be 1 and leaves
    // variable 1 free, while "0-1" contradicts itself.
    char& literal = literals[cover_var_of_position_[position]];
    if (literal == '-')
      literal = c;
    else if (literal != c)
      return; // one input asked to be 0 and 1 at once: the row covers nothing
  }
  add_cube(n.table_of(l), static_cast<int>(l.num_inputs), literals);
}

// Completes the table of the open cover. It may be called at any time, since it does nothing when
// no cover is open.
void BlifReader::close_cover() {
  if (!cover_open_)
    return;
  cover_open_ = false;
  Lut& l = model().luts[cover_lut_];
  // The rows described where the output is 0. For two inputs and the single row "11 0", the
  // complement covers 00, 01 and 10. A cover without rows has no phase and is left as it is.
  if (cover_phase_ == '0') {
    complement_table(model().table_of(l), static_cast<int>(l.num_inputs));
    // The one row "-...- 0" is how a constant 0 is written back: no change.
    if (cover_rows_ != 1 || !cover_first_row_all_dashes_)
      ++stats_.offset_covers;
  }
  // Fewer LUT inputs than written ones means that start_cover merged repeated names.
  if (static_cast<int>(l.num_inputs) != cover_written_inputs_) {
    l.rewritten = true;
    ++stats_.merged_input_luts;
  }
}

// `ok` tells whether the word is a type at all, so a caller can also use this to probe a field
// that may be something else.
LatchType parse_latch_type(std::string_view word, bool& ok) {
  ok = true;
  if (word == "re")
    return LatchType::re;
  if (word == "fe")
    return LatchType::fe;
  if (word == "ah")
    return LatchType::ah;
  if (word == "al")
    return LatchType::al;
  if (word == "as")
    return LatchType::as;
  ok = false;
  return LatchType::none;
}

// The number of fields decides their meaning: 2 are input and output, 3 add the initial value, 4
// add type and control instead, and 5 have them all.
void BlifReader::latch_line() {
  const auto& tokens = lexer_.tokens();
  const size_t count = tokens.size() - 1;
  if (count < 2 || count > 5)
    error(".latch has " + std::to_string(count) + " fields.",
          "Write .latch input output [type control] [init].");
  BlifModel& n = model();
  Latch l;
  l.line = lexer_.line();
  // Latches and instances draw on the same counter, so their order in the file remains known
  // although they are stored in separate lists.
  l.order = n.next_order++;
  l.input = n.nets.intern(tokens[1]);
  l.output = n.nets.intern(tokens[2]);
  auto parse_init = [&](std::string_view word) {
    if (word.size() != 1 || word[0] < '0' || word[0] > '3')
      error(".latch initial value " + quoted(word) + " is not 0, 1, 2 or 3.");
    l.init = static_cast<uint8_t>(word[0] - '0');
  };
  // A type word in third place means that the control was left out. It is tested before
  // parse_init, which would only complain about a bad initial value.
  if (count == 3) {
    bool is_type = false;
    parse_latch_type(tokens[3], is_type);
    if (is_type)
      error(".latch has the type " + quoted(tokens[3]) + " but no control net.",
            "Write .latch input output type control [init], or NIL as the control.");
    parse_init(tokens[3]);
  }
  if (count >= 4) {
    bool ok = false;
    l.type = parse_latch_type(tokens[3], ok);
    if (!ok)
      error(".latch type " + quoted(tokens[3]) + " is not one of fe, re, ah, al, as.");
    // NIL stands for no control, so it must not be interned as a net of that name.
    if (tokens[4] != "NIL")
      l.control = n.nets.intern(tokens[4]);
  }
  if (count == 5)
    parse_init(tokens[5]);
  n.latches.push_back(l);
  last_item_ = ItemKind::latch;
  ++stats_.latches_read;
}

void BlifReader::subckt_line() {
  const auto& tokens = lexer_.tokens();
  if (tokens.size() < 2)
    error(".subckt without a model name.");
  BlifModel& n = model();
  Instance inst;
  inst.model = tokens[1];
  inst.line = lexer_.line();
  inst.order = n.next_order++;
  inst.first_pin = static_cast<uint32_t>(n.pins.size());
  inst.first_param = static_cast<uint32_t>(n.params.size());
  for (size_t i = 2; i < tokens.size(); ++i) {
    const size_t equals = tokens[i].find('=');
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == tokens[i].size())
      error(".subckt connection " + quoted(tokens[i]) + " is not formal=actual.");
    n.pins.push_back({tokens[i].substr(0, equals), n.nets.intern(tokens[i].substr(equals + 1))});
  }
  inst.num_pins = static_cast<uint32_t>(n.pins.size()) - inst.first_pin;
  n.instances.push_back(inst);
  last_item_ = ItemKind::instance;
}

void BlifReader::conn_line() {
  const auto& tokens = lexer_.tokens();
  if (tokens.size() != 3)
    error(".conn needs two nets, the driving one first.");
  BlifModel& n = model();
  add_buffer(n, n.nets.intern(tokens[1]), n.nets.intern(tokens[2]), lexer_.line());
  // The connection is stored as a buffer and counts as a cover, so a .cname after it does not
  // rename an earlier instance.
  last_item_ = ItemKind::cover;
  ++stats_.conns;
}

void BlifReader::skip_exdc() {
  // The external don't-care network ends with the model's .end; its logic is not the circuit's.
  ++stats_.exdc_sections;
  // Reading through next_line keeps the checks for NUL bytes and overlong lines in force inside
  // the section.
  while (next_line()) {
    if (lexer_.tokens()[0] == ".end") {
      // This .end is consumed here, so the state has to be set just as directive() sets it for a
      // plain .end.
      current_ = -1;
      after_end_ = true;
      return;
    }
  }
}

void BlifReader::note_annotation(std::string_view word) {
  ++stats_.annotations;
  // A linear search is enough, as there is at most one entry for each kind that is_annotation
  // knows.
  for (auto& [kind, count] : annotations_)
    if (kind == word) {
      ++count;
      return;
    }
  annotations_.emplace_back(std::string(word), 1);
}

void BlifReader::directive(std::string_view word) {
  const auto& tokens = lexer_.tokens();
  if (word == ".model") {
    start_model(tokens.size() > 1 ? tokens[1] : std::string_view());
    return;
  }
  if (word == ".end") {
    current_ = -1;
    after_end_ = true;
    return;
  }
  if (is_annotation(word)) {
    if (word == ".cname" && last_item_ == ItemKind::instance && tokens.size() > 1 &&
        current_ >= 0) {
      model().instances.back().name = tokens[1]; // the flattening says what became of it
      return;
    }
    if (word == ".param" && last_item_ == ItemKind::instance && tokens.size() > 2 &&
        current_ >= 0) {
      // A cell's parameter (write_blif -param): what a yosys or vendor cell computes.
      Instance& inst = model().instances.back();
      if (tokens[1] == "LUT")
        inst.lut_bits = tokens[2];
      model().params.push_back({tokens[1], tokens[2]});
      ++inst.num_params;
      return;
    }
    note_annotation(word);
    return;
  }
  if (word == ".gate" && tokens.size() > 1 && (tokens[1][0] == '$' || is_vendor_cell(tokens[1]))) {
    need_model(word);
    subckt_line(); // write_blif -gates: yosys's or a vendor's cells, read like .subckt ones
    return;
  }
  if (word == ".gate" || word == ".mlatch")
    error(std::string(word) + " names the library cell " +
              quoted(tokens.size() > 1 ? tokens[1] : std::string_view()) +
              ", which is not a LUT: the netlist is mapped to a cell library, as a vendor's "
              "synthesis writes it.",
          library_cell_hint());
  if (word == ".search")
    error(".search reads other files, which ploxen-prep does not follow.",
          "Put all models into one file.");
  need_model(word);
  if (word == ".inputs" || word == ".outputs") {
    ports(word == ".inputs");
  } else if (word == ".clock") {
    stats_.clock_lines += tokens.size() - 1;
    ports(true);
  } else if (word == ".names") {
    start_cover();
  } else if (word == ".latch") {
    latch_line();
  } else if (word == ".subckt") {
    subckt_line();
  } else if (word == ".conn") {
    conn_line();
  } else if (word == ".blackbox") {
    model().blackbox = true;
  } else if (word == ".exdc") {
    skip_exdc();
  } else {
    error("unknown directive " + quoted(word) + ".",
          "ploxen-prep reads .model, .inputs, .outputs, .clock, .names, .latch, .subckt, .conn, "
          ".end and drops annotations.");
  }
}

// The next logical line; a line that no BLIF file holds ends the run there, and reading may
// have stopped at it.
bool BlifReader::next_line() {
  if (!lexer_.next())
    return false;
  // The lexer can return such a line without any token, so both tests have to come before a caller
  // looks at tokens()[0].
  if (lexer_.nul_line() != 0)
    prep_error(console_, design_.file_name, lexer_.nul_line(), "the line holds a NUL byte.",
               "Is this a BLIF text file?");
  if (lexer_.long_line() != 0)
    prep_error(console_, design_.file_name, lexer_.long_line(),
               "the line is longer than " + std::to_string(MAX_INPUT_LINE) + " characters.",
               "Is this a BLIF text file?");
  return true;
}

void BlifReader::run() {
  while (next_line()) {
    const std::string_view first = lexer_.tokens()[0];
    // A token holds at least one character, so its first one can be read unchecked.
    if (first[0] != '.') {
      if (!cover_open_)
        error("a truth-table row " + quoted(first) + " outside a .names.",
              "Rows follow the .names line of their LUT.");
      cover_row();
      continue;
    }
    // The cover belongs to the current model, and the directive may end that model or start
    // another, so the cover is closed first.
    close_cover();
    directive(first);
  }
  // Closes a cover that ran to the end of the text. After a .end nothing is open any more, so the
  // missing current model is not touched.
  close_cover();
  for (const auto& [kind, count] : annotations_)
    prep_warning(console_, "dropped " + std::to_string(count) + " " + kind +
                               " line(s): annotations that ploxen does not read.");
  if (stats_.exdc_sections > 0)
    prep_warning(console_, "dropped " + std::to_string(stats_.exdc_sections) +
                               " .exdc section(s): external don't-cares are not used.");
  if (design_.models.empty())
    prep_error(console_, design_.file_name, 0, "no model found (the file holds no netlist).",
               "Is this a BLIF file?");
}

} // namespace

void read_blif_text(Design& d, std::string text, const std::string& file_name, Console& console,
                    PrepStats& stats) {
  d.file_name = file_name;
  // The text has to be in the design before the reader is built, because the lexer works on d.text
  // and its tokens point into it. The design's text must stay unchanged while reading.
  d.text = std::move(text);
  BlifReader(d, console, stats).run();
}

void read_blif_file(Design& d, const std::string& file_name, Console& console, PrepStats& stats) {
  std::error_code ignored;
  // Some systems let a directory be opened and fail only on reading, so it gets a message of its
  // own. The error code keeps the test from throwing; a path that can't be examined counts as no
  // directory and is left to read_text_file.
  if (std::filesystem::is_directory(file_name, ignored))
    prep_error(console, file_name, 0, "is a directory, not a netlist file.");
  std::string text;
  const ReadFailure failure = read_text_file(file_name, MAX_INPUT_LINE, text);
  if (failure == ReadFailure::open)
    prep_error(console, file_name, 0, "cannot open the file for reading.");
  if (failure == ReadFailure::read)
    prep_error(console, file_name, 0, "cannot read the file.");
  read_blif_text(d, std::move(text), file_name, console, stats);
}

} // namespace ploxen::prep
