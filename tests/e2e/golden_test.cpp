// End-to-end golden runs: every case under tests/fixtures/e2e/<case>/ holds
//   cmd               the arguments, separated by blanks
//   dirs              (optional) directories to create in the working directory first
//   input/            files copied into the working directory before the run
//   expected/stdout   standard output, byte for byte
//   expected/status   the exit status
//   expected/files/   every file the run writes, byte for byte (and no other file may appear)
//   check_cmd         (optional) ploxen-check's arguments, run after ploxen in the same directory;
//                     its standard output and status are expected/check_stdout and check_status,
//                     and the files it writes belong to expected/files/ too
// A run report (a file ending in ".json") is compared byte for byte up to its "time" object,
// the one part of it that differs between runs.
// A run that succeeds must also pass ploxen-check.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "check/check_run.h"
#include "support/net_check.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

fs::path cases_dir() {
  return fixture_dir() / "e2e";
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  if (!fs::exists(cases_dir()))
    return names;
  for (const auto& entry : fs::directory_iterator(cases_dir()))
    if (entry.is_directory())
      names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> split_words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;)
    words.push_back(word);
  return words;
}

std::set<std::string> files_under(const fs::path& root) {
  std::set<std::string> files;
  if (!fs::exists(root))
    return files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      files.insert(fs::relative(entry.path(), root).generic_string());
  return files;
}

// The report with its "time" object, the last member, cut off.
std::string without_time(const std::string& report) {
  const size_t time = report.find("\n  \"time\": ");
  return time == std::string::npos ? report : report.substr(0, time);
}

std::string compared_part(const std::string& file, const std::string& contents) {
  return file.ends_with(".json") ? without_time(contents) : contents;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, MatchesEveryByte) {
  const fs::path source = cases_dir() / GetParam();
  ScratchDir dir;
  if (fs::exists(source / "dirs"))
    for (const std::string& d : split_words(read_file(source / "dirs")))
      fs::create_directories(d);
  if (fs::exists(source / "input"))
    fs::copy(source / "input", dir.path(), fs::copy_options::recursive);
  const std::set<std::string> inputs = files_under(dir.path());

  RunResult result = run_program(split_words(read_file(source / "cmd")));

  EXPECT_EQ(result.out, read_file(source / "expected" / "stdout"));
  EXPECT_EQ(std::to_string(result.status),
            split_words(read_file(source / "expected" / "status")).at(0));
  if (fs::exists(source / "check_cmd")) {
    std::vector<std::string> args{"ploxen-check"};
    for (const std::string& word : split_words(read_file(source / "check_cmd")))
      args.push_back(word);
    std::ostringstream out, err;
    Console console{out, err};
    const int status = check::run_ploxen_check(args, console);
    EXPECT_EQ(out.str(), read_file(source / "expected" / "check_stdout"));
    EXPECT_EQ(std::to_string(status),
              split_words(read_file(source / "expected" / "check_status")).at(0));
  }
  std::set<std::string> written;
  for (const std::string& file : files_under(dir.path()))
    if (!inputs.count(file))
      written.insert(file);
  const fs::path expected_files = source / "expected" / "files";
  EXPECT_EQ(written, files_under(expected_files));
  for (const std::string& file : files_under(expected_files))
    EXPECT_EQ(compared_part(file, read_file(file)),
              compared_part(file, read_file(expected_files / file)))
        << "file " << file;
  if (result.status == 0) {
    const NetCheckResult check = check_ploxen_output(split_words(read_file(source / "cmd")));
    EXPECT_EQ(check.status, 0) << "ploxen-check:\n" << check.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, ::testing::ValuesIn(case_names()),
                         [](const auto& info) { return info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

} // namespace
} // namespace ploxen::test
