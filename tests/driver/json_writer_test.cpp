// The JSON writer of the run reports: reals that read back as the value stored, strings that
// survive any name a netlist may hold, and a layout fixed to the byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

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

// Netlist names are bytes: well-formed UTF-8 stays as it is, and every byte that is not part of a
// character becomes the surrogate escape of its value, alone, so that the rest still reads.
TEST(JsonWriter, BytesThatAreNotUtf8BecomeSurrogateEscapes) {
  const struct {
    const char* label;
    std::string name;
    const char* json;
  } cases[] = {
      {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      {"highest scalar value", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
      {"lone byte", "bad\xff", "\"bad\\udcff\""},
      {"lone continuation", "\x80x", "\"\\udc80x\""},
      {"sequence cut by an ASCII byte",
       "\xe2\x82"
       "A",
       "\"\\udce2\\udc82A\""},
      {"sequence cut by the end", "a\xf0\x9f\x98", "\"a\\udcf0\\udc9f\\udc98\""},
      {"overlong slash", "\xc0\xaf", "\"\\udcc0\\udcaf\""},
      {"overlong three bytes", "\xe0\x80\xaf", "\"\\udce0\\udc80\\udcaf\""},
      {"encoded surrogate", "\xed\xb3\xbf", "\"\\udced\\udcb3\\udcbf\""},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
      {"Latin-1 e acute", "caf\xe9", "\"caf\\udce9\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_string(c.name), c.json) << c.label;
    EXPECT_EQ(parse_json(json_string(c.name)).text, c.name) << c.label;
  }
  // A real U+00E9 and the escaped byte 0xE9 stay apart.
  EXPECT_NE(json_string("caf\xc3\xa9"), json_string("caf\xe9"));
}

TEST(JsonWriter, AnyBytesGiveUtf8TextThatReadsBackAsThem) {
  std::mt19937 random(26);
  for (int round = 0; round < 2000; ++round) {
    std::string name(random() % 12, '\0');
    for (char& c : name) // mostly bytes of the upper half, where the sequences are
      c = static_cast<char>(random() % 4 == 0 ? random() % 0x80 : 0x80 + random() % 0x80);
    const std::string json = json_string(name);
    EXPECT_EQ(parse_json(json).text, name) << json; // the reader refuses text that is not UTF-8
  }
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
