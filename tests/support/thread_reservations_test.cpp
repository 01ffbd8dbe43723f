// What each thread of a run reserves stays small: a worker adds about its stack to the address
// space, not a malloc arena of its own (64 MB) or a default stack (8 MB), so the `ulimit -v` a run
// needs grows by a few MB per thread of its budget. Sanitizers reserve address space of their
// own, so these tests skip under them.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/random_blif.h"
#include "support/test_support.h"
#include "support/thread_pool.h"

namespace ploxen::test {
namespace {

#ifdef PLOXEN_SANITIZED_STACKS
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A few MB per thread: its stack, its share of malloc's bookkeeping, what it formats or searches.
constexpr long kAllowedKbPerThread = 4 << 10;

long vm_size_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmSize:", 0) == 0)
      return std::stol(line.substr(7));
  }
  return -1;
}

// Every worker allocates (which is where malloc would give it an arena) and holds on until all
// have, so that all are there when the address space is measured.
struct Holding {
  std::atomic<int> holding{0};
  std::atomic<int> returned{0};
  std::atomic<bool> release{false};
};

void allocate_and_hold(void* context, uint64_t, int) {
  Holding& share = *static_cast<Holding*>(context);
  std::vector<char> bytes(64 << 10, 1);
  share.holding.fetch_add(1);
  while (!share.release.load())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  share.returned.fetch_add(bytes[0]);
}

template <class Condition> void wait_for(const Condition& done) {
  while (!done())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(ThreadReservations, EachWorkerAddsLittleMoreThanItsStack) {
  if (kSanitized)
    GTEST_SKIP() << "sanitizers reserve address space of their own";
  bound_memory_reserved_per_thread();
  for (int budget : {2, 5, 9}) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    ThreadPool pool(budget);
    Holding share;
    const long before = vm_size_kb();
    const int lent = pool.lend(budget - 1, {allocate_and_hold, nullptr, &share, 0});
    ASSERT_EQ(lent, budget - 1) << "the system gave fewer threads";
    wait_for([&] { return share.holding.load() == lent; });
    const long grown = vm_size_kb() - before;
    share.release = true;
    wait_for([&] { return share.returned.load() == lent; });
    EXPECT_LE(grown, lent * kAllowedKbPerThread) << "kB for " << lent << " workers";
  }
}

// Runs the program on "big.blif" in `dir` under an address-space limit, with this budget.
int run_limited(const std::string& dir, long limit_mb, int threads) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit limit{static_cast<rlim_t>(limit_mb) << 20, static_cast<rlim_t>(limit_mb) << 20};
    const std::string budget = std::to_string(threads);
    if (::chdir(dir.c_str()) != 0 || setenv("PLOXEN_THREADS", budget.c_str(), 1) != 0 ||
        std::freopen("stdout.txt", "w", stdout) == nullptr ||
        std::freopen("/dev/null", "w", stderr) == nullptr || setrlimit(RLIMIT_AS, &limit) != 0)
      ::_exit(126);
    ::execl(PLOXEN_BINARY, PLOXEN_BINARY, "big.blif", "big.net", "-cluster_size", "10",
            "-inputs_per_cluster", "22", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int raw = -1;
  ::waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The least limit (to 8 MB) a run on one thread needs is found first; a run with a budget of
// several threads then succeeds, with the same bytes, under that limit and a few MB per thread.
// (A run short of address space for a thread goes on with fewer, so it is the test above that
// shows what each thread takes; this one shows that the limit is one a user can rely on.)
TEST(ThreadReservations, AddressSpaceLimitARunNeedsGrowsByAFewMBPerThread) {
  if (kSanitized)
    GTEST_SKIP() << "sanitizers reserve address space of their own";
  ScratchDir scratch;
  // Enough nets for the echo's helpers and several metric workers.
  std::mt19937 rng(28);
  RandomBlifShape shape;
  shape.num_inputs = 300;
  shape.num_luts = 14000;
  shape.num_paired_luts = 3000;
  shape.num_lone_latches = 500;
  shape.decorate = false;
  write_file("big.blif", random_blif(shape, rng).blif);
  long low = 8, high = 520; // fails at low, succeeds at high
  ASSERT_EQ(run_limited(".", high, 1), 0) << read_file("stdout.txt");
  const std::string expected = read_file("big.net");
  while (high - low > 8) {
    const long middle = (low + high) / 2;
    (run_limited(".", middle, 1) == 0 ? high : low) = middle;
  }
  for (int threads : {2, 8}) {
    SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(high) + " MB for one");
    ASSERT_EQ(run_limited(".", high + threads * (kAllowedKbPerThread >> 10), threads), 0)
        << read_file("stdout.txt");
    EXPECT_EQ(read_file("big.net"), expected);
  }
}

} // namespace
} // namespace ploxen::test
