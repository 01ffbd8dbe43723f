// The number of threads follows the processors the process may run on, or PLOXEN_THREADS, and
// nothing the program writes depends on it; a PLOXEN_THREADS that is no count ends the run first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/processors.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

namespace fs = std::filesystem;

std::vector<int> allowed_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &set))
        cpus.push_back(cpu);
    }
  }
  return cpus;
}

bool restrict_to(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu : cpus)
    CPU_SET(cpu, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

// The mask is set on a thread of its own, which the count (read on the calling thread) follows;
// the test's other threads keep theirs.
TEST(ThreadCount, FollowsTheAffinityMask) {
  const std::vector<int> cpus = allowed_cpus();
  if (cpus.size() < 2)
    GTEST_SKIP() << "fewer than two processors to choose from";
  EXPECT_EQ(available_processors(), static_cast<int>(cpus.size()));
  std::thread narrowed([&] {
    for (size_t count : {size_t{1}, size_t{2}}) {
      ASSERT_TRUE(restrict_to({cpus.begin(), cpus.begin() + count}));
      EXPECT_EQ(available_processors(), static_cast<int>(count));
    }
  });
  narrowed.join();
}

// Three wide layers of 4-input LUTs, some with flip-flops: enough nets for several metric workers
// (the sweeps' teams are compared with one thread in the timing tests). Every net has a sink:
// each block's first input is the one of the same place in the layer before, and the last layer
// drives the outputs.
std::string wide_netlist() {
  constexpr int kInputs = 2000, kLayers = 3, kWidth = 3000;
  std::mt19937 rng(6);
  auto input = [](int i) { return "i" + std::to_string(i); };
  auto lut = [](int layer, int i) { return "l" + std::to_string(layer) + "_" + std::to_string(i); };
  // Lines must stay short: long pad lists are continued.
  std::string text = ".model wide\n.inputs clk";
  for (int i = 0; i < kInputs; ++i)
    text += (i % 16 == 15 ? " \\\n" : " ") + input(i);
  text += "\n.outputs";
  for (int i = 0; i < kWidth; ++i)
    text += (i % 16 == 15 ? " \\\n" : " ") + lut(kLayers - 1, i);
  text += "\n";
  for (int layer = 0; layer < kLayers; ++layer) {
    const int sources = layer == 0 ? kInputs : kWidth;
    for (int i = 0; i < kWidth; ++i) {
      std::vector<int> picked{i % sources};
      while (picked.size() < 4) {
        const int source = static_cast<int>(rng() % sources);
        if (std::find(picked.begin(), picked.end(), source) == picked.end())
          picked.push_back(source);
      }
      text += ".names";
      for (int source : picked)
        text += " " + (layer == 0 ? input(source) : lut(layer - 1, source));
      const bool registered = rng() % 4 == 0;
      const std::string out = lut(layer, i);
      text += " " + out + (registered ? "_d" : "") + "\n1-1- 1\n-11- 1\n";
      if (registered)
        text += ".latch " + out + "_d " + out + " re clk 0\n";
    }
  }
  return text + ".end\n";
}

// Runs the program in `dir` on the given processors, with PLOXEN_THREADS set to `budget` unless
// it is null; standard output goes to "stdout.txt".
int run_on(const fs::path& dir, const std::vector<int>& cpus, const char* budget = nullptr) {
  pid_t pid = ::fork();
  if (pid == 0) {
    const bool set = budget == nullptr ? unsetenv("PLOXEN_THREADS") == 0
                                       : setenv("PLOXEN_THREADS", budget, 1) == 0;
    if (!set || !restrict_to(cpus) || ::chdir(dir.c_str()) != 0 ||
        std::freopen("stdout.txt", "w", stdout) == nullptr)
      ::_exit(126);
    ::execl(PLOXEN_BINARY, PLOXEN_BINARY, "wide.blif", "wide.net", "-cluster_size", "10",
            "-inputs_per_cluster", "22", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int raw = -1;
  ::waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// On one processor, on all, and with budgets of one thread, of two and of more threads than
// there are processors.
TEST(ThreadCount, OneProcessorOrManyWriteTheSameBytes) {
  const std::vector<int> cpus = allowed_cpus();
  if (cpus.size() < 2)
    GTEST_SKIP() << "fewer than two processors to choose from";
  ScratchDir scratch;
  const std::string netlist = wide_netlist();
  struct Run {
    const char* dir;
    std::vector<int> cpus;
    const char* budget;
  };
  const std::string more = std::to_string(cpus.size() + 3);
  const std::vector<Run> runs = {{"one", {cpus.front()}, nullptr},
                                 {"all", cpus, nullptr},
                                 {"budget1", cpus, "1"},
                                 {"budget2", cpus, "2"},
                                 {"budget_more", {cpus.front()}, more.c_str()}};
  for (const Run& run : runs) {
    fs::create_directories(fs::path(run.dir) / "outp");
    write_file(fs::path(run.dir) / "wide.blif", netlist);
    ASSERT_EQ(run_on(scratch.path() / run.dir, run.cpus, run.budget), 0)
        << read_file(fs::path(run.dir) / "stdout.txt");
  }
  for (const Run& run : runs) {
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator("one")) {
      if (!entry.is_regular_file())
        continue;
      const fs::path other = run.dir / fs::relative(entry.path(), "one");
      EXPECT_EQ(read_file(entry.path()), read_file(other)) << other;
      ++compared;
    }
    EXPECT_GE(compared, 6); // stdout, .net, the echo, both reports and both metric files
  }
}

// The budget is checked before the netlist is read: nothing is written but the option echo and
// the message.
TEST(ThreadCount, BudgetThatIsNoCountEndsTheRunBeforeReading) {
  ScratchDir scratch;
  write_file("wide.blif", wide_netlist());
  for (const char* budget : {"0", "many"}) {
    SCOPED_TRACE(budget);
    ASSERT_EQ(run_on(scratch.path(), allowed_cpus(), budget), 1);
    const std::string out = read_file("stdout.txt");
    const std::string message = "Error:  PLOXEN_THREADS must be a positive whole number of "
                                "threads, not \"" +
                                std::string(budget) + "\".\n";
    ASSERT_GE(out.size(), message.size());
    EXPECT_EQ(out.substr(out.size() - message.size()), message);
    EXPECT_FALSE(file_exists("input.echo"));
    EXPECT_FALSE(file_exists("wide.net"));
  }
}

} // namespace
} // namespace ploxen::test
