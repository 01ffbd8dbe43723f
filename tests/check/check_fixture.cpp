#include "check_fixture.h"

#include <sstream>

#include "check/check_run.h"
#include "support/test_support.h"

namespace ploxen::test {

const char* const kSmallBlif = R"(.model small
.inputs a b c d en clk spare
.outputs x q z k
.names a b x
11 1
.names x c y
1- 1
-1 1
.latch y q re clk 0
.latch d r re clk 0
.names q r en z
100 1
010 1
001 1
111 1
.names k
1
.end
)";

// A cluster's pins 0 to 4 are inputs, 5 and 6 outputs, 7 the clock. Subblock z reads q through
// ble_0, the first block of its own cluster, and r and en from pins 2 and 3.
const char* const kSmallNet = R"(.global clk

.input a
pinlist: a 

.input b
pinlist: b 

.input c
pinlist: c 

.input d
pinlist: d 

.input en
pinlist: en 

.input clk
pinlist: clk 

.output out:x
pinlist: x 

.output out:q
pinlist: q 

.output out:z
pinlist: z 

.output out:k
pinlist: k 

.clb q
pinlist: x c r en open q z clk 
subblock: q 0 1 open open 5 7 
subblock: z ble_0 2 3 open 6 open 

.clb x
pinlist: a b d open open x r clk 
subblock: x 0 1 open open 5 open 
subblock: r 2 open open open 6 7 

.clb k
pinlist: open open open open open k open open 
subblock: k open open open open 5 open 

)";

// The first input is the highest bit of the index: x is a AND b, so entries 12 to 15 are 1
// whatever the two open inputs are.
const char* const kSmallFunctions = R"(subblock_function x 0000000000001111
subblock_function q 0000111111111111
subblock_function z 0011110011000011
subblock_function k 1111111111111111
)";

const std::vector<std::string> kSmallArchitecture = {"-cluster_size", "2", "-inputs_per_cluster",
                                                     "5"};

CheckRunResult check_texts(const std::string& blif, const std::string& net, const char* functions,
                           const std::vector<std::string>& options) {
  write_file("small.blif", blif);
  write_file("small.net", net);
  std::vector<std::string> args{"ploxen-check", "small.blif", "small.net"};
  if (functions != nullptr) {
    write_file("small.fun", functions);
    args.insert(args.end(), {"-function_in", "small.fun"});
  }
  args.insert(args.end(), options.begin(), options.end());
  std::ostringstream out, err;
  Console console{out, err};
  CheckRunResult result;
  result.status = check::run_ploxen_check(args, console);
  result.out = out.str() + err.str();
  result.err = err.str();
  return result;
}

} // namespace ploxen::test
