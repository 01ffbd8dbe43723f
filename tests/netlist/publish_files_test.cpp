// Publishing output files whole: a regular file or a new path is replaced through a temporary
// of its own, a link is followed to its file, special files are written in place, and a run that
// cannot write every file leaves none of them (nor a temporary) behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/file_io.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

// The names in the working directory, sorted.
std::vector<std::string> listing() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::current_path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PublishFiles, RegularFilesAndLinksAreReplacedWhole) {
  ScratchDir dir;
  write_file("old.txt", "old contents\n");
  ::chmod("old.txt", 0640);
  write_file("target.txt", "before\n");
  fs::create_symlink("target.txt", "link.txt");
  fs::create_symlink("created.txt", "dangling.txt");
  ASSERT_EQ(publish_files({{"new.txt", "new\n"},
                           {"old.txt", "replaced\n"},
                           {"link.txt", "through the link\n"},
                           {"dangling.txt", "made by the link\n"}}),
            -1);
  EXPECT_EQ(read_file("new.txt"), "new\n");
  EXPECT_EQ(read_file("old.txt"), "replaced\n");
  EXPECT_EQ(fs::status("old.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(fs::is_symlink("link.txt"));
  EXPECT_EQ(read_file("target.txt"), "through the link\n");
  EXPECT_TRUE(fs::is_symlink("dangling.txt"));
  EXPECT_EQ(read_file("created.txt"), "made by the link\n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"created.txt", "dangling.txt", "link.txt",
                                                 "new.txt", "old.txt", "target.txt"}));
}

TEST(PublishFiles, SpecialFilesAreWrittenInPlace) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  std::string received;
  std::thread reader([&] { received = read_file("pipe"); });
  EXPECT_EQ(publish_files({{"pipe", "through the pipe\n"}}), -1);
  reader.join();
  EXPECT_EQ(received, "through the pipe\n");
  EXPECT_EQ(fs::status("pipe").type(), fs::file_type::fifo);
  EXPECT_EQ(listing(), std::vector<std::string>{"pipe"});
}

// Whichever file fails, the others are not published and no temporary stays; /dev/full stays
// the device it is.
TEST(PublishFiles, AFailureLeavesNoFile) {
  ScratchDir dir;
  fs::create_directory("folder");
  write_file("kept.txt", "as it was\n");
  const std::vector<std::string> failing = {"folder", "no_such_dir/x.txt", "/dev/full"};
  for (const std::string& bad : failing) {
    if (bad == "/dev/full" && !file_exists("/dev/full"))
      continue;
    SCOPED_TRACE(bad);
    EXPECT_EQ(publish_files({{"first.txt", "first\n"}, {bad, "x\n"}, {"kept.txt", "new\n"}}), 1);
    EXPECT_EQ(publish_files({{bad, "x\n"}, {"first.txt", "first\n"}}), 0);
    EXPECT_EQ(listing(), (std::vector<std::string>{"folder", "kept.txt"}));
    EXPECT_EQ(read_file("kept.txt"), "as it was\n");
  }
  if (file_exists("/dev/full")) {
    EXPECT_EQ(fs::status("/dev/full").type(), fs::file_type::character);
  }
}

// Writers of one path at the same time: each publication is one writer's text, whole.
TEST(PublishFiles, ConcurrentWritersOfOnePathNeverMix) {
  ScratchDir dir;
  std::vector<std::string> texts;
  for (int t = 0; t < 8; ++t)
    texts.push_back(std::string(100000 + t, static_cast<char>('a' + t)));
  for (int round = 0; round < 20; ++round) {
    std::vector<int> results(texts.size(), 0);
    std::vector<std::thread> writers;
    for (size_t t = 0; t < texts.size(); ++t)
      writers.emplace_back([&, t] { results[t] = publish_files({{"out.txt", texts[t]}}); });
    for (std::thread& writer : writers)
      writer.join();
    EXPECT_EQ(results, std::vector<int>(texts.size(), -1));
    const std::string published = read_file("out.txt");
    EXPECT_NE(std::find(texts.begin(), texts.end(), published), texts.end());
    ASSERT_EQ(listing(), std::vector<std::string>{"out.txt"});
  }
}

// An output file published whole: its path keeps the earlier file, permissions and all, until
// the new one is closed; a run that ends with it open leaves neither.
TEST(WholeOutputFile, AppearsOnlyWhenClosedAndKeepsThePermissions) {
  ScratchDir dir;
  std::ostringstream out, err;
  Console console{out, err};
  write_file("report.txt", "earlier run\n");
  ::chmod("report.txt", 0640);
  {
    OutputFile file("report.txt", console, OutputFile::Publish::whole);
    file.write(std::string(200000, 'x')); // past the buffer: on disk, under its temporary name
    EXPECT_EQ(read_file("report.txt"), "earlier run\n");
    file.close();
  }
  EXPECT_EQ(read_file("report.txt"), std::string(200000, 'x'));
  EXPECT_EQ(fs::status("report.txt").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    OutputFile file("report.txt", console, OutputFile::Publish::whole);
    file.write("cut short\n");
  } // the run ended early: neither the part written nor the earlier file is left
  EXPECT_EQ(listing(), std::vector<std::string>{});
}

// A descriptor's name (/dev/fd/N, /dev/stdout) is written into the file the descriptor holds,
// which a shell's redirection shares: never replaced by a new file.
TEST(WholeOutputFile, DescriptorNamesAreWrittenInPlace) {
  ScratchDir dir;
  std::ostringstream out, err;
  Console console{out, err};
  const int held = ::open("held.txt", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  struct stat before;
  ASSERT_EQ(::fstat(held, &before), 0);
  OutputFile file("/dev/fd/" + std::to_string(held), console, OutputFile::Publish::whole);
  file.write("through the descriptor\n");
  file.close();
  struct stat now;
  ASSERT_EQ(::stat("held.txt", &now), 0);
  EXPECT_EQ(now.st_ino, before.st_ino);
  EXPECT_EQ(read_file("held.txt"), "through the descriptor\n");
  ::close(held);
  EXPECT_EQ(listing(), std::vector<std::string>{"held.txt"});
}

} // namespace
} // namespace ploxen::test
