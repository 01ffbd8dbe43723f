/*
 * Builds lines token by token and tracks the column to decide where to wrap. start_line has to
 * come first, since it sets the column that print_string tests, and names and numbers go through
 * print_string too.
 */
#include "output/token_writer.h"

#include <charconv>
#include <string>

namespace ploxen {

void TokenWriter::start_line(std::string_view keyword_and_blank) {
  file_.write(keyword_and_blank);
  column_ = static_cast<int>(keyword_and_blank.size()) + 1;
}

void TokenWriter::print_string(std::string_view text) {
  const auto length = static_cast<long long>(text.size());
  // Even alone on a continuation line the token and its blank would not fit.
  if (length > kMaxLineLength - 1) {
    fail(console_.out, "Error in print_string: String " + std::string(text) +
                           " is too long for desired\nmaximum line length.\n");
  }
  // At column 70 a token of 8 characters stays, with its blank in column 78; one of 9 moves on.
  if (column_ + length > kMaxLineLength) {
    file_.write("\\\n");
    column_ = 1;
  }
  file_.write(text);
  file_.put(' ');
  column_ += static_cast<int>(length) + 1;
}

void TokenWriter::print_net_name(int net) {
  print_string(net == OPEN ? std::string_view("open") : std::string_view(netlist_.nets[net].name));
}

void TokenWriter::print_net_number(int number) {
  if (number == -1) {
    print_string("open");
    return;
  }
  // Sixteen characters hold any 32-bit number with its sign.
  char digits[16];
  auto result = std::to_chars(digits, digits + sizeof digits, number);
  print_string(std::string_view(digits, result.ptr - digits));
}

} // namespace ploxen
