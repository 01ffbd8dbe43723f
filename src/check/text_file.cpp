#include "check/text_file.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace ploxen::check {

std::string read_text_file(const std::string& path, Console& console) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  auto failed = [&]() {
    if (file != nullptr)
      std::fclose(file);
    fail(console.out, strprintf("Error opening file %s for r access.\n", path.c_str()));
  };
  if (file == nullptr)
    failed();
  // One allocation of a regular file's size spares the copies of a growing buffer; a pipe or a
  // file that changes size is still read to its end.
  std::string contents;
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status))
    failed();
  if (std::filesystem::is_regular_file(status)) {
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > 0) {
      contents.resize(static_cast<size_t>(size));
      contents.resize(std::fread(contents.data(), 1, contents.size(), file));
    }
  }
  std::vector<char> chunk(1 << 16);
  size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
    contents.append(chunk.data(), got);
  if (std::ferror(file))
    failed();
  std::fclose(file);
  return contents;
}

} // namespace ploxen::check
