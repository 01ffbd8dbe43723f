// What the benchmark programs measure of themselves, and the sink for what the stages print.
#pragma once

#include <sys/resource.h>

#include <ctime>
#include <streambuf>

namespace ploxen::bench {

// CPU seconds of the whole process so far, every thread's user and system time.
inline double process_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The largest resident set the process has had, in MiB.
inline double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The stages print a lot; a benchmark keeps only its own table.
class DiscardBuffer : public std::streambuf {
protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

} // namespace ploxen::bench
