#include "support/file_io.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "support/line_reader.h"

namespace ploxen {

namespace {

// Every reader takes the lines of its file in order from the start, and the first line that does
// not fit the line buffer (too long, or holding a NUL byte) ends the run there. So reading may stop
// once such a line has shown enough of itself to be rejected just the same: memory stays bounded
// by the valid part of the input, even an endless one such as /dev/zero.
class BadLineWatch {
public:
  // The size to keep of `text` (which has grown since the last call), or npos while every line
  // seen so far may still fit.
  size_t keep(std::string_view text) {
    while (scanned_ < text.size()) {
      const size_t window_end = std::min(text.size(), line_start_ + kWindow);
      const char* from = text.data() + scanned_;
      const size_t length = window_end - scanned_;
      const char* newline = static_cast<const char*>(std::memchr(from, '\n', length));
      const size_t before_newline = newline != nullptr ? newline - from : length;
      if (const void* nul = std::memchr(from, '\0', before_newline))
        return static_cast<const char*>(nul) - text.data() + 1;
      if (newline != nullptr) {
        line_start_ = scanned_ = newline - text.data() + 1;
        continue;
      }
      scanned_ = window_end;
      if (window_end == line_start_ + kWindow)
        return window_end; // a whole line buffer without its newline
    }
    return std::string_view::npos;
  }

private:
  // The line reader's window: the bytes of a line that fit its buffer, newline included.
  static constexpr size_t kWindow = LineReader::kBufferSize - 1;
  size_t scanned_ = 0;
  size_t line_start_ = 0;
};

} // namespace

std::string read_input_file(const std::string& path, Console& console) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    fail(console.out, strprintf("Error opening file %s for r access.\n", path.c_str()));
  std::string contents;
  std::vector<char> chunk(1 << 16);
  BadLineWatch watch;
  bool cut = false;
  size_t got;
  while (!cut && (got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
    contents.append(chunk.data(), got);
    if (size_t keep = watch.keep(contents); keep != std::string_view::npos) {
      contents.resize(keep);
      cut = true;
    }
  }
  // A directory, or an I/O error part of the way: the file cannot be read whole.
  const bool unreadable = !cut && std::ferror(file) != 0;
  std::fclose(file);
  if (unreadable)
    fail(console.out, strprintf("Error opening file %s for r access.\n", path.c_str()));
  return contents;
}

void create_parent_directories(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code ignored;
  if (!parent.empty())
    std::filesystem::create_directories(parent, ignored);
}

ReadFailure read_whole_file(const std::string& path, std::string& contents) {
  contents.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return ReadFailure::open;
  // One allocation of a regular file's size spares the copies of a growing buffer; a pipe, or a
  // file that changes size, is still read to its end.
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) {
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
  // A directory, or an I/O error part of the way: the file cannot be read whole.
  const bool unreadable = std::ferror(file) != 0;
  std::fclose(file);
  return unreadable ? ReadFailure::read : ReadFailure::none;
}

OutputFile::OutputFile(const std::string& path, Console& console) : path_(path), console_(console) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr)
    fail(console.out, strprintf("Error opening file %s for w access.\n", path.c_str()));
}

OutputFile::~OutputFile() {
  if (file_ == nullptr)
    return;
  // The run is ending early: keep what was written, as a process exit would.
  if (!failed_ && !buffer_.empty())
    std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
  std::fclose(file_);
}

void OutputFile::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char small[512];
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length >= 0 && static_cast<size_t>(length) < sizeof small) {
    buffer_.append(small, length);
  } else if (length > 0) {
    size_t old = buffer_.size();
    buffer_.resize(old + length + 1);
    std::vsnprintf(buffer_.data() + old, length + 1, format, args);
    buffer_.resize(old + length);
  }
  va_end(args);
  if (buffer_.size() >= kFlushSize)
    flush_buffer();
}

void OutputFile::flush_buffer() {
  if (buffer_.empty())
    return;
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
    write_failed();
  buffer_.clear();
}

void OutputFile::close() {
  if (file_ == nullptr)
    return;
  flush_buffer();
  std::FILE* file = file_;
  file_ = nullptr;
  bool flushed = std::fflush(file) == 0;
  bool closed = std::fclose(file) == 0;
  if (!flushed || !closed) {
    failed_ = true;
    fail(console_.out, strprintf("Error:  could not write file %s.\n", path_.c_str()));
  }
}

void OutputFile::write_failed() {
  failed_ = true;
  buffer_.clear();
  fail(console_.out, strprintf("Error:  could not write file %s.\n", path_.c_str()));
}

} // namespace ploxen
