/*
 * Reads a small BLIF fixture together with an activity file and checks the densities and
 * probabilities the nets end up with, or the error that ends the run.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "driver/pipeline.h"
#include "netlist/blif_reader.h"
#include "support/test_support.h"

namespace ploxen::test {
namespace {

struct Read {
  int status = 0;
  std::string out;
  Netlist netlist;
};

// A RunError leaves the netlist default-constructed, as the assignment never happens; the console
// text is collected either way.
Read read_tiny(const std::string& activity_fixture) {
  Read result;
  std::ostringstream out, err;
  Console console{out, err};
  std::string dir = (fixture_dir() / "activity").string();
  try {
    result.netlist =
        read_blif_and_activity(dir + "/tiny.blif", dir + "/" + activity_fixture, 4, console);
  } catch (const RunError& e) {
    result.status = e.status();
  }
  result.out = out.str();
  return result;
}

TEST(ActivityFromBlif, NetsAreFoundThroughTheReadersNames) {
  Read r = read_tiny("tiny.act");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::pair<const char*, float> expected[] = {
      {"a", 0.2f}, {"b", 0.4f}, {"clk", 2.0f}, {"q", 0.1f}, {"n1", 0.3f}};
  // An assertion, because the loop below indexes five nets and must not run with fewer.
  ASSERT_EQ(r.netlist.num_nets(), 5);
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(r.netlist.nets[n].name, expected[n].first);
    EXPECT_EQ(r.netlist.nets[n].density, expected[n].second);
    EXPECT_EQ(r.netlist.nets[n].probability, 0.5f);
  }
}

TEST(ActivityFromBlif, NetLaterAbsorbedByPackingMustBeNamed) {
  Read r = read_tiny("tiny_without_n1.act");
  // The whole output is compared below, so n1 has to be the single net reported.
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "Error: Activity file does not contain signal n1\n");
}

} // namespace
} // namespace ploxen::test
