/*
 * Writes one line per block that contains a LUT, in block order, with its name and function; pads
 * and lone latches are passed over.
 */
#include "output/function_writer.h"

#include "support/file_io.h"

namespace ploxen {

void output_functions(const Netlist& netlist, const std::string& function_file, Console& console) {
  if (function_file.empty())
    return;
  OutputFile file(function_file, console);
  for (int b = 0; b < netlist.num_blocks(); ++b) {
    const Block& block = netlist.blocks[b];
    if (block.type != LUT && block.type != LUT_AND_LATCH)
      continue;
    file.write("subblock_function ");
    file.write(block.name);
    file.put(' ');
    file.write(netlist.function(b));
    file.put('\n');
  }
  file.close();
}

} // namespace ploxen
