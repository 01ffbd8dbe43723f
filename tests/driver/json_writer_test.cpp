// The JSON writer of the run reports: reals that read back as the value stored, strings that
// survive any name a netlist may hold, and a layout fixed to the byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "support/json_reader.h"
#include "support/json_writer.h"

namespace ploxen::test {
namespace {

TEST(JsonWriter, RealsAreTheShortestTextOfTheirOwnPrecision) {
  const struct {
    float number;
    const char* text;
  } floats[] = {{0.2f, "0.2"},           {0.8f, "0.8"},    {11.000001f, "11.000001"},
                {612.6481f, "612.6481"}, {1e-7f, "1e-07"}, {16777216.0f, "16777216"},
                {-2.5f, "-2.5"},         {0.0f, "0"}};
  for (const auto& f : floats) {
    EXPECT_EQ(json_number(f.number), f.text);
    EXPECT_EQ(std::strtof(json_number(f.number).c_str(), nullptr), f.number) << f.text;
  }
  // The double nearest a float has more digits than the float needs.
  EXPECT_EQ(json_number(static_cast<double>(0.2f)), "0.20000000298023224");
  EXPECT_EQ(json_number(1.0 / 3.0), "0.3333333333333333");
  EXPECT_EQ(json_number(4.0), "4");
  EXPECT_EQ(json_number(1e21), "1e+21");
  // JSON has no infinity or not-a-number: what IEEE division gives for an empty class is null.
  for (double special : {std::nan(""), std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()})
    EXPECT_EQ(json_number(special), "null");
  EXPECT_EQ(json_number(std::numeric_limits<float>::quiet_NaN()), "null");
}

TEST(JsonWriter, StringsKeepEveryCharacterOfAName) {
  const std::string names[] = {
      "plain", "a\"b", "back\\slash", "tab\tnew\nline", std::string("ctl\x01\x1f", 5), "[7]$q~é"};
  for (const std::string& name : names) {
    const std::string json = json_string(name);
    for (char c : json)
      EXPECT_GE(static_cast<unsigned char>(c), 0x20) << json;
    EXPECT_EQ(parse_json(json).text, name) << json;
  }
  EXPECT_EQ(json_string(std::string("\x01", 1)), "\"\\u0001\"");
}

TEST(JsonWriter, LayoutIsFixed) {
  JsonWriter json;
  json.begin_object();
  json.value("name", "x");
  json.value("on", true);
  json.value("count", 3);
  json.null("none");
  json.begin_object("empty");
  json.end_object();
  const std::vector<int> counts{0, 2, 1};
  json.counts("histogram", counts);
  json.begin_array("list");
  json.begin_object();
  json.value("real", 0.5f);
  json.end_object();
  json.end_array();
  json.end_object();
  EXPECT_EQ(json.text(), "{\n"
                         "  \"name\": \"x\",\n"
                         "  \"on\": true,\n"
                         "  \"count\": 3,\n"
                         "  \"none\": null,\n"
                         "  \"empty\": {},\n"
                         "  \"histogram\": [0, 2, 1],\n"
                         "  \"list\": [\n"
                         "    {\n"
                         "      \"real\": 0.5\n"
                         "    }\n"
                         "  ]\n"
                         "}\n");
  EXPECT_NO_THROW(parse_json(json.text()));
}

} // namespace
} // namespace ploxen::test
