#include "driver/options.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "netlist/netlist.h"
#include "support/help_text.h"
#include "support/version.h"

namespace ploxen {

namespace {

// Scans a decimal integer the way "%d" does (leading white space, optional sign, digits, anything
// after ignored). Values outside 32 bits are refused like text that holds no number.
bool scan_int(const std::string& text, int& value) {
  // The cast to unsigned char is needed because isspace and isdigit are undefined for negative
  // char values other than EOF.
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-'))
    negative = text[i++] == '-';
  // At least one digit must follow the optional sign, so an empty text, "-" and "abc" are refused
  // while "12abc" gives 12.
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
    return false;
  // The magnitude may reach 2147483648, one above INT32_MAX, so that "-2147483648" can be read;
  // without the minus sign the same digits fail the signed check below. Testing after each digit
  // also keeps a long run of digits from overflowing the 64-bit value.
  int64_t magnitude = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > int64_t{INT32_MAX} + 1)
      return false;
  }
  int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > INT32_MAX || signed_value < INT32_MIN)
    return false;
  value = static_cast<int>(signed_value);
  return true;
}

// Scans a floating-point number the way "%f" does.
bool scan_float(const std::string& text, float& value) {
  // strtof leaves end at start when it converts nothing, which is the only case refused here. It
  // also accepts "nan" and "inf", so range checks on the result have to cope with them.
  const char* start = text.c_str();
  char* end = nullptr;
  float parsed = std::strtof(start, &end);
  if (end == start)
    return false;
  value = parsed;
  return true;
}

class CommandLineParser {
public:
  CommandLineParser(const std::vector<std::string>& args, Console& console)
      : args_(args), console_(console) {}

  // The caller must supply at least three arguments, since the two file names are read without a
  // size test. For "-lut_size" at 3 and "5" at 4, take_value leaves index_ at 4 and the loop's
  // increment goes on to 5, so the value is not parsed as an option.
  Options parse() {
    options_.blif_file = args_[1];
    options_.outputs.net_file = args_[2];
    for (index_ = 3; index_ < args_.size(); ++index_)
      parse_option(args_[index_]);
    return options_;
  }

private:
  [[noreturn]] void error(const std::string& message) { fail(console_.out, message); }
  // Defined after the option list, which its hint searches.
  [[noreturn]] void unrecognized(const std::string& word);

  // Tests only that another word exists, not what it looks like, so a negative number can be a
  // value despite its leading '-'.
  bool has_value() const { return index_ + 1 < args_.size(); }
  // Advances before reading, so has_value must have been true; the reference stays valid because
  // it points into args_.
  const std::string& take_value() { return args_[++index_]; }

  // The order inside the condition matters: has_value guards take_value, and value is assigned
  // only when scan_int succeeds. A missing value and an unreadable one therefore give the same
  // message.
  int int_value(const std::string& option) {
    int value;
    if (!has_value() || !scan_int(take_value(), value))
      error(strprintf("Error:  %s option requires an integer parameter.\n\n", option.c_str()));
    return value;
  }

  float float_value(const std::string& option) {
    float value;
    if (!has_value() || !scan_float(take_value(), value))
      error(strprintf("Error:  %s option requires a float parameter.\n\n", option.c_str()));
    return value;
  }

  // The match is exact and case-sensitive, so "ON" or "1" ends in the error.
  bool on_off_value(const std::string& option) {
    if (!has_value())
      error("Error:  " + option + " option requires a string parameter.");
    const std::string& value = take_value();
    if (value == "on")
      return true;
    if (value == "off")
      return false;
    error("Error:  " + option + " must be on or off.");
  }

  // An empty argument is accepted as a value and then counts as no file, because the later checks
  // test the names with empty().
  std::string file_value(const std::string& option) {
    if (!has_value())
      error("Error: " + option + " option requires a string parameter.");
    return take_value();
  }

  void parse_option(const std::string& option);
  void parse_cluster_seed();

  const std::vector<std::string>& args_;
  Console& console_;
  Options options_;
  size_t index_ = 0;
};

// Stores the rule that was asked for, which need not be the one used: apply_option_rules may
// replace it once all options are known. For example, "timing" becomes most_inputs when
// timing-driven clustering is off.
void CommandLineParser::parse_cluster_seed() {
  if (!has_value())
    error("Error:  -cluster_seed option requires a string parameter.");
  const std::string& value = take_value();
  if (value == "timing") {
    options_.cluster.seed = SeedRule::most_critical;
  } else if (value == "max_inputs") {
    options_.cluster.seed = SeedRule::most_inputs;
  } else if (value == "power") {
    options_.cluster.seed = SeedRule::highest_density;
  } else {
    error("Error:  -cluster_seed must be timing, max_inputs, or power.");
  }
}

void CommandLineParser::parse_option(const std::string& option) {
  ArchitectureParams& arch = options_.arch;
  ClusterParams& c = options_.cluster;
  TimingDelays& delays = options_.delays;
  OutputPaths& outputs = options_.outputs;
  if (option == "-lut_size") {
    options_.lut_size = int_value(option);
    if (options_.lut_size < 2 || options_.lut_size > MAXLUT)
      error(strprintf("Error:  lut_size must be between 2 and MAXLUT (%d).\n", MAXLUT));
  } else if (option == "-cluster_size") {
    arch.cluster_size = int_value(option);
    if (arch.cluster_size < 1)
      error("Error:  cluster_size must be greater than 0.");
  } else if (option == "-inputs_per_cluster") {
    arch.inputs_per_cluster = int_value(option);
    options_.inputs_per_cluster_given = true;
  } else if (option == "-clocks_per_cluster") {
    arch.clocks_per_cluster = int_value(option);
  } else if (option == "-global_clocks") {
    arch.global_clocks = on_off_value(option);
  } else if (option == "-muxes_to_cluster_output_pins") {
    arch.muxes_to_cluster_output_pins = on_off_value(option);
  } else if (option == "-hill_climbing") {
    c.hill_climbing = on_off_value(option);
  } else if (option == "-timing_driven") {
    c.timing_driven = on_off_value(option);
  } else if (option == "-cluster_seed") {
    parse_cluster_seed();
  } else if (option == "-alpha") {
    c.alpha = float_value(option);
    if (!(c.alpha >= 0.0f && c.alpha <= 1.0f))
      error("Error:  alpha must be between 0 and 1.");
  } else if (option == "-beta") {
    // Read and checked, then dropped: beta follows from -power_driven alone (0.8 on a
    // power-driven run, 0 otherwise; see apply_option_rules), so the value given never matters.
    float beta = float_value(option);
    if (!(beta >= 0.0f))
      error("Error:  beta must be positive");
  } else if (option == "-recompute_timing_after") {
    c.recompute_timing_after = int_value(option);
    if (c.recompute_timing_after < 1)
      error("Error:  recompute_timing_after must be >= 1");
  } else if (option == "-block_delay") {
    delays.block_delay = float_value(option);
  } else if (option == "-intra_cluster_net_delay") {
    delays.intra_cluster_net_delay = float_value(option);
  } else if (option == "-inter_cluster_net_delay") {
    delays.inter_cluster_net_delay = float_value(option);
  } else if (option == "-allow_unrelated_clustering") {
    c.allow_unrelated_clustering = on_off_value(option);
  } else if (option == "-allow_early_exit") {
    c.allow_early_exit = on_off_value(option);
  } else if (option == "-connection_driven") {
    c.connection_driven = on_off_value(option);
  } else if (option == "-power_driven") {
    c.power_driven = on_off_value(option);
  } else if (option == "-activity_in") {
    options_.activity_in = file_value(option);
  } else if (option == "-activity_out") {
    outputs.activity_out = file_value(option);
  } else if (option == "-function_out") {
    outputs.function_out = file_value(option);
  } else if (option == "-report_json") {
    outputs.report_json = file_value(option);
  } else if (option == "-report_dir") {
    outputs.report_dir = file_value(option);
  } else if (option == "-no_clustering") {
    options_.no_clustering = true;
  } else {
    unrecognized(option);
  }
}

} // namespace

// Changes the options in place, and applying it a second time to the same settings changes nothing
// more. It relies on cluster_size and lut_size already having sensible values, which the parser
// checks.
void apply_option_rules(Options& options, Console& console) {
  ArchitectureParams& arch = options.arch;
  ClusterParams& c = options.cluster;
  if (!options.inputs_per_cluster_given) {
    // Multiplied in 64 bits so that an oversized product is seen rather than overflowing: 8 * 4
    // gives 32 inputs, while 1000000000 * 4 exceeds INT32_MAX and is refused.
    int64_t product = int64_t{arch.cluster_size} * options.lut_size;
    if (product > INT32_MAX)
      fail(console.out, "Error:  cluster_size is too large.\n");
    arch.inputs_per_cluster = static_cast<int>(product);
  }
  // Criticality comes from timing analysis, so without it the seed falls back to the block with
  // the most inputs.
  if (!c.timing_driven && c.seed == SeedRule::most_critical)
    c.seed = SeedRule::most_inputs;
  // Whatever -alpha said; -beta is never taken at all (see where it is read).
  if (c.power_driven) {
    // Overwrites a value that the parser has already range-checked, so a bad -alpha is still an
    // error on a power-driven run.
    c.alpha = 0.2f;
    c.beta = 0.8f;
  } else {
    c.beta = 0.0f;
    // The density seed survives only on a power-driven run. The replacement looks at timing_driven
    // itself, so it cannot bring back most_critical after the rule above has ruled it out.
    if (c.seed == SeedRule::highest_density)
      c.seed = c.timing_driven ? SeedRule::most_critical : SeedRule::most_inputs;
  }
}

namespace {

void check_option_combinations(const Options& options, Console& console) {
  const ArchitectureParams& arch = options.arch;
  const OutputPaths& outputs = options.outputs;
  // The fixed lines on standard output; a hint with the values on standard error.
  auto reject = [&](const char* first_line, const char* second_line, const std::string& hint = {}) {
    const std::string message =
        std::string(first_line) + "\n" + (second_line ? std::string(second_line) + "\n" : "");
    console.out << message << std::flush;
    console.err << hint;
    throw RunError(EXIT_ERROR, message);
  };
  if (!options.activity_in.empty() && outputs.activity_out.empty())
    reject("Error: you have specified an input activity file, but", "no output activity file.");
  if (!outputs.activity_out.empty() && options.activity_in.empty())
    reject("Error: you have specified an output activity file, but", "no input activity file.");
  if (!options.activity_in.empty() && options.activity_in == outputs.activity_out)
    reject("Error: you have specified the same name for the input and", "output activity files.");
  const int lut_size = options.lut_size;
  int64_t most_inputs = int64_t{arch.cluster_size} * lut_size;
  if (arch.inputs_per_cluster < lut_size || arch.inputs_per_cluster > most_inputs)
    reject("Error:  Number of input pins must be between lut_size and cluster_size * lut_size.",
           nullptr,
           strprintf("Hint:  -inputs_per_cluster is %d; with -lut_size %d and -cluster_size %d it "
                     "must be between %d and %lld.\n",
                     arch.inputs_per_cluster, lut_size, arch.cluster_size, lut_size,
                     static_cast<long long>(most_inputs)));
  if (arch.clocks_per_cluster < 1 || arch.clocks_per_cluster > arch.cluster_size)
    reject("Error:  Number of clock pins must be between 1 and cluster_size.", nullptr,
           strprintf("Hint:  -clocks_per_cluster is %d; with -cluster_size %d it must be between "
                     "1 and %d.\n",
                     arch.clocks_per_cluster, arch.cluster_size, arch.cluster_size));
  if (options.no_clustering && (arch.inputs_per_cluster != lut_size || arch.cluster_size != 1 ||
                                arch.clocks_per_cluster != 1 || arch.muxes_to_cluster_output_pins))
    reject("Error:  Cluster attributes cannot be specified with ", "-no_clustering enabled.");
}

} // namespace

// Returns only settings that have passed all three stages, with the derived values already filled
// in.
Options parse_command_line(const std::vector<std::string>& args, Console& console) {
  Options options = CommandLineParser(args, console).parse();
  apply_option_rules(options, console);
  check_option_combinations(options, console);
  return options;
}

// The version here is part of the fixed text and separate from PLOXEN_VERSION, which print_version
// uses, so changing one leaves the other as it is.
void print_banner(Console& console) {
  console.out << "\nPloxen Version 4.40\n"
                 "Netlist translator/logic block packer for use with Tarnel\n"
                 "Source completed June 26, 2001; compiled Jul 14 2008.\n\n";
}

// A hand-written summary that shares nothing with kOptionHelp or parse_option, so a change to an
// option has to be carried over here by hand.
void print_usage(Console& console) {
  console.out << "Usage:  ploxen input.blif output.net \n"
                 "\t[-activity_in activity.act] [-activity_out activity.ac2]\n"
                 "\t[-function_out file.fun] [-lut_size <int>]\n"
                 "\t[-cluster_size <int>] [-inputs_per_cluster <int>]\n"
                 "\t[-clocks_per_cluster <int>] [-global_clocks on|off]\n"
                 "\t[-muxes_to_cluster_output_pins on|off]\n"
                 "\t[-hill_climbing on|off]\n"
                 "\t[-timing_driven on|off]\n"
                 "\t[-cluster_seed timing|max_inputs|power] [-alpha <float>] [-beta <float>]\n"
                 "\t[-recompute_timing_after <int>] [-block_delay <float>]\n"
                 "\t[-allow_unrelated_clustering on|off]\n"
                 "\t[-allow_early_exit on|off]\n"
                 "\t[-intra_cluster_net_delay <float>] \n"
                 "\t[-inter_cluster_net_delay <float>] \n"
                 "\t[-connection_driven on|off] \n"
                 "\t[-power_driven on|off] \n"
                 "\t[-no_clustering]\n\n";
}

namespace {

// Text for print_help only; the parser does not read it. The defaults and ranges are typed into
// the strings, so they must be kept in step with the initializers and checks, such as the lut_size
// default of 4 in Options and the limit MAXLUT in parse_option.
const OptionHelp kOptionHelp[] = {
    {"-lut_size <int>", "LUT inputs, 2..7 (default 4)"},
    {"-cluster_size <int>", "logic blocks per cluster (default 1)"},
    {"-inputs_per_cluster <int>",
     "distinct input nets per cluster (default cluster_size * lut_size)"},
    {"-clocks_per_cluster <int>", "clock nets per cluster (default 1)"},
    {"-global_clocks on|off", "clocks on dedicated wiring, written as .global nets (default on)"},
    {"-muxes_to_cluster_output_pins on|off",
     "block outputs reach cluster outputs through muxes (default off)"},
    {"-hill_climbing on|off", "top clusters up past the input limit and back (default on)"},
    {"-timing_driven on|off", "timing criticality in attraction and seeds (default on)"},
    {"-cluster_seed timing|max_inputs|power",
     "cluster seed: most critical, most inputs, or densest (default power)"},
    {"-alpha <float>", "weight of shared nets against criticality, 0..1 (default 0.75)"},
    {"-beta <float>", "read and checked (at least 0), then not used (default none)"},
    {"-recompute_timing_after <int>",
     "blocks clustered between two timing analyses (default 32000)"},
    {"-block_delay <float>", "delay through a logic block (default 0.1)"},
    {"-intra_cluster_net_delay <float>", "delay of a net inside a cluster (default 0.1)"},
    {"-inter_cluster_net_delay <float>", "delay of a net between clusters (default 1.0)"},
    {"-allow_unrelated_clustering on|off",
     "fill clusters with blocks that share no net with them (default on)"},
    {"-allow_early_exit on|off",
     "stop analysing once the critical path is clustered (default off)"},
    {"-connection_driven on|off", "connection counts in the attraction (default off)"},
    {"-power_driven on|off",
     "switching activity in the attraction; sets alpha to 0.2 (default on)"},
    {"-activity_in <file>", "transition density of every net (default none)"},
    {"-activity_out <file>",
     "densities of the clustered netlist; needs -activity_in (default none)"},
    {"-function_out <file>", "truth table of every LUT (default none)"},
    {"-no_clustering", "every logic block a cluster of its own (default off)"},
    {"-report_json <file>", "the run's figures and parameters as JSON (default none)"},
    {"-report_dir <dir>", "directory for the echo, reports and outp/ files (default .)"},
    {"-h, --help", "this help, when it is the only argument"},
    {"-V, --version", "the version, when it is the only argument"},
};

// The message is fixed; what the user may have meant follows on standard error.
void CommandLineParser::unrecognized(const std::string& word) {
  const std::string message = strprintf("Unrecognized option: %s.  Aborting.\n", word.c_str());
  console_.out << message << std::flush;
  console_.err << unrecognized_option_hint(args_, index_, kOptionHelp,
                                           "ploxen input.blif output.net [options]");
  throw RunError(EXIT_ERROR, message);
}

} // namespace

// Puts the option table between fixed paragraphs. These describe behaviour decided elsewhere, such
// as the seed replacements in apply_option_rules, and must follow when that changes.
void print_help(Console& console) {
  std::ostream& out = console.out;
  out << "Usage: ploxen input.blif output.net [options]\n"
         "Packs each LUT of a flat BLIF netlist with the flip-flop it alone feeds into a\n"
         "logic block, clusters the logic blocks and writes the clusters as a .net file.\n"
         "\n"
         "Options (the last of a repeated option counts; without -power_driven the seed\n"
         "power becomes timing, and without -timing_driven timing becomes max_inputs):\n";
  print_option_list(out, kOptionHelp);
  out << "\n"
         "Every run writes input.echo. Clustering runs write two metric files below\n"
         "outp/ and, when timing-driven, ploxen_critical_path.echo and\n"
         "ploxen_critical_length.echo (all of them under -report_dir when given).\n"
         "Exit status: 0 success, 1 error, 255 error in the activity file.\n";
}

void print_version(Console& console) {
  console.out << "ploxen " << PLOXEN_VERSION << "\n";
}

// Expects settings that have been through apply_option_rules, so that it shows what the run uses
// rather than what was typed. A power-driven run, for instance, shows alpha as 0.20 whatever
// -alpha said.
void print_selected_options(const Options& options, Console& console) {
  const ArchitectureParams& arch = options.arch;
  const ClusterParams& c = options.cluster;
  const TimingDelays& delays = options.delays;
  std::ostream& out = console.out;
  out << "Selected options:\n\n";
  print(out, "\tLut Size: %d inputs\n", options.lut_size);
  print(out, "\tCluster Size: %d (LUT+FF) logic block(s) / cluster\n", arch.cluster_size);
  print(out, "\tDistinct Input Pins Per Cluster: %d\n", arch.inputs_per_cluster);
  print(out, "\tClock Pins Per Cluster: %d\n", arch.clocks_per_cluster);
  print(out, "\tClocks Routed Via Dedicated Resource: %s\n", arch.global_clocks ? "Yes" : "No");
  // The answer is inverted, since the setting says that muxes are present while the line asks
  // about direct connections.
  print(out, "\tEach BLE output connected directly to a cluster output: %s\n",
        arch.muxes_to_cluster_output_pins ? "No" : "Yes");
  // Without clustering the seed, attraction and timing settings are left out altogether.
  if (options.no_clustering) {
    out << "\tClustering Step Will NOT Be Performed.\n";
  } else {
    // Any rule other than these two is reported as density, so a new SeedRule value would need its
    // own branch here.
    if (c.seed == SeedRule::most_critical || c.seed == SeedRule::most_inputs)
      print(out, "\tClustering Seed Found Via:  %s\n",
            c.seed == SeedRule::most_critical ? "Most Critical Block" : "Maximum Inputs Used");
    else
      print(out, "\tClustering Seed Found Via: %s\n", "Max Density");
    print(out, "\tHill Climbing During Clustering: %s\n", c.hill_climbing ? "Enabled" : "Disabled");
    print(out, "\tAllow Unrelated Blocks to be Clustered: %s\n",
          c.allow_unrelated_clustering ? "Yes"
                                       : " No (Yes after critical path is fully minimized)");
    print(out, "\tConnection Driven Clustering: %s\n", c.connection_driven ? "On" : "Off");
    print(out, "\tPower Driven Clustering: %s\n", c.power_driven ? "On" : "Off");
    // Alpha, beta and the delays appear only on timing-driven runs, so a power-driven run without
    // timing does not show its alpha and beta.
    if (c.timing_driven) {
      out << "\tTiming Driven Clustering: On\n";
      print(out, "\tTiming Analysis Done Every %d blocks\n", c.recompute_timing_after);
      print(out, "\tAllow Early Exit: %s\n", c.allow_early_exit ? "Yes" : " No");
      print(out, "\tTradeoff Parameter Alpha:%7.2f\n", c.alpha);
      print(out, "\tTradeoff Parameter Beta:%7.2f\n", c.beta);
      print(out, "\tDelay Through Blocks:%7.2f\n", delays.block_delay);
      print(out, "\tIntra Cluster Net Delay:%7.2f\n", delays.intra_cluster_net_delay);
      print(out, "\tInter Cluster Net Delay:%7.2f\n", delays.inter_cluster_net_delay);
    } else {
      out << "\tTiming Driven Clustering: Off\n";
    }
  }
  out << "\n\n";
}

} // namespace ploxen
