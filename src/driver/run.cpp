#include "driver/run.h"

#include "driver/options.h"
#include "driver/pipeline.h"

namespace ploxen {

int run_ploxen(const std::vector<std::string>& args, Console& console) {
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
