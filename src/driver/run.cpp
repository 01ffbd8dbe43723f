#include "driver/run.h"

#include "driver/options.h"
#include "driver/pipeline.h"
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
  try {
    print_banner(console);
    if (args.size() < 3) {
      print_usage(console);
      return EXIT_ERROR;
    }
    Options options = parse_command_line(args, console);
    print_selected_options(options, console);
    run_pipeline(options, console);
  } catch (const RunError& error) {
    console.out.flush();
    return error.status();
  }
  console.out.flush();
  return 0;
}

} // namespace ploxen
