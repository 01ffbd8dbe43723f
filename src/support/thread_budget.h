// How many threads a run may use at once, its own included: the processors in the CPU affinity
// mask, or PLOXEN_THREADS when it is set. A workflow that runs several programs side by side sets
// it to each one's share of the machine, so that together they do not oversubscribe it; an
// environment variable rather than an option, so that the option echo and standard output are
// the same whatever the share.
#pragma once

#include <optional>
#include <string_view>

#include "support/console.h"
#include "support/thread_pool.h"

namespace ploxen {

// The value of PLOXEN_THREADS when it is a positive whole number (decimal digits only) that fits
// an int; nothing otherwise.
std::optional<int> parse_thread_budget(std::string_view text);

// The run's thread budget. A PLOXEN_THREADS that is set but no positive whole number prints
// "Error:  PLOXEN_THREADS must be a positive whole number of threads, not \"%s\".\n" on standard
// output and ends the run with status 1.
int thread_budget(Console& console);

// The run's pool, made with the run's budget (ending the run as thread_budget() does) and lent to
// every stage through `console` for as long as it lives.
class RunThreads {
public:
  explicit RunThreads(Console& console)
      : console_(console), before_(console.threads), pool_(thread_budget(console)) {
    console_.threads = &pool_;
  }
  ~RunThreads() { console_.threads = before_; }
  RunThreads(const RunThreads&) = delete;
  RunThreads& operator=(const RunThreads&) = delete;

private:
  Console& console_;
  ThreadPool* before_;
  ThreadPool pool_;
};

} // namespace ploxen
