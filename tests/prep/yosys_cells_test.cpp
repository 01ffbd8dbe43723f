// Which yosys cell names are read as synchronous flip-flops: a name that only looks like one (an
// asynchronous reset, a wrong letter, a missing one) must not be mapped as a synchronous cell.
#include <gtest/gtest.h>

#include <string>

#include "prep/yosys_cells.h"

namespace ploxen::prep {
namespace {

TEST(PrepYosysCells, OnlySynchronousFlipFlopNamesAreMapped) {
  struct Case {
    const char* model;
    bool mapped;
    const char* fields; // rising, enable, enable high, reset, reset high, value, reset needs enable
  };
  const Case cases[] = {
      {"$_DFF_P_", true, "1000000"},      {"$_DFF_N_", true, "0000000"},
      {"$_DFFE_PN_", true, "1100000"},    {"$_DFFE_NP_", true, "0110000"},
      {"$_SDFF_PN1_", true, "1001010"},   {"$_SDFF_NP0_", true, "0001100"},
      {"$_SDFFE_PP1N_", true, "1101110"}, {"$_SDFFCE_PN0P_", true, "1111001"},
      {"$_DFF_PP0_", false, ""},          {"$_DFF_NN1_", false, ""},
      {"$_DFFE_PP0P_", false, ""},        {"$_DFFE_PP", false, ""},
      {"$_DFFSR_PPP_", false, ""},        {"$_DFFSRE_PPPP_", false, ""},
      {"$_ALDFF_PP_", false, ""},         {"$_ALDFFE_PPP_", false, ""},
      {"$_SDFF_PP2_", false, ""},         {"$_SDFF_PX0_", false, ""},
      {"$_SDFFE_PP0_", false, ""},        {"$_SDFFCE_PP0PP_", false, ""},
      {"$_DLATCH_P_", false, ""},         {"$_DFF_X_", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    FlipFlopCell cell;
    ASSERT_EQ(parse_flip_flop_cell(c.model, cell), c.mapped);
    if (!c.mapped)
      continue;
    const bool fields[] = {cell.rising_edge,       cell.has_enable, cell.enable_high,
                           cell.has_reset,         cell.reset_high, cell.reset_value,
                           cell.reset_needs_enable};
    std::string shown;
    for (size_t i = 0; i < 7; ++i)
      shown += fields[i] ? '1' : '0';
    // A cell without an enable or reset has the defaults (high) in those fields: mask them.
    std::string expected = c.fields;
    if (!cell.has_enable)
      shown[2] = expected[2] = '0';
    if (!cell.has_reset)
      shown[4] = expected[4] = '0';
    EXPECT_EQ(shown, expected);
  }
}

} // namespace
} // namespace ploxen::prep
