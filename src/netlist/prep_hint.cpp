#include "netlist/prep_hint.h"

#include <algorithm>
#include <array>
#include <vector>

#include "support/line_reader.h"

namespace ploxen {

namespace {

// The longest line the reader takes, without its newline.
constexpr size_t kLongestLine = LineReader::kBufferSize - 2;

// Directives the reader does not know that ploxen-prep reads: hierarchy, buffers, yosys's
// cells, clock lines and don't-care sections, and the annotations it drops.
bool prep_directive(std::string_view word) {
  static constexpr std::array<std::string_view, 12> words = {
      ".subckt", ".conn",  ".gate", ".clock", ".exdc", ".attr",
      ".param",  ".cname", ".area", ".delay", ".wire", ".wire_load_slope"};
  // The closing underscore keeps the reader's own words out: .input_x matches, .inputs does not.
  static constexpr std::array<std::string_view, 4> prefixes = {".default_", ".input_", ".output_",
                                                               ".max_input_load"};
  return std::find(words.begin(), words.end(), word) != words.end() ||
         std::any_of(prefixes.begin(), prefixes.end(),
                     [&](std::string_view prefix) { return word.starts_with(prefix); });
}

bool reader_directive(std::string_view word) {
  return word == ".names" || word == ".latch" || word == ".inputs" || word == ".outputs" ||
         word == ".model" || word == ".end";
}

// The tokens are views into the given text, which must outlive them.
std::vector<std::string_view> split_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t at = 0;
  while ((at = text.find_first_not_of(" \t\r", at)) != std::string_view::npos) {
    // A last token with no blank after it gives npos, which min turns into the end of the text.
    const size_t end = std::min(text.find_first_of(" \t\r", at), text.size());
    tokens.push_back(text.substr(at, end - at));
    at = end;
  }
  return tokens;
}

std::string on_line(int line, const std::string& what) {
  return "line " + std::to_string(line) + " " + what;
}

// What a directive line (its tokens, continuations joined) holds that ploxen-prep rewrites.
std::optional<std::string> directive_construct(const std::vector<std::string_view>& tokens) {
  const std::string_view word = tokens[0];
  if (prep_directive(word))
    return "has " + std::string(word);
  if (word == ".names" || word == ".latch" || word == ".inputs" || word == ".outputs") {
    for (std::string_view token : tokens) {
      if (token == "$false" || token == "$true" || token == "$undef")
        return "has yosys's constant " + std::string(token);
      if (token == "open")
        return "has the reserved name open";
    }
  }
  if (word == ".latch") {
    // The directive itself is not counted: ".latch a b 2" has 3 fields and is reported. Fewer than
    // 2 or more than 5 are passed over here.
    const size_t fields = tokens.size() - 1;
    if (fields >= 2 && fields <= 4)
      return "has a .latch with " + std::to_string(fields) + " fields, not 5";
    // With all five fields the clock is the fourth, as in ".latch d q re NIL 2".
    if (fields == 5 && tokens[4] == "NIL")
      return "has a .latch clocked by NIL";
  }
  return std::nullopt;
}

// Walks the text line by line as the reader does (comments cut, backslash continuations joined)
// and stops at the first construct.
class ConstructScan {
public:
  // One object serves one run: the position and the counters are never set back.
  explicit ConstructScan(std::string_view text) : text_(text) {}

  std::optional<std::string> run() {
    while (position_ < text_.size()) {
      const size_t line_start = line_;
      std::string logical;
      bool row_checked = false;
      bool continued = true;
      while (continued && position_ < text_.size()) {
        std::string_view physical = next_physical_line();
        if (found_)
          return found_;
        const size_t hash = physical.find('#');
        // A comment also rules out a continuation: in "a # b \" the backslash lies behind the '#'
        // and joins nothing.
        continued =
            hash == std::string_view::npos && physical.size() >= 1 && physical.back() == '\\';
        // Without a '#', hash is npos, the largest size, so min keeps the line up to its end or up
        // to the joining backslash.
        physical = physical.substr(0, std::min(hash, physical.size() - (continued ? 1 : 0)));
        // Only the first physical line of a joined group is tested as a row. This comes before
        // logical_line, so in_cover_ still tells what the previous directive was.
        if (!row_checked) {
          row_checked = true;
          if (std::optional<std::string> row = row_construct(physical))
            return on_line(static_cast<int>(line_), *row);
        }
        // The blank keeps tokens apart across a join: "a\" followed by "b" gives "a b", not "ab".
        logical.append(physical).push_back(' ');
      }
      // Also reached when the text ends right after a continuation, so the part read so far is
      // still examined.
      if (std::optional<std::string> found = logical_line(logical, line_start + 1))
        return found;
    }
    // Can only be known once the whole text is read, and so carries no line number. A text without
    // a .model line is not reported for this.
    if (end_lines_ == 0 && models_ > 0)
      return "there is no .end line";
    return std::nullopt;
  }

private:
  // The next line without its newline; notes a line the reader cannot hold at all.
  std::string_view next_physical_line() {
    // Counting on entry makes line_ the number, from 1, of the line being returned.
    ++line_;
    const size_t newline = text_.find('\n', position_);
    const size_t end = newline == std::string_view::npos ? text_.size() : newline;
    std::string_view line = text_.substr(position_, end - position_);
    position_ = newline == std::string_view::npos ? text_.size() : newline + 1;
    // The tests exclude each other, so a line that is both too long and without a newline is
    // reported as too long.
    if (line.size() > kLongestLine) {
      found_ = on_line(static_cast<int>(line_),
                       "is longer than " + std::to_string(kLongestLine) + " characters");
    } else if (newline == std::string_view::npos && !line.empty()) {
      found_ = on_line(static_cast<int>(line_), "has no newline at its end");
    } else if (!line.empty() && line.back() == '\r') {
      found_ = on_line(static_cast<int>(line_), "ends in CR LF");
    }
    return line;
  }

  // A truth-table row that ABC reads otherwise: the reader takes a tab as part of the input part
  // and a row that starts with a blank as all don't-cares.
  std::optional<std::string> row_construct(std::string_view line) const {
    if (!in_cover_)
      return std::nullopt;
    const std::vector<std::string_view> tokens = split_tokens(line);
    // An indented directive is no row, so its leading blank or tab is not held against it.
    if (tokens.empty() || tokens[0][0] == '.')
      return std::nullopt;
    if (line.find('\t') != std::string_view::npos)
      return "has a truth-table row with a tab";
    if (line[0] == ' ')
      return "has a truth-table row that starts with a blank";
    return std::nullopt;
  }

  std::optional<std::string> logical_line(const std::string& logical, size_t line) {
    const std::vector<std::string_view> tokens = split_tokens(logical);
    if (tokens.empty() || tokens[0][0] != '.')
      return std::nullopt; // a row, or nothing
    const std::string_view word = tokens[0];
    // Rows return above and leave this as it is; any directive other than .names ends the cover.
    in_cover_ = word == ".names";
    if (std::optional<std::string> found = directive_construct(tokens))
      return on_line(static_cast<int>(line), *found);
    if (reader_directive(word) && word != ".names" && word != ".latch") {
      // The last choice stands for .end, the one word left. Repeats of .end are counted but not
      // reported, as the count only has to tell whether there was one.
      int& seen = word == ".inputs"    ? inputs_
                  : word == ".outputs" ? outputs_
                  : word == ".model"   ? models_
                                       : end_lines_;
      if (++seen == 2 && word != ".end")
        return on_line(static_cast<int>(line), "is a second " + std::string(word) + " line");
    }
    return std::nullopt;
  }

  std::string_view text_;
  size_t position_ = 0;
  size_t line_ = 0;
  // Set by next_physical_line, which returns the line all the same; run has to look here after
  // each call.
  std::optional<std::string> found_;
  bool in_cover_ = false;
  int inputs_ = 0, outputs_ = 0, models_ = 0, end_lines_ = 0;
};

} // namespace

std::optional<std::string> find_prep_construct(std::string_view text) {
  if (text.find('\0') != std::string_view::npos)
    return std::nullopt;
  return ConstructScan(text).run();
}

std::optional<std::string> find_dead_logic(const BlifContents& contents) {
  const Netlist& netlist = contents.netlist;
  for (int i = 0; i < netlist.num_nets(); ++i) {
    // num_pins counts drivers and sinks together, so a net with 1 pin and 1 driver has no sinks. A
    // net without a driver is not dead logic and is skipped.
    const int drivers = contents.num_driver[i];
    if (drivers == 0 || netlist.nets[i].num_pins - drivers > 0)
      continue;
    const int driver = netlist.driver(i);
    // OPEN is ruled out before it can index the blocks. A net driven by an input pad is passed
    // over, since no logic stands behind it.
    if (driver != OPEN &&
        (netlist.blocks[driver].type == LUT || netlist.blocks[driver].type == LATCH))
      return "net " + std::string(netlist.nets[i].name) + " drives nothing";
  }
  return std::nullopt;
}

LineWatchingStream::LineWatchingStream(std::ostream& target)
    : std::ostream(nullptr), buffer_(target) {
  rdbuf(&buffer_);
}

// Writes go through the target stream itself, so that a failed write marks it as it would have.
LineWatchingStream::Buffer::int_type LineWatchingStream::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof()))
    return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  target.put(ch);
  line_open = ch != '\n';
  return target ? c : traits_type::eof();
}

std::streamsize LineWatchingStream::Buffer::xsputn(const char* text, std::streamsize count) {
  target.write(text, count);
  if (count > 0)
    line_open = text[count - 1] != '\n';
  return target ? count : 0;
}

int LineWatchingStream::Buffer::sync() {
  target.flush();
  return target ? 0 : -1;
}

void point_to_prep(const std::string& reason, std::string_view netlist_file, bool line_open,
                   Console& console) {
  console.err << (line_open ? "\n" : "") << "Hint:  this netlist needs ploxen-prep first ("
              << reason << "): ploxen-prep " << netlist_file << " prepared.blif\n";
}

} // namespace ploxen
