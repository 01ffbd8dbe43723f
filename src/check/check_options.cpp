#include "check/check_options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "support/help_text.h"

namespace ploxen::check {

namespace {

// parse_option does not know the help and version entries: after the two file names they are
// refused as unrecognized.
const OptionHelp kOptionHelp[] = {
    {"-lut_size <int>", "LUT inputs, 2..7 (default 4)"},
    {"-cluster_size <int>", "logic blocks per cluster (default 1)"},
    {"-inputs_per_cluster <int>", "input pins per cluster (default cluster_size * lut_size)"},
    {"-clocks_per_cluster <int>", "clock pins per cluster (default 1)"},
    {"-global_clocks on|off", "clock nets declared with .global (default on)"},
    {"-function_in <file>", "truth tables to compare, as -function_out writes them (default none)"},
    {"-blif_out <file>", "the checked design as a flat BLIF, when it passes (default none)"},
    {"-report_json <file>", "the verdict and its figures as JSON (default none)"},
    {"-h, --help", "this help, when it is the only argument"},
    {"-V, --version", "the version, when it is the only argument"},
};

class OptionParser {
public:
  OptionParser(const std::vector<std::string>& args, Console& console)
      : args_(args), console_(console) {}

  CheckParams parse() {
    // The program name is args_[0], so two files make three entries.
    if (args_.size() < 3)
      error("Error:  two files are needed, the BLIF netlist and the .net file.\n");
    params_.blif_file = args_[1];
    params_.net_file = args_[2];
    // The index is a member because value() advances it past the parameter it takes.
    for (index_ = 3; index_ < args_.size(); ++index_)
      parse_option(args_[index_]);
    apply_defaults_and_limits();
    return params_;
  }

private:
  // The message and the usage on standard output; a hint, if any, on standard error.
  [[noreturn]] void error(const std::string& message, const std::string& hint = {}) {
    console_.out << message << "\n";
    print_check_usage(console_);
    console_.err << hint;
    throw RunError(EXIT_USAGE, message);
  }

  // Takes the next argument whatever it looks like: "-blif_out -lut_size" makes "-lut_size" the
  // file name.
  const std::string& value(const std::string& option, const char* kind) {
    if (index_ + 1 >= args_.size())
      error("Error:  " + option + " option requires " + kind + " parameter.\n");
    return args_[++index_];
  }

  int int_value(const std::string& option) {
    const std::string& text = value(option, "an integer");
    // strtol sets errno on failure but does not clear it on success, so an old value would look
    // like an error.
    errno = 0;
    char* end = nullptr;
    long parsed = std::strtol(text.c_str(), &end, 10);
    // "12x" stops at the x and is refused, as is an empty text. The INT limits matter where long
    // is wider than int.
    if (text.empty() || *end != '\0' || errno != 0 || parsed < INT_MIN || parsed > INT_MAX)
      error("Error:  " + option + " option requires an integer parameter.\n");
    return static_cast<int>(parsed);
  }

  bool on_off_value(const std::string& option) {
    const std::string& text = value(option, "a string");
    if (text != "on" && text != "off")
      error("Error:  " + option + " must be on or off.\n");
    return text == "on";
  }

  void parse_option(const std::string& option) {
    if (option == "-lut_size") {
      params_.lut_size = int_value(option);
    } else if (option == "-cluster_size") {
      params_.cluster_size = int_value(option);
    } else if (option == "-inputs_per_cluster") {
      params_.inputs_per_cluster = int_value(option);
      inputs_given_ = true;
    } else if (option == "-clocks_per_cluster") {
      params_.clocks_per_cluster = int_value(option);
    } else if (option == "-global_clocks") {
      params_.global_clocks = on_off_value(option);
    } else if (option == "-function_in") {
      params_.function_in = value(option, "a string");
    } else if (option == "-blif_out") {
      params_.blif_out = value(option, "a string");
    } else if (option == "-report_json") {
      params_.report_json = value(option, "a string");
    } else {
      error("Unrecognized option: " + option + ".\n",
            unrecognized_option_hint(args_, index_, kOptionHelp,
                                     "ploxen-check netlist.blif packed.net [options]"));
    }
  }

  // The limits ploxen itself puts on an architecture.
  void apply_defaults_and_limits() {
    CheckParams& p = params_;
    if (p.lut_size < 2 || p.lut_size > 7)
      error("Error:  lut_size must be between 2 and 7.\n");
    if (p.cluster_size < 1 || p.cluster_size > INT_MAX / p.lut_size)
      error("Error:  cluster_size must be between 1 and " + std::to_string(INT_MAX / p.lut_size) +
            ".\n");
    if (!inputs_given_)
      p.inputs_per_cluster = p.cluster_size * p.lut_size;
    if (p.inputs_per_cluster < p.lut_size || p.inputs_per_cluster > p.cluster_size * p.lut_size)
      error("Error:  Number of input pins must be between lut_size and cluster_size * lut_size.\n",
            strprintf("Hint:  -inputs_per_cluster is %d; with -lut_size %d and -cluster_size %d it "
                      "must be between %d and %d.\n",
                      p.inputs_per_cluster, p.lut_size, p.cluster_size, p.lut_size,
                      p.cluster_size * p.lut_size));
    if (p.clocks_per_cluster < 1 || p.clocks_per_cluster > p.cluster_size)
      error("Error:  Number of clock pins must be between 1 and cluster_size.\n",
            strprintf("Hint:  -clocks_per_cluster is %d; with -cluster_size %d it must be "
                      "between 1 and %d.\n",
                      p.clocks_per_cluster, p.cluster_size, p.cluster_size));
  }

  const std::vector<std::string>& args_;
  Console& console_;
  CheckParams params_;
  size_t index_ = 0;
  bool inputs_given_ = false;
};

} // namespace

CheckParams parse_check_command_line(const std::vector<std::string>& args, Console& console) {
  return OptionParser(args, console).parse();
}

void print_check_help(Console& console) {
  console.out << "Usage: ploxen-check netlist.blif packed.net [options]\n"
                 "Proves that a .net file implements the BLIF netlist it was packed from and fits\n"
                 "the cluster architecture; the defaults are ploxen's.\n"
                 "\n"
                 "Options:\n";
  print_option_list(console.out, kOptionHelp);
  console.out << "\n"
                 "Exit status: 0 the file passes, 1 violations or unreadable input, 2 usage.\n";
}

// The short form that follows each command-line error; its defaults are written out by hand and
// must be kept in step with CheckParams and the table above.
void print_check_usage(Console& console) {
  console.out << "Usage:  ploxen-check netlist.blif packed.net\n"
                 "\t[-lut_size <int>] [-cluster_size <int>] [-inputs_per_cluster <int>]\n"
                 "\t[-clocks_per_cluster <int>] [-global_clocks on|off]\n"
                 "\t[-function_in file.fun] [-blif_out flat.blif] [-report_json report.json]\n"
                 "Defaults are ploxen's: -lut_size 4 -cluster_size 1, inputs_per_cluster\n"
                 "cluster_size * lut_size, -clocks_per_cluster 1 -global_clocks on.\n"
                 "Exit status: 0 the file is right, 1 violations or unreadable input, 2 usage.\n";
}

} // namespace ploxen::check
