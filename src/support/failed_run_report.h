// The report of a run that failed. A script that reads a run's JSON report must never take an
// earlier run's figures for this one's, so a run that ends with a nonzero status replaces the
// file its -report_json names with a short report of the failure: the report's own format and
// version, the exit status and the message that ended the run. Success reports are left as they
// are; a failure report is told apart by its "status" member (and has no "results").
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "support/console.h"

namespace ploxen {

// Where a program's report goes and what it is called inside.
struct ReportFile {
  std::string path;   // none when empty
  const char* format; // the report's "format" member, as its success report has it
};

// The file that `-report_json` names on a command line whose first two arguments are files and
// whose options each take one value, but the `flags`: the last one given, as the parsers keep
// it, or empty. It is found whether or not the rest of the command line is valid, so that a run
// refused for its options still replaces an earlier report.
std::string report_json_named(const std::vector<std::string>& args,
                              std::initializer_list<std::string_view> flags);

// The failure report's text: "format", "version" 1, "status" and "error": the message that ended
// the run as printed, without the line ends it finishes with, or null where the run printed its
// messages before ending without one of its own (the activity file's list of faults).
std::string failed_run_json(const char* format, int status, std::string_view message);

// Flushes standard output and returns the run's exit status: EXIT_ERROR when standard output
// could not be written, else `status`. When that status is not 0, the report file (if named) is
// replaced by the failure report, unless `reported`: the report already written tells this
// status. A report that cannot be written is removed instead, without a message (the run has
// failed already).
int settle_run(int status, std::string_view message, bool reported, const ReportFile& report,
               Console& console);

} // namespace ploxen
