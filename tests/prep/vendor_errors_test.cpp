// A vendor cell that cannot be read as written: each is an error at its line, saying what is
// wrong, and no file is written.
#include <gtest/gtest.h>

#include <string>

#include "prep/prep_test_support.h"

namespace ploxen::test {
namespace {

struct VendorError {
  const char* label;
  const char* cell; // the .subckt line and its parameters
  const char* message;
};

const VendorError ERRORS[] = {
    {"unknown pin", ".subckt SB_CARRY I0=a I1=b CI=a CO=y X=b",
     "in.blif:4: the cell SB_CARRY has no pin 'X' (its pins are I0, I1, CI, CO).\n"},
    {"pin connected twice", ".subckt SB_CARRY I0=a I1=b CI=a CO=y CI=b",
     "in.blif:4: the pin 'CI' of the cell SB_CARRY is connected twice.\n"},
    {"input left open", ".subckt SB_CARRY I0=a CI=b CO=y",
     "in.blif:4: the cell SB_CARRY needs its pin 'I1' connected.\n"},
    {"function not binary", ".subckt LUT2 I0=a I1=b O=y\n.param INIT 1x00",
     "in.blif:4: the INIT parameter of the cell LUT2 is '1x00', not binary digits.\n"},
    {"mode not read", ".subckt TRELLIS_FF CLK=a DI=b LSR=a Q=y\n.param CEMUX \"0\"",
     "in.blif: 1 cell type(s) have no netlist in the file: vendor primitives or black-box cells, "
     "which a netlist of LUTs and flip-flops cannot hold:\n    'TRELLIS_FF' (a flip-flop with a "
     "parameter value that is not read (CLKMUX, CEMUX, LSRMUX, SRMODE or REGSET), line 4)\n"},
};

class PrepVendorErrors : public ::testing::TestWithParam<VendorError> {};

TEST_P(PrepVendorErrors, NameTheCellAndWhatIsWrong) {
  const VendorError& c = GetParam();
  ScratchDir scratch;
  write_file("in.blif", std::string(".model m\n.inputs a b\n.outputs y\n") + c.cell + "\n.end\n");
  const RunResult result = run_prep({"in.blif", "out.blif"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("ploxen-prep: error: " + std::string(c.message)), std::string::npos)
      << result.err;
  EXPECT_FALSE(file_exists("out.blif"));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrepVendorErrors, ::testing::ValuesIn(ERRORS),
                         [](const auto& info) { return case_name(info.param.label); });

} // namespace
} // namespace ploxen::test
