/*
 * Turns any failure of the shared file reader into a fatal message that names the path.
 */
#include "check/text_file.h"

#include "support/file_io.h"

namespace ploxen::check {

std::string read_text_file(const std::string& path, Console& console) {
  std::string contents;
  // The qualifier is needed: unqualified, the name would find this function instead.
  if (ploxen::read_text_file(path, kLongestToolLine, contents) != ReadFailure::none)
    fail(console.out, strprintf("Error opening file %s for r access.\n", path.c_str()));
  return contents;
}

} // namespace ploxen::check
