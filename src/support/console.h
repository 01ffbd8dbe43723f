// Where messages go, and how a run ends.
//
// Library code never exits the process: a fatal condition prints its message on the stream the
// system names and throws RunError carrying the exit status; the program's main turns it into
// the status. Tests and fuzzers therefore exercise every error path in-process.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

namespace ploxen {

struct Console {
  std::ostream& out; // standard output: progress, statistics, warnings and most errors
  std::ostream& err; // standard error: the few messages the system sends there
  // Long stages show an updating progress line on `err`; only when it is a terminal.
  bool show_progress = false;
};

class RunError : public std::runtime_error {
public:
  explicit RunError(int status, std::string message = {})
      : std::runtime_error("run ended"), status_(status), message_(std::move(message)) {}
  int status() const { return status_; }
  // The message that was printed for it, as printed (the run reports quote it).
  const std::string& message() const { return message_; }

private:
  int status_;
  std::string message_;
};

constexpr int EXIT_ERROR = 1;
constexpr int EXIT_ACTIVITY_ERROR = 255; // the activity reader's "exit code -1"

// On standard error when standard output could not be written; the status is then EXIT_ERROR.
constexpr const char* kStandardOutputFailure = "Error:  could not write standard output.\n";

// printf-style formatting into a string; the C formats fix how floats, NaN and infinity print.
std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// printf-style output to a stream.
void print(std::ostream& stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Prints the message (already formatted, printed as is) and ends the run with the status.
[[noreturn]] void fail(std::ostream& stream, const std::string& message, int status = EXIT_ERROR);

} // namespace ploxen
