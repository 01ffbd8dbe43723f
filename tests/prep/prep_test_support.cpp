/*
 * Runs ploxen-prep inside the test process and outside tools through the shell, and judges
 * netlists with ABC, ploxen and its checker. Files are named relative to the current directory and
 * reused from call to call, so a test should enter a scratch directory first.
 */
#include "prep/prep_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "prep/prep.h"
#include "support/console.h"

namespace ploxen::test {

// The program name is put in front because the arguments proper start at index 1, as in main.
RunResult run_prep(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Console console{out, err};
  std::vector<std::string> argv{"ploxen-prep"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult result;
  result.status = prep::run_ploxen_prep(argv, console);
  result.out = out.str();
  result.err = err.str();
  return result;
}

// Both streams go to command.log, which each call overwrites. The result is the raw value of
// std::system, so compare it only with 0.
int run_command(const std::string& command, std::string* output) {
  const std::string full = command + " > command.log 2>&1";
  const int status = std::system(full.c_str());
  if (output)
    *output = read_file("command.log");
  return status;
}

// The verdict comes from the text, not from the status. A missing tool or an unreadable file never
// prints the phrase and so counts as not equivalent.
bool abc_equivalent(const std::string& first, const std::string& second, std::string* log) {
  std::string text;
  run_command("berkeley-abc -c 'cec " + first + " " + second + "'", &text);
  if (log)
    *log = text;
  return text.find("Networks are equivalent") != std::string::npos;
}

// The line .latch d q re clk 0 makes q an input, q__next an output, and adds a buffer from d to
// q__next. Clock, type and initial value are dropped, so they are not compared.
std::string cut_latches(const std::string& blif) {
  // Logical lines (continuations joined); latch lines become a port pair and a buffer.
  std::istringstream in(blif);
  std::string out, joined, extra_inputs, extra_outputs, buffers;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (!line.empty() && line.back() == '\\') {
      joined += line.substr(0, line.size() - 1) + " ";
      continue;
    }
    line = joined + line;
    joined.clear();
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string t; words >> t;)
      tokens.push_back(t);
    if (!tokens.empty() && tokens[0] == ".latch") {
      extra_inputs += " " + tokens[2];
      extra_outputs += " " + tokens[2] + "__next";
      buffers += ".names " + tokens[1] + " " + tokens[2] + "__next\n1 1\n";
      continue;
    }
    // Held back so that the added ports and buffers land before the end, which works for a text
    // with a single model.
    if (!tokens.empty() && tokens[0] == ".end")
      continue;
    out += line + "\n";
  }
  if (!extra_inputs.empty())
    out += ".inputs" + extra_inputs + "\n.outputs" + extra_outputs + "\n" + buffers;
  return out + ".end\n";
}

// Expects prepared.blif in the current directory and leaves rebuilt.blif there for the caller. The
// function file written while packing is what the checker reads to restore the logic.
void pack_and_rebuild(const std::vector<std::string>& options,
                      const std::vector<std::string>& check_options) {
  std::vector<std::string> args{"prepared.blif", "packed.net", "-function_out", "packed.fun"};
  args.insert(args.end(), options.begin(), options.end());
  const RunResult packed = run_program(args);
  ASSERT_EQ(packed.status, 0) << packed.out;
  std::string command = std::string(PLOXEN_CHECK_BINARY) +
                        " prepared.blif packed.net -function_in packed.fun -blif_out rebuilt.blif";
  for (const std::string& option : check_options)
    command += " " + option;
  std::string log;
  ASSERT_EQ(run_command(command, &log), 0) << log;
}

void expect_ploxen_accepts(const std::string& blif_path, int lut_size) {
  // An existing directory is no error, so this may be called again in the same place.
  std::filesystem::create_directories("outp");
  const std::string k = std::to_string(lut_size);
  // Both runs use EXPECT, so a failure without clustering does not hide the clustered result.
  RunResult flat = run_program({blif_path, "flat.net", "-lut_size", k, "-no_clustering"});
  EXPECT_EQ(flat.status, 0) << blif_path << " -no_clustering:\n" << flat.out << flat.err;
  RunResult clustered = run_program({blif_path, "clustered.net", "-lut_size", k, "-cluster_size",
                                     "4", "-inputs_per_cluster", "10"});
  EXPECT_EQ(clustered.status, 0) << blif_path << " clustered:\n" << clustered.out << clustered.err;
}

} // namespace ploxen::test
