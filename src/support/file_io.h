// Opening, reading and writing the files named on the command line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "support/console.h"

namespace ploxen {

// Reads a whole file into memory, once and in order (pipes work). A file that cannot be opened or
// read whole (a directory, an I/O error) ends the run with "Error opening file %s for r access.\n"
// on standard output, status 1. Reading stops early, keeping just enough of it, at a line the
// line reader will reject; what follows could never be read.
std::string read_input_file(const std::string& path, Console& console);

// Why a file could not be read whole.
enum class ReadFailure { none, open, read };

// Reads a whole file into `contents`, once and in order (pipes work), a regular file in one piece
// of its known size. Leaves the messages to the caller.
ReadFailure read_whole_file(const std::string& path, std::string& contents);

// Creates the directories above `path` that do not exist yet. A directory that cannot be made is
// left for the opening of the file to report, with the shared open error.
void create_parent_directories(const std::string& path);

// A buffered output file. Opening failure ends the run with the shared open error; a failed write
// or close ends it with "Error:  could not write file %s.\n" (status 1), never silently. If the run
// ends while the file is open, what was written so far still reaches the file.
class OutputFile {
public:
  OutputFile(const std::string& path, Console& console);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kFlushSize)
      flush_buffer();
  }
  void put(char c) {
    buffer_.push_back(c);
    if (buffer_.size() >= kFlushSize)
      flush_buffer();
  }
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes out the buffer and closes the file; reports a failure of either.
  void close();
  const std::string& path() const { return path_; }

private:
  static constexpr size_t kFlushSize = 1 << 16;
  void flush_buffer();
  [[noreturn]] void write_failed();

  std::string path_;
  Console& console_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  bool failed_ = false;
};

} // namespace ploxen
