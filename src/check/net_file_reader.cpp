/*
 * Parses the text of a net file into the records of a NetFile. read_records takes one logical line
 * at a time and hands it by keyword to the reader of that record, which fetches the record's
 * further lines itself through next_line. All of them share the position in the text, the line
 * counter and the growing token list. Tokens of header lines and pad pin lists are removed once
 * used, while those of clusters stay, because the records refer to them by index. The first error
 * ends the reading.
 */
#include "check/net_file.h"

#include "check/text_file.h"
#include "check/violations.h"
#include "support/file_io.h"

namespace ploxen::check {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back()))
    text.remove_suffix(1);
  return text;
}

// One line with its continuations joined: its tokens are tokens[first_token, end_token).
struct LogicalLine {
  // The first physical line, which records and most errors refer to.
  int line = 0;
  // Indices rather than pointers, so they stay valid when the token list grows. They go stale once
  // the list is cut back below them.
  size_t first_token = 0;
  size_t end_token = 0;
  std::string_view comment;

  size_t size() const { return end_token - first_token; }
  bool empty() const { return first_token == end_token; }
};

class NetReader {
public:
  // Takes a view of *file.text, so the text must be in place before the reader is built.
  NetReader(NetFile& file, const std::string& file_name, Console& console)
      : file_(file), text_(*file.text), file_name_(file_name), console_(console) {}

  void read_records() {
    LogicalLine line;
    while (next_line(line)) {
      // Extra empty lines between records are allowed, and so are lines that hold only a comment.
      if (line.empty())
        continue;
      const std::string_view keyword = token(line, 0);
      if (keyword == ".global")
        read_global(line);
      else if (keyword == ".input" || keyword == ".output")
        read_pad(line, keyword == ".input");
      else if (keyword == ".clb")
        read_cluster(line);
      else
        error(line.line, quoted(keyword) + " starts no record; expected .global, .input, "
                                           ".output or .clb");
    }
  }

private:
  // Does not return, and the callers count on it: the code after a failed check assumes that the
  // condition holds.
  [[noreturn]] void error(int line, const std::string& what) {
    fail(console_.out,
         strprintf("Error in %s, line %d: %s.\n", file_name_.c_str(), line, what.c_str()));
  }

  // Does no range check; callers test the size of the line first.
  std::string_view token(const LogicalLine& line, size_t i) const {
    return file_.tokens[line.first_token + i];
  }

  // Appends the tokens of one physical line; returns whether it ends in a continuation.
  bool split_physical_line(std::string_view content) {
    // The caller has cut off the comment and the outer blanks, so a backslash still continues the
    // line when blanks, a '\r' or a comment follow it. One inside a comment does not.
    bool continued = !content.empty() && content.back() == '\\';
    if (continued)
      content.remove_suffix(1);
    size_t i = 0;
    while (i < content.size()) {
      while (i < content.size() && is_blank(content[i]))
        ++i;
      size_t start = i;
      while (i < content.size() && !is_blank(content[i]))
        ++i;
      if (i > start)
        file_.tokens.push_back(content.substr(start, i - start));
    }
    return continued;
  }

  // Lines no ".net" file holds, at which reading the file may have stopped.
  void check_line(std::string_view content) {
    // Looks at the raw line, so comments are checked as well.
    if (content.find('\0') != std::string_view::npos)
      error(line_number_, "the line holds a NUL byte (is this a text file?)");
    if (content.size() > kLongestToolLine)
      error(line_number_, strprintf("the line is longer than %zu characters", kLongestToolLine));
  }

  // The next logical line; false at the end of the file.
  bool next_line(LogicalLine& line) {
    // The end of the file is a normal result only here, before a logical line has begun. Inside a
    // continued line it is an error.
    if (pos_ >= text_.size())
      return false;
    line.line = line_number_ + 1;
    line.first_token = file_.tokens.size();
    // Callers reuse the same LogicalLine, so the comment of the previous line has to be cleared.
    line.comment = {};
    bool continued = true;
    while (continued) {
      if (pos_ >= text_.size())
        error(line_number_, "the file ends in a continued line (truncated?)");
      size_t end = text_.find('\n', pos_);
      ++line_number_;
      std::string_view content = text_.substr(pos_, end - pos_);
      check_line(content);
      if (end == std::string_view::npos)
        error(line_number_, "the file ends inside a line (truncated?)");
      // Must follow the npos check, since npos + 1 would wrap to 0 and read the text from the
      // start again.
      pos_ = end + 1;
      size_t hash = content.find('#');
      if (hash != std::string_view::npos) {
        // The first comment that is not empty wins; later ones on continuation lines are dropped.
        if (line.comment.empty())
          line.comment = trimmed(content.substr(hash + 1));
        content = content.substr(0, hash);
      }
      continued = split_physical_line(trimmed(content));
    }
    line.end_token = file_.tokens.size();
    return true;
  }

  // A header line holds its keyword and one name; its tokens are not kept.
  std::string_view header_name(const LogicalLine& line, const char* what) {
    // The keyword is one of the tokens, so two are expected, and the message counts one less than
    // the size.
    if (line.size() != 2)
      error(line.line, std::string("a ") + what + " line holds one name, not " +
                           std::to_string(line.size() - 1));
    std::string_view name = token(line, 1);
    // The name is a view into the text, not into the token list, so it survives the cut. The cut
    // must come before the next line is read, or it would remove that line's tokens too.
    file_.tokens.resize(line.first_token);
    return name;
  }

  // Consumes the line after the record. A line that holds only a comment has no tokens and so
  // counts as empty.
  void expect_end_of_record(const char* record, std::string_view name) {
    LogicalLine line;
    const std::string what =
        std::string("the record of ") + record + " " + std::string(name) + " is not ended by ";
    if (!next_line(line))
      return; // the last record, complete without its empty line
    if (!line.empty())
      error(line.line, what + "an empty line");
  }

  LogicalLine pin_line(const char* record, std::string_view name) {
    LogicalLine line;
    // Nothing was read into the line in this case, so the error uses the counter.
    if (!next_line(line))
      error(line_number_, std::string("the file ends before the pin list of ") + record + " " +
                              std::string(name) + " (truncated?)");
    if (line.empty() || token(line, 0) != "pinlist:")
      error(line.line,
            std::string("expected the pinlist: line of ") + record + " " + std::string(name));
    // Callers may rely on at least one entry after the keyword.
    if (line.size() < 2)
      error(line.line,
            std::string("the pin list of ") + record + " " + std::string(name) + " is empty");
    return line;
  }

  void read_global(const LogicalLine& line) {
    std::string_view name = header_name(line, ".global");
    file_.globals.push_back({name, line.line});
    expect_end_of_record("global net", name);
  }

  void read_pad(const LogicalLine& header, bool is_input) {
    const char* record = is_input ? "input" : "output";
    std::string_view name = header_name(header, is_input ? ".input" : ".output");
    LogicalLine pins = pin_line(record, name);
    if (pins.size() != 2)
      error(pins.line, std::string("the pin list of ") + record + " " + std::string(name) +
                           " holds one net, not " + std::to_string(pins.size() - 1));
    // The net is taken out of the token list before the next statement removes it.
    file_.pads.push_back({is_input, name, token(pins, 1), header.line});
    file_.tokens.resize(pins.first_token);
    expect_end_of_record(record, name);
  }

  void read_cluster(const LogicalLine& header) {
    NetCluster cluster;
    cluster.name = header_name(header, ".clb");
    cluster.comment = header.comment;
    cluster.line = header.line;
    LogicalLine pins = pin_line("cluster", cluster.name);
    // Skips the keyword. If the line's tokens start at index 40 and there are 8, first_pin is 41
    // and num_pins is 7.
    cluster.first_pin = static_cast<int>(pins.first_token + 1);
    cluster.num_pins = static_cast<int>(pins.size() - 1);
    cluster.pin_line = pins.line;
    // The subblocks of a cluster lie together from here on, so the count below is the growth of
    // the list.
    cluster.first_subblock = static_cast<int>(file_.subblocks.size());
    LogicalLine line;
    while (true) {
      // The last record may end with the file rather than an empty line, once it holds a block.
      const bool more = next_line(line);
      // An unchanged list size means that no subblock has been read. This applies only at the end
      // of the file: an empty line right after the pin list ends the cluster with num_subblocks 0.
      if (!more && file_.subblocks.size() == static_cast<size_t>(cluster.first_subblock))
        error(line_number_, "the file ends inside the record of cluster " +
                                std::string(cluster.name) + " (truncated?)");
      if (!more || line.empty())
        break;
      if (token(line, 0) != "subblock:")
        error(line.line, "expected a subblock: line or the empty line that ends cluster " +
                             std::string(cluster.name));
      if (line.size() < 2)
        error(line.line, "a subblock: line without a name");
      // Skips the keyword and the name, so a line of 8 tokens has 6 fields. The number of fields
      // is not checked here and may be 0.
      file_.subblocks.push_back({token(line, 1), static_cast<int>(line.first_token + 2),
                                 static_cast<int>(line.size() - 2), line.line});
    }
    cluster.num_subblocks = static_cast<int>(file_.subblocks.size()) - cluster.first_subblock;
    file_.clusters.push_back(cluster);
  }

  NetFile& file_;
  std::string_view text_;
  const std::string& file_name_;
  Console& console_;
  // Start of the next unread physical line.
  size_t pos_ = 0;
  int line_number_ = 0;
};

} // namespace

NetFile read_net_text(std::string text, const std::string& file_name, Console& console) {
  NetFile file;
  file.text = std::make_unique<const std::string>(std::move(text));
  // Only an estimate to save reallocations; the list grows beyond it if needed.
  file.tokens.reserve(file.text->size() / 6);
  NetReader(file, file_name, console).read_records();
  return file;
}

NetFile read_net_file(const std::string& file_name, Console& console) {
  return read_net_text(read_text_file(file_name, console), file_name, console);
}

} // namespace ploxen::check
