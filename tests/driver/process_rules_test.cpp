// The rules all three programs share as processes: standard output that cannot be written (a
// full device, a pipe nobody reads) is status 1 with a message, running out of memory is one
// message and an abort, and endless input ends at once in bounded memory.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define PLOXEN_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLOXEN_UNDER_ASAN 1
#endif
#endif

namespace ploxen::test {
namespace {

const char* kNetlist =
    ".model m\n.inputs a b clk\n.outputs q\n.names a b d\n11 1\n.latch d q re clk 0\n.end\n";

struct Program {
  const char* name;
  const char* binary;
  std::vector<std::string> args; // run in a directory holding m.blif and m.net
};

const Program kPrograms[] = {
    {"ploxen", PLOXEN_BINARY, {"m.blif", "other.net", "-no_clustering"}},
    {"ploxen-prep", PLOXEN_PREP_BINARY, {"m.blif", "out.blif"}},
    {"ploxen-check", PLOXEN_CHECK_BINARY, {"m.blif", "m.net"}},
};

// The working directory of every case: the netlist and its unclustered .net file.
void write_inputs() {
  write_file("m.blif", kNetlist);
  const RunResult packed = run_program({"m.blif", "m.net", "-no_clustering"});
  ASSERT_EQ(packed.status, 0) << packed.out;
}

struct Child {
  int status = -1; // the wait status
  std::string err; // what it wrote on standard error
};

// Runs the binary with standard output on `out_fd` (after SIGPIPE is set back to its default,
// as a shell leaves it) and, when `memory_kb` is not 0, under that address-space limit.
Child run_child(const char* binary, const std::vector<std::string>& args, int out_fd,
                long memory_kb = 0) {
  std::vector<std::string> words{binary};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  const int err_fd = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGPIPE, SIG_DFL);
    if (memory_kb > 0) {
      const rlimit limit{static_cast<rlim_t>(memory_kb) * 1024,
                         static_cast<rlim_t>(memory_kb) * 1024};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Child child;
  ::waitpid(pid, &child.status, 0);
  ::close(err_fd);
  child.err = read_file("err.txt");
  return child;
}

TEST(ProcessRules, StandardOutputThatCannotBeWrittenIsStatusOneWithAMessage) {
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    ScratchDir dir;
    write_inputs();
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::close(ends[0]); // nobody will ever read
    std::vector<int> outs{ends[1]};
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full >= 0)
      outs.push_back(full);
    for (int out : outs) {
      const Child child = run_child(program.binary, program.args, out);
      ASSERT_TRUE(WIFEXITED(child.status)) << "signal " << WTERMSIG(child.status);
      EXPECT_EQ(WEXITSTATUS(child.status), 1);
      EXPECT_EQ(child.err, "Error:  could not write standard output.\n");
      ::close(out);
    }
  }
}

// A chain of buffers far larger than the memory the programs are given.
std::string long_chain_netlist() {
  std::string text = ".model chain\n.inputs n0\n.outputs n300000\n";
  for (int i = 1; i <= 300000; ++i)
    text += ".names n" + std::to_string(i - 1) + " n" + std::to_string(i) + "\n1 1\n";
  return text + ".end\n";
}

TEST(ProcessRules, RunningOutOfMemoryPrintsOneMessageAndAborts) {
#ifdef PLOXEN_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer needs more address space than the limit allows";
#endif
  ScratchDir dir;
  write_inputs();
  write_file("chain.blif", long_chain_netlist());
  const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  for (const Program& program : kPrograms) {
    SCOPED_TRACE(program.name);
    std::vector<std::string> args = program.args;
    args[0] = "chain.blif";
    const Child child = run_child(program.binary, args, out, 60000);
    ASSERT_TRUE(WIFSIGNALED(child.status)) << "exit status " << WEXITSTATUS(child.status) << "\n"
                                           << child.err;
    EXPECT_EQ(WTERMSIG(child.status), SIGABRT);
    EXPECT_EQ(child.err, "Error:  Unable to malloc memory.  Aborting.\n");
  }
  ::close(out);
}

// Runs a shell command line under a memory limit (none under AddressSanitizer) and a time limit;
// its exit status, with standard output and error in out.txt.
int run_limited(const std::string& command) {
#ifdef PLOXEN_UNDER_ASAN
  const std::string limit;
#else
  const std::string limit = "ulimit -v 400000; ";
#endif
  const std::string full = "bash -c '" + limit + "timeout 60 " + command + "' > out.txt 2>&1";
  const int raw = std::system(full.c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(ProcessRules, EndlessInputEndsAtTheFirstBadLine) {
  ScratchDir dir;
  write_inputs();
  const std::string prep = PLOXEN_PREP_BINARY, check = PLOXEN_CHECK_BINARY;
  const struct {
    std::string command;
    std::string message;
  } cases[] = {
      {prep + " /dev/zero out.blif",
       "ploxen-prep: error: /dev/zero:1: the line holds a NUL byte.\n"},
      {"bash -c \"yes | tr -d \\\"\\n\\\" | " + prep + " /dev/stdin out.blif\"",
       "ploxen-prep: error: /dev/stdin:1: the line is longer than 16777216 characters.\n"},
      {check + " m.blif /dev/zero", "Error in /dev/zero, line 1: the line holds a NUL byte"},
      {check + " m.blif m.net -function_in /dev/zero",
       "Error in /dev/zero, line 1: the line holds a NUL byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(run_limited(c.command), 1);
    EXPECT_NE(read_file("out.txt").find(c.message), std::string::npos) << read_file("out.txt");
    EXPECT_FALSE(file_exists("out.blif"));
  }
}

} // namespace
} // namespace ploxen::test
