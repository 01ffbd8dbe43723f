// Opening, reading and writing the files named on the command line.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "support/console.h"

namespace ploxen {

// Reads a whole file into memory, once and in order (pipes work). A file that cannot be opened or
// read whole (a directory, an I/O error) ends the run with "Error opening file %s for r access.\n"
// on standard output, status 1. Reading stops early, keeping just enough of it, at a line the
// line reader will reject; what follows could never be read.
std::string read_input_file(const std::string& path, Console& console);

// Why a file could not be read whole.
enum class ReadFailure { none, open, read };

// The longest line ploxen-prep and ploxen-check read from their own text formats: far beyond any
// line a netlist writer makes, yet a bound on what an endless line may cost.
constexpr size_t kLongestToolLine = size_t{1} << 24;

// Reads a text file into `contents`, once and in order (pipes work), a regular file into one
// allocation of its size. Reading stops early at the first line longer than `longest_line`
// characters (the newline not counted) or holding a NUL byte, keeping the bytes that show it (up
// to the NUL, or one character beyond the limit): a reader that rejects such lines meets it just
// the same, and memory stays bounded by the valid part of an endless input (/dev/zero). Leaves the
// messages to the caller.
ReadFailure read_text_file(const std::string& path, size_t longest_line, std::string& contents);

// One file to be written whole: its name and everything it holds.
struct OutputText {
  std::string path;
  std::string_view text;
};

// Writes the files so that all of them appear, each complete, or none is left behind; returns the
// index of the first file that could not be written, or -1. A path that names a regular file, or
// nothing yet, gets a temporary file of a unique name in its directory, and every temporary is
// renamed over its path only once all are written; so a failed or concurrent run never leaves a
// partial file, and a file that exists keeps its permissions. A symbolic link is followed to the
// file it names, which is replaced in place of the link. Anything else that exists (a device such
// as /dev/null, a FIFO, a terminal, /dev/stdout on a pipe) is written directly, after every
// temporary has been written and before any is renamed; a directory cannot be written.
int publish_files(const std::vector<OutputText>& files);

// Creates the directories above `path` that do not exist yet. A directory that cannot be made is
// left for the opening of the file to report, with the shared open error.
void create_parent_directories(const std::string& path);

// Removes the regular file that `path` names (the file a symbolic link leads to), so that no file
// of an earlier run is left there; a device, FIFO or directory is left alone.
void remove_output_file(const std::string& path);

// A buffered output file. Opening failure ends the run with the shared open error; a failed write
// or close ends it with "Error:  could not write file %s.\n" (status 1), never silently, and
// removes the regular file it was writing, so that no part of it is left to pass for the whole.
// If the run ends while a file written in place is open (a failure elsewhere), what was written
// so far still reaches the file; a file published whole is then dropped. A path of the system's
// (/dev/stdout, /dev/fd/N, /proc/...) and any existing file that is not a regular one (a device, a
// FIFO) are written in place.
class OutputFile {
public:
  enum class Publish {
    in_place, // the file is created, or emptied, at its path when opened and written there
    // The file is written under a temporary name in its directory and renamed over its path when
    // closed, so that the path only ever shows a whole file, of one run, even when several runs
    // write it at once; an existing file keeps its permissions and one that may not be written is
    // not replaced. A file that is not closed (the run failed) is not published, and the earlier
    // file of its name is removed. In a directory that takes no new file, it is written in place.
    whole,
  };

  OutputFile(const std::string& path, Console& console, Publish publish = Publish::in_place);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view text) {
    if (text.size() >= kFlushSize) {
      write_through(text);
      return;
    }
    buffer_.append(text);
    if (buffer_.size() >= kFlushSize)
      flush_buffer();
  }
  void put(char c) {
    buffer_.push_back(c);
    if (buffer_.size() >= kFlushSize)
      flush_buffer();
  }
  // The text up to its NUL, as "%s" prints it.
  void write_c_string(const char* text) { write(std::string_view(text)); }
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Writes out the buffer, closes the file and publishes it; reports a failure of any of them.
  void close();
  const std::string& path() const { return path_; }

private:
  static constexpr size_t kFlushSize = 1 << 16;
  void flush_buffer();
  // A long text goes out as it is, after what is buffered, rather than through the buffer.
  void write_through(std::string_view text);
  [[noreturn]] void write_failed();

  std::string path_;      // as given, for the messages
  std::string target_;    // the regular file written or replaced; empty for one written in place
  std::string temporary_; // the file being written, while it is not yet published
  Console& console_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
};

} // namespace ploxen
