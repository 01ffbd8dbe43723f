#include "netlist/blif_reader.h"

#include "activity/activity_reader.h"
#include "netlist/blif_checks.h"
#include "netlist/blif_parser.h"
#include "netlist/file_io.h"

namespace ploxen {

Netlist read_blif_text(std::string_view text, const std::string& activity_file, int lut_size,
                       Console& console) {
  BlifContents contents = parse_blif(text, lut_size, console);
  check_loaded_netlist(contents, lut_size, console);
  // The activity file names nets as the netlist does, so it is read while the names are at hand.
  if (!activity_file.empty()) {
    read_activity(contents.netlist, contents.names, activity_file, console);
  }
  return std::move(contents.netlist);
}

Netlist read_blif_and_activity(const std::string& blif_file, const std::string& activity_file,
                               int lut_size, Console& console) {
  std::string text = read_input_file(blif_file, console);
  return read_blif_text(text, activity_file, lut_size, console);
}

} // namespace ploxen
