#include "netlist/blif_reader.h"

#include "netlist/blif_checks.h"
#include "netlist/blif_parser.h"
#include "support/file_io.h"

namespace ploxen {

BlifNetlist read_blif_text(std::string_view text, int lut_size, Console& console) {
  BlifContents contents = parse_blif(text, lut_size, console);
  check_loaded_netlist(contents, lut_size, console);
  return {std::move(contents.netlist), std::move(contents.names)};
}

BlifNetlist read_blif(const std::string& blif_file, int lut_size, Console& console) {
  std::string text = read_input_file(blif_file, console);
  return read_blif_text(text, lut_size, console);
}

} // namespace ploxen
