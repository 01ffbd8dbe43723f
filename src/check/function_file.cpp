/*
 * Turns the text of a function file into one entry per line, each with views of the block name and
 * the table. The first line of another shape ends the reading through fail. Whether the block
 * exists and the table has the right length is not checked here.
 */
#include "check/function_file.h"

#include "check/text_file.h"
#include "support/file_io.h"

namespace ploxen::check {

namespace {

// Counting '\r' as blank lets files with CRLF line ends read the same.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Runs of blanks give no empty tokens, and the tokens are views into the given line.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank(line[i]))
      ++i;
    size_t start = i;
    while (i < line.size() && !is_blank(line[i]))
      ++i;
    if (i > start)
      tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

} // namespace

FunctionFile read_function_text(std::string text, const std::string& file_name, Console& console) {
  FunctionFile file;
  // The text moves to the heap before any view is taken. A short string keeps its characters
  // inside the string object, so views into a plain member would dangle once the structure is
  // moved.
  file.text = std::make_unique<const std::string>(std::move(text));
  const std::string_view all = *file.text;
  size_t pos = 0;
  for (int line = 1; pos < all.size(); ++line) {
    // Without a newline, end is npos and substr takes the rest of the text. That case is reported
    // only after the NUL and length checks, which name a more exact cause.
    size_t end = all.find('\n', pos);
    // Lines no function file holds, at which reading the file may have stopped.
    const std::string_view content = all.substr(pos, end - pos);
    if (content.find('\0') != std::string_view::npos)
      fail(console.out, strprintf("Error in %s, line %d: the line holds a NUL byte (is this a text "
                                  "file?).\n",
                                  file_name.c_str(), line));
    if (content.size() > kLongestToolLine)
      fail(console.out, strprintf("Error in %s, line %d: the line is longer than %zu characters.\n",
                                  file_name.c_str(), line, kLongestToolLine));
    if (end == std::string_view::npos)
      fail(console.out, strprintf("Error in %s, line %d: the file ends inside a line "
                                  "(truncated?).\n",
                                  file_name.c_str(), line));
    const std::vector<std::string_view> tokens = split(all.substr(pos, end - pos));
    // Relies on the npos check above: npos + 1 wraps to 0 and would start the file again.
    pos = end + 1;
    // Blank lines are skipped but still counted, so later line numbers stay right.
    if (tokens.empty())
      continue;
    if (tokens.size() != 3 || tokens[0] != "subblock_function")
      fail(console.out, strprintf("Error in %s, line %d: expected \"subblock_function <block> "
                                  "<truth table>\".\n",
                                  file_name.c_str(), line));
    file.lines.push_back({tokens[1], tokens[2], line});
  }
  return file;
}

FunctionFile read_function_file(const std::string& file_name, Console& console) {
  return read_function_text(read_text_file(file_name, console), file_name, console);
}

} // namespace ploxen::check
