#include "driver/run.h"

#include "driver/options.h"
#include "driver/pipeline.h"
#include "support/failed_run_report.h"
#include "support/version.h"

namespace ploxen {

int run_ploxen(const std::vector<std::string>& args, Console& console) {
  // Only alone: with more arguments the first two are the files, whatever they look like.
  if (args.size() == 2 && (is_help_flag(args[1]) || is_version_flag(args[1]))) {
    if (is_help_flag(args[1])) {
      print_help(console);
    } else {
      print_version(console);
    }
    console.out.flush();
    return 0;
  }
  // Named before the command line is read, so that a run refused for its options still
  // replaces an earlier report.
  const ReportFile report{report_json_named(args, {"-no_clustering"}), "ploxen-report"};
  try {
    print_banner(console);
    if (args.size() < 3) {
      print_usage(console);
      return settle_run(EXIT_ERROR, "", false, {}, console);
    }
    Options options = parse_command_line(args, console);
    print_selected_options(options, console);
    run_pipeline(options, console);
  } catch (const RunError& error) {
    return settle_run(error.status(), error.message(), false, report, console);
  }
  return settle_run(0, "", false, report, console);
}

} // namespace ploxen
