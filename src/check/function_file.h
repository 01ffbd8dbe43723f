// The truth tables of a -function_in file, as ploxen's -function_out writes them: one line
// "subblock_function <block> <table>" per LUT.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/console.h"

namespace ploxen::check {

struct FunctionLine {
  std::string_view block;
  std::string_view table;
  int line = 0;
};

struct FunctionFile {
  std::unique_ptr<const std::string> text; // what the views point into
  std::vector<FunctionLine> lines;
};

// A line of any other shape prints "Error in <file>, line <n>: ..." and throws RunError(1).
FunctionFile read_function_text(std::string text, const std::string& file_name, Console& console);
FunctionFile read_function_file(const std::string& file_name, Console& console);

} // namespace ploxen::check
