// read_bench: times the read stage alone, against its floor and the two-pass reader it replaced.
//
//   read_bench NETLIST.blif [-lut_size K] [-rounds R] [-only floor|reader|two_pass]
//
// Every round runs, in turn: the floor (reading the file into memory and splitting every line
// into its tokens, as any reader must), the reader as the program runs it (file, parse, checks)
// and the two-pass reader kept as the tests' oracle (file, parse, checks). Each prints its wall
// time and the CPU time of the process spent in it, and the ratio of the reader to the floor and
// to the two-pass reader. With -only, one of them alone, so that the peak memory printed at the
// end is its own.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "bench_measures.h"
#include "netlist/blif_reader.h"
#include "support/console.h"
#include "support/file_io.h"
#include "support/line_reader.h"
#include "two_pass_blif_parser.h"

namespace {

using namespace ploxen;

[[noreturn]] void usage() {
  std::fputs("usage: read_bench NETLIST.blif [-lut_size K] [-rounds R]"
             " [-only floor|reader|two_pass]\n",
             stderr);
  std::exit(2);
}

struct Timing {
  double wall = 0;
  double cpu = 0;
};

Timing timed(const std::function<void()>& work) {
  const double cpu = bench::process_cpu_seconds();
  const auto start = std::chrono::steady_clock::now();
  work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          bench::process_cpu_seconds() - cpu};
}

// Reading the file and finding every token of every line: what no reader can do without.
size_t tokenise(const std::string& file, Console& console) {
  const std::string text = read_input_file(file, console);
  LineReader reader(text, console);
  size_t tokens = 0;
  while (reader.next_line()) {
    for (std::string_view token = reader.first_token_in_line(); !token.empty();
         token = reader.next_token_in_line())
      ++tokens;
  }
  return tokens;
}

void read_with_reader(const std::string& file, int lut_size, Console& console) {
  const BlifNetlist read = read_blif(file, lut_size, console);
  if (read.netlist.num_blocks() == 0)
    std::printf("(no blocks)\n");
}

void read_with_two_pass(const std::string& file, int lut_size, Console& console) {
  const std::string text = read_input_file(file, console);
  const test::ReadOutcome read = test::read_blif_two_pass(text, lut_size);
  if (read.status != 0)
    std::printf("the two-pass reader refused the netlist (status %d)\n", read.status);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    usage();
  const std::string blif = argv[1];
  std::string only;
  int lut_size = 4, rounds = 1;
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc)
      usage();
    const std::string option = argv[i], value = argv[i + 1];
    if (option == "-lut_size")
      lut_size = std::atoi(value.c_str());
    else if (option == "-rounds")
      rounds = std::atoi(value.c_str());
    else if (option == "-only" && (value == "floor" || value == "reader" || value == "two_pass"))
      only = value;
    else
      usage();
  }
  std::ostringstream out, err;
  Console console{out, err};
  try {
    for (int round = 1; round <= rounds; ++round) {
      Timing floor, reader, two_pass;
      if (only.empty() || only == "floor")
        floor = timed([&] { tokenise(blif, console); });
      if (only.empty() || only == "reader")
        reader = timed([&] { read_with_reader(blif, lut_size, console); });
      if (only.empty() || only == "two_pass")
        two_pass = timed([&] { read_with_two_pass(blif, lut_size, console); });
      std::printf("round %d: floor %.3f s (cpu %.3f), reader %.3f s (cpu %.3f), two-pass %.3f s "
                  "(cpu %.3f)",
                  round, floor.wall, floor.cpu, reader.wall, reader.cpu, two_pass.wall,
                  two_pass.cpu);
      if (only.empty())
        std::printf("; reader / floor %.2f, reader / two-pass %.2f", reader.wall / floor.wall,
                    reader.wall / two_pass.wall);
      std::printf("\n");
      std::fflush(stdout);
    }
  } catch (const RunError& error) {
    std::printf("the run ended with status %d:\n%s", error.status(), out.str().c_str());
    return error.status();
  }
  std::printf("peak %.1f MiB\n", bench::peak_rss_mib());
  return 0;
}
