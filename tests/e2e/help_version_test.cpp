// --help, -h, --version and -V of the three programs, run as the programs themselves: what they
// print and where, their status, where on the command line they count, and that the help lists
// every option of the usage text, only options the program takes, and the defaults it really uses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>

#include "support/test_support.h"
#include "support/version.h"

namespace ploxen::test {
namespace {

struct Program {
  const char* name;
  const char* binary;
};

const Program kPrograms[] = {
    {"ploxen", PLOXEN_BINARY},
    {"ploxen-prep", PLOXEN_PREP_BINARY},
    {"ploxen-check", PLOXEN_CHECK_BINARY},
};

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

ProgramRun run(const Program& program, const std::string& args) {
  const std::string command =
      std::string(program.binary) + " " + args + " > stdout.txt 2> stderr.txt";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file("stdout.txt"), read_file("stderr.txt")};
}

TEST(HelpAndVersion, AnswerOnStandardOutputWithStatusZero) {
  ScratchDir dir;
  for (const Program& program : kPrograms) {
    for (const char* flag : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(program.name) + " " + flag);
      const ProgramRun r = run(program, flag);
      EXPECT_EQ(r.status, 0);
      // No banner in front: the help is the whole output.
      EXPECT_EQ(r.out.rfind(std::string("Usage: ") + program.name + " ", 0), 0u) << r.out;
      EXPECT_EQ(r.err, "");
    }
    for (const char* flag : {"--version", "-V"}) {
      SCOPED_TRACE(std::string(program.name) + " " + flag);
      const ProgramRun r = run(program, flag);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, std::string(program.name) + " " + PLOXEN_VERSION + "\n");
      EXPECT_EQ(r.err, "");
    }
  }
  // The version line and ploxen's banner name the same release.
  EXPECT_NE(run(kPrograms[0], "").out.find(std::string("Ploxen Version ") + PLOXEN_VERSION + "\n"),
            std::string::npos);
}

// ploxen and ploxen-check take their files by position, so a flag counts only alone; ploxen-prep
// takes options anywhere, so the flag counts wherever an option word may stand.
TEST(HelpAndVersion, CountOnlyWhereTheProgramTakesThem) {
  ScratchDir dir;
  write_file("in.blif", ".model m\n.inputs a\n.outputs a\n.end\n");
  const struct {
    int program;
    const char* args;
    int status;
    const char* out_has; // on standard output, or on standard error for prep's usage errors
  } cases[] = {
      {0, "in.blif out.net -h", 1, "Unrecognized option: -h.  Aborting.\n"},
      {0, "in.blif out.net --version", 1, "Unrecognized option: --version.  Aborting.\n"},
      {0, "--help extra.net", 1, "Error opening file --help for r access.\n"},
      {2, "in.blif in.net -V", 2, "Unrecognized option: -V.\n"},
      {2, "-h in.net", 1, "Error:  cannot read the netlist -h.\n"},
      {1, "in.blif out.blif --help", 0, "Usage: ploxen-prep input.blif output.blif"},
      {1, "-V in.blif", 0, "ploxen-prep 4.40\n"},
      {1, "-lut_size 9 --help", 2, "-lut_size takes an integer from 2 to 7"},
      {1, "in.blif -clock --help", 2, "an input and an output file are needed."}, // a clock name
  };
  for (const auto& c : cases) {
    const Program& program = kPrograms[c.program];
    SCOPED_TRACE(std::string(program.name) + " " + c.args);
    const ProgramRun r = run(program, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE((r.out + r.err).find(c.out_has), std::string::npos) << r.out << r.err;
    if (c.status != 0) {
      EXPECT_EQ(r.out.find("Usage: " + std::string(program.name) + " "), std::string::npos);
    }
  }
  EXPECT_FALSE(file_exists("out.blif"));
}

// The option words of a usage text: every word that starts with "-" and a letter.
std::set<std::string> usage_options(const std::string& usage) {
  std::set<std::string> options;
  const std::regex word("(^|[\\s\\[])(-[a-z][a-z_]*)");
  for (auto it = std::sregex_iterator(usage.begin(), usage.end(), word);
       it != std::sregex_iterator(); ++it)
    options.insert((*it)[2]);
  return options;
}

// Each option of the help: its option line (without the indent) and its meaning line.
std::vector<std::pair<std::string, std::string>> help_entries(const std::string& help) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::istringstream in(help);
  std::string line, meaning;
  while (std::getline(in, line))
    if (line.rfind("  -", 0) == 0 && std::getline(in, meaning))
      entries.emplace_back(line.substr(2), meaning);
  return entries;
}

TEST(HelpAndVersion, HelpGivesEveryOptionOfTheUsageWithItsDefault) {
  ScratchDir dir;
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    const ProgramRun usage = run(program, "");
    const std::string help = run(program, "--help").out;
    std::set<std::string> listed;
    std::vector<std::string> typed; // each option as it would be typed with a value
    for (const auto& [option, meaning] : help_entries(help)) {
      listed.insert(option.substr(0, option.find_first_of(" ,")));
      if (option.find(',') == std::string::npos)
        typed.push_back(option.substr(0, option.find(' ')) +
                        (option.find(' ') == std::string::npos ? "" : " 1"));
      EXPECT_EQ(meaning.rfind("      ", 0), 0u) << option;
      if (option.find("--") == std::string::npos) {
        EXPECT_TRUE(std::regex_search(meaning, std::regex(R"(\(default [^)]+\)$)"))) << meaning;
      }
    }
    for (const std::string& option : usage_options(usage.out + usage.err))
      EXPECT_TRUE(listed.count(option)) << option << " is missing from the help";
    // And the other way round: the program takes every option the help lists.
    for (const std::string& option : typed) {
      const ProgramRun r = run(program, "missing.blif missing.net " + option);
      EXPECT_EQ((r.out + r.err).find("nrecognized option"), std::string::npos) << r.out << r.err;
      EXPECT_EQ((r.out + r.err).find("unknown option"), std::string::npos) << r.out << r.err;
    }
    EXPECT_TRUE(listed.count("-h") && listed.count("-V"));
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
      EXPECT_LE(line.size(), 79u) << line;
  }
}

// Giving an option its documented default changes nothing that the selected-options echo shows,
// in a power-driven run and in one that is not (where alpha and the seed rule show).
TEST(HelpAndVersion, PloxenDefaultsInTheHelpAreTheDefaults) {
  ScratchDir dir;
  const std::string help = run(kPrograms[0], "--help").out;
  int compared = 0;
  for (const auto& [option, meaning] : help_entries(help)) {
    std::smatch value;
    if (!std::regex_search(meaning, value, std::regex(R"(\(default ([^ )]+)\)$)")))
      continue;
    const std::string word = option.substr(0, option.find(' '));
    if (option.find(' ') == std::string::npos || value[1] == "none")
      continue; // a flag without a value, or a file that is not written
    for (const std::vector<std::string>& base :
         {std::vector<std::string>{}, std::vector<std::string>{"-power_driven", "off"}}) {
      if (!base.empty() && base[0] == word)
        continue;
      std::vector<std::string> plain{"missing.blif", "out.net"};
      plain.insert(plain.end(), base.begin(), base.end());
      std::vector<std::string> given = plain;
      given.insert(given.end(), {word, value[1]});
      SCOPED_TRACE(word + " " + std::string(value[1]));
      EXPECT_EQ(run_program(given).out, run_program(plain).out);
      ++compared;
    }
  }
  EXPECT_GE(compared, 30); // the pattern found the options' defaults
}

} // namespace
} // namespace ploxen::test
