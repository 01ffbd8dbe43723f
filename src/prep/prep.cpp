#include "prep/prep.h"

#include <cstdlib>

#include "prep/blif_reader.h"
#include "prep/blif_writer.h"
#include "prep/checks.h"
#include "prep/dead_logic.h"
#include "prep/drivers.h"
#include "prep/flatten.h"
#include "prep/latches.h"
#include "prep/messages.h"
#include "prep/names.h"
#include "prep/next_state.h"
#include "prep/simplify.h"
#include "prep/summary.h"
#include "prep/yosys_cells.h"
#include "support/file_io.h"
#include "support/help_text.h"
#include "support/version.h"

namespace ploxen::prep {

namespace {

constexpr int EXIT_USAGE = 2;

// Follows the message of a usage error on the error stream. The help prints kOptionHelp instead,
// so a changed option has to be changed in both.
const char* const USAGE =
    "Usage: ploxen-prep input.blif output.blif [options]\n"
    "Writes the BLIF netlist (flat or hierarchical, as ABC, yosys and others write it) as a flat\n"
    "netlist that ploxen reads.\n"
    "Options:\n"
    "  -lut_size K        largest LUT (2..7, default 4)\n"
    "  -clock NAME        clock of latches written without one (default clk)\n"
    "  -name_map FILE     where the replaced names go, \"new old\" per line\n"
    "                     (default: OUTPUT.map, written when a name was replaced)\n"
    "  -any_latch_type    write fe, ah, al and as latches, and latches clocked through an\n"
    "                     inverter, as re instead of rejecting them (changes the behaviour)\n";

const OptionHelp kOptionHelp[] = {
    {"-lut_size <int>", "largest LUT of the output, 2..7; wider ones are an error (default 4)"},
    {"-clock <name>", "clock of latches written without one (default clk)"},
    {"-name_map <file>", "replaced names, \"new old\" per line (default OUTPUT.map, when needed)"},
    {"-any_latch_type", "fe, ah, al, as and inverter-clocked latches written as re (default off)"},
    {"-h, --help", "this help, wherever it stands among the options"},
    {"-V, --version", "the version, wherever it stands among the options"},
};

void print_help(Console& console) {
  console.out << "Usage: ploxen-prep input.blif output.blif [options]\n"
                 "Writes the BLIF netlist (flat or hierarchical, as ABC, yosys and others write\n"
                 "it) as a flat netlist that ploxen reads; the summary goes to standard output.\n"
                 "\n"
                 "Options:\n";
  print_option_list(console.out, kOptionHelp);
  console.out << "\n"
                 "Exit status: 0 written, 1 error (nothing is written), 2 usage error.\n";
}

// OUTPUT.map: the output file's name with ".map" added.
std::string default_map_file(const std::string& output) {
  return output + ".map";
}

// Takes the part after the last '/' up to the first dot: "out/cpu.v2.blif" gives "cpu". A leading
// dot does not cut, so ".blif" stays whole.
std::string file_stem(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find('.');
  if (dot != std::string::npos && dot > 0)
    name = name.substr(0, dot);
  // The name goes on the .model line: it must be one token that ploxen's reader keeps whole.
  if (name.empty() || !name_is_writable(name) ||
      name.find_first_of(" \t\r\n\f\v#") != std::string::npos)
    return "top";
  return name;
}

enum class Request { run, help, version, usage_error };

// Parses the command line; a usage error comes with a message. --help and --version are option
// words like the others, so the parsing stops at the first of them (a usage error before it still
// counts) and the file names need not be there.
Request parse_command_line(const std::vector<std::string>& args, PrepParams& params,
                           std::string& problem) {
  std::vector<std::string> files;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument whatever it looks like, so "-clock -h" names a clock "-h" and asks
    // for no help. Moving i here keeps the loop from seeing the value again.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        problem = arg + " needs a value.";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    if (is_help_flag(arg)) {
      return Request::help;
    } else if (is_version_flag(arg)) {
      return Request::version;
    } else if (arg == "-lut_size") {
      if (!value(text))
        return Request::usage_error;
      char* end = nullptr;
      const long k = std::strtol(text.c_str(), &end, 10);
      // end shows where the number stopped, so "4x" is refused on its 'x'; a number too big for
      // long comes back as the limit and fails the range test.
      if (text.empty() || *end != '\0' || k < 2 || k > 7) {
        problem = "-lut_size takes an integer from 2 to 7, not '" + text + "'.";
        return Request::usage_error;
      }
      params.lut_size = static_cast<int>(k);
    } else if (arg == "-clock") {
      if (!value(params.clock))
        return Request::usage_error;
      // The name must stay one token in the netlist, and with a leading '.' it would look like a
      // BLIF directive.
      if (params.clock.empty() || params.clock.find_first_of(" \t\r\n#\\=") != std::string::npos ||
          params.clock.size() > 77 || params.clock == "open" || params.clock[0] == '.') {
        problem = "-clock takes a net name (no blanks, '#', '=' or '\\', at most 77 characters).";
        return Request::usage_error;
      }
    } else if (arg == "-name_map") {
      if (!value(params.name_map_file))
        return Request::usage_error;
      if (params.name_map_file.empty()) {
        problem = "-name_map needs a file name.";
        return Request::usage_error;
      }
    } else if (arg == "-any_latch_type") {
      params.any_latch_type = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not get here, as it is one character long, and counts as a file name.
      problem = "unknown option " + arg + ".";
      return Request::usage_error;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    problem = files.size() < 2 ? "an input and an output file are needed."
                               : "only two file names are expected.";
    return Request::usage_error;
  }
  params.input_file = files[0];
  params.output_file = files[1];
  return Request::run;
}

} // namespace

PrepResult prepare_design(Design& d, const PrepParams& params, Console& console, PrepStats& stats) {
  BlifModel n = flatten_design(d, params, console, stats);
  stats.inputs_read = n.inputs.size();
  stats.outputs_read = n.outputs.size();
  std::vector<DriverRef> drivers = find_drivers(n, d.file_name, console);
  add_implicit_constants(n, drivers, stats);
  // Folding can leave buffers, and joining nets can leave LUTs reading one net twice, whose
  // merged functions may fold again.
  do
    fold_constants(n, params.lut_size, stats);
  while (collapse_buffers(n, stats));
  if (fold_into_next_state_luts(n, params.lut_size, stats))
    while (collapse_buffers(n, stats))
      fold_constants(n, params.lut_size, stats);
  std::vector<uint8_t> read = remove_dead_logic(n, stats);
  normalise_latches(n, read, params, d.file_name, console, stats);
  check_netlist(n, read, params.lut_size, d.file_name, console);
  stats.loops = warn_about_loops(n, console);
  if (stats.cells_without_init > 0)
    prep_error_stream_warning(
        console, std::to_string(stats.cells_without_init) +
                     " flip-flop cell(s) carry no initial value; yosys's write_blif drops them, "
                     "and they are written as 3 (unknown). If the design sets initial values, "
                     "use the recipe that keeps them, with K as -lut_size:\n  " +
                     recipe_for(params.lut_size));
  for (const Lut& l : n.luts)
    if (!l.removed && l.num_inputs == 0)
      ++stats.constants_kept;
  PrepResult result;
  result.renamed = legalise_names(n, d.arena);
  stats.names_replaced = result.renamed.size();
  std::string model = std::string(n.model_name);
  if (model.empty() || !name_is_writable(model))
    model = file_stem(d.file_name);
  result.blif = blif_text(n, model, stats);
  if (stats.luts_written + stats.latches_written == 0)
    prep_warning(console, "no LUT or latch is left: ploxen's clustering needs at least one logic "
                          "block (a -no_clustering run works).");
  return result;
}

void run_prep(const PrepParams& params, Console& console) {
  PrepStats stats;
  Design d;
  read_blif_file(d, params.input_file, console, stats);
  PrepResult result = prepare_design(d, params, console, stats);
  // The map and the netlist appear together or not at all; the netlist is published last, so
  // it is what a -name_map naming the output file leaves.
  std::vector<OutputText> files;
  std::string map_text;
  // With -name_map the file is written even when no name was replaced, and is then empty.
  if (!result.renamed.empty() || !params.name_map_file.empty()) {
    stats.map_file =
        params.name_map_file.empty() ? default_map_file(params.output_file) : params.name_map_file;
    map_text = name_map_text(result.renamed);
    files.push_back({stats.map_file, map_text});
  }
  files.push_back({params.output_file, result.blif});
  // A negative result means success, otherwise it is the index of the file that failed. With a
  // map, 0 is the map and 1 the netlist; without one, 0 is the netlist, and as 0 + 1 < 1 is false
  // the second message is used.
  const int failed = publish_files(files);
  if (failed >= 0 && failed + 1 < static_cast<int>(files.size()))
    prep_error(console, stats.map_file, 0, "cannot write the name map.",
               "Check that its directory exists and is writable.");
  if (failed >= 0)
    prep_error(console, params.output_file, 0, "cannot write the output netlist.",
               "Check that its directory exists and is writable.");
  print_summary(console, params, stats);
}

int run_ploxen_prep(const std::vector<std::string>& args, Console& console) {
  PrepParams params;
  std::string problem;
  switch (parse_command_line(args, params, problem)) {
  case Request::usage_error:
    console.err << "ploxen-prep: " << problem << "\n" << USAGE;
    return EXIT_USAGE;
  case Request::help:
    print_help(console);
    // Flushing first brings out a failed write, such as one to a full disk, so the test of the
    // stream can give status 1.
    console.out.flush();
    return console.out ? 0 : 1;
  case Request::version:
    console.out << "ploxen-prep " << PLOXEN_VERSION << "\n";
    console.out.flush();
    return console.out ? 0 : 1;
  case Request::run:
    break;
  }
  // Only RunError is caught; any other exception goes on to the caller.
  try {
    run_prep(params, console);
  } catch (const RunError& error) {
    // What was printed before the error, such as warnings, is flushed, but the status stays the
    // error's even if this fails.
    console.out.flush();
    return error.status();
  }
  console.out.flush();
  return console.out ? 0 : 1;
}

} // namespace ploxen::prep
