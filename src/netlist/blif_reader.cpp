#include "netlist/blif_reader.h"

#include "netlist/file_io.h"

namespace ploxen {

// Placeholder until the reader lands.
Netlist read_blif_text(std::string_view, const std::string&, int, Console&) { return {}; }

Netlist read_blif_and_activity(const std::string& blif_file, const std::string& activity_file,
                               int lut_size, Console& console) {
  std::string text = read_input_file(blif_file, console);
  return read_blif_text(text, activity_file, lut_size, console);
}

}  // namespace ploxen
