// Any bytes as a ".net" file for a fixed small design, through the reader and every check. The
// first byte picks the architecture: '1' ploxen's defaults (one block per cluster), anything
// else two blocks and five inputs per cluster. What follows a line "%%" is the truth-table file.
// A file that passes is written out with -blif_out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>

#include "check/check_run.h"

namespace {

using namespace ploxen;

constexpr const char* kDesign = ".model small\n.inputs a b c d en clk spare\n.outputs x q z k\n"
                                ".names a b x\n11 1\n.names x c y\n1- 1\n-1 1\n"
                                ".latch y q re clk 0\n.latch d r re clk 0\n"
                                ".names q r en z\n100 1\n010 1\n001 1\n111 1\n"
                                ".names k\n1\n.end\n";

class DiscardBuffer : public std::streambuf {
protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

const check::PackedDesign& design(Console& console) {
  static const check::PackedDesign packed =
      check::packed_design_from_text(kDesign, 4, true, console);
  return packed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  DiscardBuffer discard;
  std::ostream out(&discard), err(&discard);
  Console console{out, err};
  check::CheckParams params;
  params.blif_file = "small.blif";
  params.net_file = "fuzz.net";
  if (data[0] != '1') {
    params.cluster_size = 2;
    params.inputs_per_cluster = 5;
  }
  static const std::string blif_out =
      (std::filesystem::temp_directory_path() / "fuzz_net_reader.blif").string();
  params.blif_out = blif_out;
  const check::PackedDesign& packed = design(console);
  std::string net(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string functions;
  const size_t split = net.find("\n%%\n");
  if (split != std::string::npos) {
    functions = net.substr(split + 4);
    net.resize(split + 1);
  }
  try {
    const check::NetFile file = check::read_net_text(std::move(net), params.net_file, console);
    check::FunctionFile function_file;
    if (split != std::string::npos)
      function_file = check::read_function_text(std::move(functions), "fuzz.fun", console);
    const check::CheckOutcome outcome = check::check_design(
        params, packed, file, split != std::string::npos ? &function_file : nullptr, console);
    if (outcome.status != 0 && outcome.status != 1)
      std::abort();
    if ((outcome.status == 0) != (outcome.violations == 0))
      std::abort();
  } catch (const RunError& error) {
    if (error.status() != 1)
      std::abort();
  }
  return 0;
}
