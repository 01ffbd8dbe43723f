#include "netlist/blif_reader.h"

#include "netlist/blif_checks.h"
#include "netlist/blif_parser.h"
#include "netlist/prep_hint.h"
#include "support/file_io.h"

namespace ploxen {

namespace {

// The reader's messages and exit status stay as they are; a netlist that ploxen-prep would have
// made readable gets one more line, on standard error, saying so.
BlifNetlist read_and_check(std::string_view text, int lut_size, Console& console,
                           std::string_view file_name) {
  BlifContents contents;
  bool parsed = false;
  LineWatchingStream out(console.out);
  Console watched{out, console.err, console.show_progress};
  try {
    contents = parse_blif(text, lut_size, watched);
    parsed = true;
    check_loaded_netlist(contents, lut_size, watched);
  } catch (const RunError&) {
    std::optional<std::string> reason = find_prep_construct(text);
    if (!reason && parsed)
      reason = find_dead_logic(contents);
    if (reason)
      point_to_prep(*reason, file_name, out.line_open(), console);
    throw;
  }
  return {std::move(contents.netlist), std::move(contents.names)};
}

} // namespace

BlifNetlist read_blif_text(std::string_view text, int lut_size, Console& console) {
  return read_and_check(text, lut_size, console, "input.blif");
}

BlifNetlist read_blif(const std::string& blif_file, int lut_size, Console& console) {
  std::string text = read_input_file(blif_file, console);
  return read_and_check(text, lut_size, console, blif_file);
}

} // namespace ploxen
