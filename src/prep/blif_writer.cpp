/*
 * Turns a netlist into BLIF text in one string and counts what it wrote. The header and port lines
 * come first, then a merge of the LUT and latch lists that skips cells flagged as removed.
 * Statements with tokens go through a LineWriter, which appends straight to the shared string, so
 * the order of calls is the order of the text.
 */
#include "prep/blif_writer.h"

#include "prep/truth_table.h"

namespace ploxen::prep {

namespace {

// Appends tokens to a line, continuing it before it would pass the line limit.
class LineWriter {
public:
  explicit LineWriter(std::string& out) : out_(out) {}
  void start(std::string_view directive) {
    out_ += directive;
    column_ = directive.size();
  }
  // The 1 is the leading space and the 2 is room kept for a later " \". At column 290 a name of 5
  // characters gives 298 and stays on the line; one of 6 gives 299 and moves to the next.
  void token(std::string_view text) {
    if (column_ + 1 + text.size() + 2 > MAX_LINE_LENGTH) {
      out_ += " \\\n";
      column_ = 0;
    }
    out_ += ' ';
    out_ += text;
    column_ += 1 + text.size();
  }
  void end() { out_ += '\n'; }

private:
  std::string& out_;
  size_t column_ = 0;
};

void write_lut(std::string& out, const BlifModel& n, const Lut& l) {
  LineWriter line(out);
  line.start(".names");
  for (uint32_t i = 0; i < l.num_inputs; ++i)
    line.token(n.nets.name(n.inputs_of(l)[i]));
  line.token(n.nets.name(l.output));
  line.end();
  const int inputs = static_cast<int>(l.num_inputs);
  // With no inputs the table has a single entry, bit 0. A clear bit writes no row, which BLIF
  // reads as constant 0.
  if (inputs == 0) {
    if (n.table_of(l)[0] & 1)
      out += "1\n";
    return;
  }
  // Rows hold only the input part, so the output value is appended here: a two-input AND becomes
  // "11 1".
  const std::vector<std::string> rows = irredundant_cover(n.table_of(l), inputs);
  for (const std::string& row : rows) {
    out += row;
    out += " 1\n";
  }
  // Constant 0 over inputs: some readers (ABC) refuse a .names with inputs and no row, so one
  // OFF-set row covers every input value; ploxen reads the same function.
  if (rows.empty()) {
    out.append(l.num_inputs, '-');
    out += " 0\n";
  }
}

void write_latch(std::string& out, const BlifModel& n, const Latch& l) {
  LineWriter line(out);
  line.start(".latch");
  line.token(n.nets.name(l.input));
  line.token(n.nets.name(l.output));
  line.token("re");
  line.token(n.nets.name(l.control));
  const char init[2] = {static_cast<char>('0' + l.init), '\0'};
  line.token(init);
  line.end();
}

} // namespace

std::string blif_text(const BlifModel& n, std::string_view model_name, PrepStats& stats) {
  std::string out;
  out.reserve(64 + n.luts.size() * 48 + n.latches.size() * 32);
  LineWriter line(out);
  line.start(".model");
  line.token(model_name);
  line.end();
  line.start(".inputs");
  for (NetId net : n.inputs)
    line.token(n.nets.name(net));
  line.end();
  line.start(".outputs");
  for (NetId net : n.outputs)
    line.token(n.nets.name(net));
  line.end();
  stats.inputs_written = n.inputs.size();
  stats.outputs_written = n.outputs.size();
  // LUTs and latches interleaved as they were read.
  size_t next_lut = 0, next_latch = 0;
  // Merges by order, which must ascend within each list: LUTs 0 and 3 with latch 1 come out as 0,
  // 1, 3.
  for (;;) {
    while (next_lut < n.luts.size() && n.luts[next_lut].removed)
      ++next_lut;
    while (next_latch < n.latches.size() && n.latches[next_latch].removed)
      ++next_latch;
    const bool have_lut = next_lut < n.luts.size(), have_latch = next_latch < n.latches.size();
    if (!have_lut && !have_latch)
      break;
    if (have_lut && (!have_latch || n.luts[next_lut].order < n.latches[next_latch].order)) {
      write_lut(out, n, n.luts[next_lut++]);
      ++stats.luts_written;
    } else {
      write_latch(out, n, n.latches[next_latch++]);
      ++stats.latches_written;
    }
  }
  out += ".end\n";
  return out;
}

} // namespace ploxen::prep
