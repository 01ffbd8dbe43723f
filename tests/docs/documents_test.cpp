// The documents of each program say what the program says: every line of its --help is a line
// of its manual page (made from that text at build time), and every option of the help is in
// its page under docs/.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "program_output.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

struct ProgramDocs {
  const char* program; // as built, and the name of its manual page
  const char* binary;
  const char* docs_page; // under docs/
};

using man::lines_of;
using man::output_of;

// A line of the page source as it reads: font changes dropped, escaped signs restored.
std::string plain(std::string line) {
  line = std::regex_replace(line, std::regex(R"(\\f[BIR])"), "");
  line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
  line = std::regex_replace(line, std::regex(R"(\\e)"), "\\");
  return std::regex_replace(line, std::regex(R"(^\\&)"), "");
}

std::string trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? "" : line.substr(first);
}

// The words a user types for the options of a help text: "-lut_size" of "  -lut_size <int>",
// both of "  -h, --help".
std::vector<std::string> option_words(const std::vector<std::string>& help) {
  std::vector<std::string> words;
  for (const std::string& line : help) {
    if (!line.starts_with("  -"))
      continue;
    std::istringstream in(line);
    for (std::string word; in >> word && word.starts_with('-');) {
      const bool more = word.ends_with(',');
      words.push_back(more ? word.substr(0, word.size() - 1) : word);
      if (!more)
        break;
    }
  }
  return words;
}

class ProgramDocuments : public ::testing::TestWithParam<ProgramDocs> {};

TEST_P(ProgramDocuments, ManualPageHoldsEveryLineOfTheHelp) {
  const std::vector<std::string> help = lines_of(output_of(GetParam().binary, "--help"));
  ASSERT_GT(help.size(), 5u);
  const std::string page = read_file(std::string(PLOXEN_MAN_DIR) + "/" + GetParam().program + ".1");
  ASSERT_FALSE(page.empty());
  std::set<std::string> page_lines;
  for (const std::string& line : lines_of(page))
    page_lines.insert(plain(line));
  for (std::string line : help) {
    line = trimmed(line);
    for (const char* heading : {"Usage: ", "Exit status: "})
      if (line.starts_with(heading))
        line = line.substr(std::string(heading).size());
    if (line.empty() || line == "Options:")
      continue;
    EXPECT_TRUE(page_lines.count(line)) << "not in the manual page: " << line;
  }
  EXPECT_TRUE(plain(lines_of(page)[0]).starts_with(std::string(".TH ") + GetParam().program + " 1"))
      << page.substr(0, 80);
}

TEST_P(ProgramDocuments, DocsPageNamesEveryOption) {
  const std::vector<std::string> help = lines_of(output_of(GetParam().binary, "--help"));
  const std::string docs =
      read_file(std::string(PLOXEN_SOURCE_DIR) + "/docs/" + GetParam().docs_page);
  ASSERT_FALSE(docs.empty());
  const std::vector<std::string> words = option_words(help);
  ASSERT_GT(words.size(), 3u);
  for (const std::string& word : words) {
    // The word itself, not the start of a longer option ("-lut_size" in "-lut_size_max").
    const std::regex named("(^|[^-A-Za-z0-9_])" + std::regex_replace(word, std::regex("-"), "\\-") +
                           "([^A-Za-z0-9_]|$)");
    EXPECT_TRUE(std::regex_search(docs, named))
        << word << " is not in docs/" << GetParam().docs_page;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramDocuments,
    ::testing::Values(ProgramDocs{"ploxen", PLOXEN_BINARY, "ploxen.md"},
                      ProgramDocs{"ploxen-prep", PLOXEN_PREP_BINARY, "prep.md"},
                      ProgramDocs{"ploxen-check", PLOXEN_CHECK_BINARY, "check.md"}),
    [](const auto& info) { return case_name(info.param.program); });

} // namespace
} // namespace ploxen::test
