#include "support/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/line_reader.h"

namespace ploxen {

namespace {

// Every reader takes the lines of its file in order from the start, and the first line that it
// cannot take (too long, or holding a NUL byte) ends the run there. So reading may stop once such
// a line has shown enough of itself to be rejected just the same: memory stays bounded by the
// valid part of the input, even an endless one such as /dev/zero.
class BadLineWatch {
public:
  // `window`: the bytes of a line a reader takes, newline included.
  explicit BadLineWatch(size_t window) : window_(window) {}

  // The size to keep of `text` (which has grown since the last call), or npos while every line
  // seen so far may still fit.
  size_t keep(std::string_view text) {
    while (scanned_ < text.size()) {
      const size_t window_end = std::min(text.size(), line_start_ + window_);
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
      if (window_end == line_start_ + window_)
        return window_end; // a whole window without its newline
    }
    return std::string_view::npos;
  }

private:
  size_t window_;
  size_t scanned_ = 0;
  size_t line_start_ = 0;
};

// Where a file is to be written, once any symbolic links are followed.
struct Target {
  std::string path;    // the file to replace or create; for a direct write, the path given
  bool direct = false; // an existing file that is not a regular one: written in place
  bool exists = false;
  mode_t mode = 0; // the permissions of the file replaced
};

std::string directory_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name of the system's (/dev/stdout, /dev/fd/3, /proc/self/fd/1) stands for a descriptor that
// others share, such as the file a shell redirected standard output to: it is written in place,
// never replaced, whatever kind of file it leads to.
bool names_a_descriptor(const std::string& path) {
  return path.starts_with("/dev/") || path.starts_with("/proc/");
}

Target find_target(const std::string& path) {
  struct stat info;
  if (names_a_descriptor(path) || (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)))
    return {path, true, true, 0};
  // A regular file, or nothing yet: follow the links by their text, so that the temporary lies
  // beside the file that is replaced (a link left dangling is where the new file goes).
  std::string current = path;
  for (int hop = 0; hop < 40; ++hop) {
    if (::lstat(current.c_str(), &info) != 0)
      return {current, errno != ENOENT, false, 0};
    if (S_ISREG(info.st_mode))
      return {current, false, true, static_cast<mode_t>(info.st_mode & 07777)};
    if (!S_ISLNK(info.st_mode))
      return {path, true, true, 0};
    std::string link(4096, '\0');
    const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<size_t>(length) >= link.size())
      return {path, true, true, 0};
    link.resize(static_cast<size_t>(length));
    current = link[0] == '/' ? link : directory_of(current) + link;
    if (names_a_descriptor(current))
      return {path, true, true, 0};
  }
  return {path, true, true, 0}; // a loop of links: the open that follows reports it
}

bool write_all(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Creates a new temporary file beside the target, with the permissions the target is to have;
// its descriptor (and `name`), or -1 when none can be made.
int create_temporary(const Target& target, std::string& name) {
  name = directory_of(target.path) + ".ploxen-tmp-XXXXXX";
  const int descriptor = ::mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0)
    return -1;
  // mkstemp makes the file private; a new output gets the permissions of any new file. The mask
  // is read once: reading it means setting it, which concurrent writers must not see.
  static const mode_t mask = [] {
    const mode_t current = ::umask(0);
    ::umask(current);
    return current;
  }();
  const mode_t mode = target.exists ? target.mode : 0666 & ~mask;
  if (::fchmod(descriptor, mode) != 0) {
    ::close(descriptor);
    ::unlink(name.c_str());
    return -1;
  }
  return descriptor;
}

// Writes the text to a new temporary file beside the target; its name, or empty on failure (then
// nothing is left behind).
std::string write_temporary(const Target& target, std::string_view text) {
  std::string temporary;
  const int descriptor = create_temporary(target, temporary);
  if (descriptor < 0)
    return {};
  const bool written = write_all(descriptor, text);
  if (::close(descriptor) != 0 || !written) {
    ::unlink(temporary.c_str());
    return {};
  }
  return temporary;
}

bool write_directly(const std::string& path, std::string_view text) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0)
    return false;
  const bool written = write_all(descriptor, text);
  return ::close(descriptor) == 0 && written;
}

} // namespace

ReadFailure read_text_file(const std::string& path, size_t longest_line, std::string& contents) {
  contents.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return ReadFailure::open;
  // One allocation of a regular file's size spares the copies of a growing buffer; only the part
  // read is ever touched.
  constexpr size_t kChunk = 1 << 16;
  std::error_code error;
  if (std::filesystem::is_regular_file(path, error)) {
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > 0)
      contents.reserve(static_cast<size_t>(size) + kChunk); // room for the read that finds the end
  }
  BadLineWatch watch(longest_line + 1);
  bool cut = false;
  for (;;) {
    const size_t old = contents.size();
    contents.resize(old + kChunk);
    const size_t got = std::fread(contents.data() + old, 1, kChunk, file);
    contents.resize(old + got);
    if (got == 0)
      break;
    if (const size_t keep = watch.keep(contents); keep != std::string_view::npos) {
      contents.resize(keep);
      cut = true;
      break;
    }
  }
  // A directory, or an I/O error part of the way: the file cannot be read whole.
  const bool unreadable = !cut && std::ferror(file) != 0;
  std::fclose(file);
  return unreadable ? ReadFailure::read : ReadFailure::none;
}

std::string read_input_file(const std::string& path, Console& console) {
  std::string contents;
  if (read_text_file(path, LineReader::kBufferSize - 2, contents) != ReadFailure::none)
    fail(console.out, strprintf("Error opening file %s for r access.\n", path.c_str()));
  return contents;
}

void create_parent_directories(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  std::error_code ignored;
  if (!parent.empty())
    std::filesystem::create_directories(parent, ignored);
}

void remove_output_file(const std::string& path) {
  const Target target = find_target(path);
  if (!target.direct && target.exists)
    ::unlink(target.path.c_str());
}

int publish_files(const std::vector<OutputText>& files) {
  std::vector<Target> targets;
  std::vector<std::string> temporaries(files.size());
  auto give_up = [&](size_t failed) {
    for (const std::string& temporary : temporaries)
      if (!temporary.empty())
        ::unlink(temporary.c_str());
    return static_cast<int>(failed);
  };
  for (size_t i = 0; i < files.size(); ++i) {
    targets.push_back(find_target(files[i].path));
    if (!targets[i].direct && (temporaries[i] = write_temporary(targets[i], files[i].text)).empty())
      return give_up(i);
  }
  for (size_t i = 0; i < files.size(); ++i)
    if (targets[i].direct && !write_directly(targets[i].path, files[i].text))
      return give_up(i);
  for (size_t i = 0; i < files.size(); ++i) {
    if (targets[i].direct)
      continue;
    if (std::rename(temporaries[i].c_str(), targets[i].path.c_str()) != 0) {
      // Undo what was published already, so that no file of this run is left on its own.
      for (size_t done = 0; done < i; ++done)
        if (!targets[done].direct)
          ::unlink(targets[done].path.c_str());
      return give_up(i);
    }
    temporaries[i].clear();
  }
  return -1;
}

OutputFile::OutputFile(const std::string& path, Console& console, Publish publish)
    : path_(path), console_(console) {
  const Target target = find_target(path);
  if (!target.direct)
    target_ = target.path;
  if (publish == Publish::whole && !target.direct) {
    // A file that may not be written is not replaced either.
    if (target.exists && ::access(target.path.c_str(), W_OK) != 0)
      fail(console.out, strprintf("Error opening file %s for w access.\n", path.c_str()));
    const int descriptor = create_temporary(target, temporary_);
    if (descriptor >= 0 && (file_ = ::fdopen(descriptor, "wb")) == nullptr) {
      ::close(descriptor);
      ::unlink(temporary_.c_str());
    }
    if (file_ == nullptr)
      temporary_.clear(); // a directory that takes no new file: the file is written in place
  }
  if (file_ == nullptr)
    file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr)
    fail(console.out, strprintf("Error opening file %s for w access.\n", path.c_str()));
}

OutputFile::~OutputFile() {
  if (file_ == nullptr)
    return;
  if (!temporary_.empty()) {
    // The run is ending early: a file published whole is published only when complete, and no
    // earlier file of its name is left to pass for this run's.
    std::fclose(file_);
    ::unlink(temporary_.c_str());
    ::unlink(target_.c_str());
    return;
  }
  // The run is ending early: keep what was written, as a process exit would.
  if (!buffer_.empty())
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

void OutputFile::write_through(std::string_view text) {
  flush_buffer();
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
    write_failed();
}

void OutputFile::close() {
  if (file_ == nullptr)
    return;
  flush_buffer();
  std::FILE* file = file_;
  file_ = nullptr;
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (!flushed || !closed ||
      (!temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0))
    write_failed();
}

void OutputFile::write_failed() {
  buffer_.clear();
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  // No part of the file is left to pass for a whole one, nor the file an earlier run wrote there.
  if (!temporary_.empty())
    ::unlink(temporary_.c_str());
  if (!target_.empty())
    ::unlink(target_.c_str());
  fail(console_.out, strprintf("Error:  could not write file %s.\n", path_.c_str()));
}

} // namespace ploxen
