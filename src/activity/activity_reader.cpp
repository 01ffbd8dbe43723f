#include "activity/activity_reader.h"

#include <cstdlib>

#include "support/file_io.h"
#include "support/line_reader.h"

namespace ploxen {

namespace {

constexpr float kNotRead = -1.0f;
constexpr float kProbability = 0.5f;

// The value field is read the way the C library reads a number (so "abc" gives 0, "1e-3" and
// "inf" are numbers); strtod needs a terminated string, hence the copy.
float parse_density(std::string_view field) {
  std::string text(field);
  return static_cast<float>(std::strtod(text.c_str(), nullptr));
}

void mark_unread(Netlist& netlist) {
  for (Net& net : netlist.nets) {
    net.probability = kNotRead;
    net.density = kNotRead;
  }
}

// Takes the line's name and value; returns false when the line names a net it cannot use. A
// backslash at the end of a line does not carry the record on to the next line.
bool apply_line(LineReader& lines, Netlist& netlist, const NameTable& names, Console& console) {
  std::string_view name_field = lines.first_token_in_line();
  if (name_field.empty())
    return true; // blank or comment-only lines carry nothing
  std::string_view value_field = lines.next_token_in_line();
  std::string name(name_field);
  if (value_field.empty()) {
    print(console.out, "Error: net %s has no activity value, line %d of the activity file.\n",
          name.c_str(), lines.line_number());
    return false;
  }
  int net = names.find(name_field);
  if (net < 0) {
    print(console.out, "Error: net %s found in activity file, but it does not exist\n",
          name.c_str());
    console.out << "in the .blif file.\n";
    return false;
  }
  netlist.nets[net].density = parse_density(value_field);
  netlist.nets[net].probability = kProbability;
  return true;
}

// Every net must have been given a non-negative value; all the gaps are listed, in net order. A
// value that is not a number ("nan") is no value either: no density score could use it.
bool report_missing(const Netlist& netlist, Console& console) {
  bool complete = true;
  for (const Net& net : netlist.nets) {
    if (!(net.probability >= 0) || !(net.density >= 0)) {
      print(console.out, "Error: Activity file does not contain signal %s\n", net.name.c_str());
      complete = false;
    }
  }
  return complete;
}

} // namespace

void load_activity_text(Netlist& netlist, const NameTable& names, std::string_view text,
                        Console& console) {
  mark_unread(netlist);
  bool ok = true;
  LineReader lines(text, console);
  while (lines.next_line())
    ok &= apply_line(lines, netlist, names, console);
  ok &= report_missing(netlist, console);
  if (!ok)
    fail(console.out, "", EXIT_ACTIVITY_ERROR);
}

void read_activity(Netlist& netlist, const NameTable& names, const std::string& activity_file,
                   Console& console) {
  if (netlist.num_nets() == 0) {
    fail(console.out, "Error reading activity file.  Must read netlist first", EXIT_ACTIVITY_ERROR);
  }
  std::string text = read_input_file(activity_file, console);
  load_activity_text(netlist, names, text, console);
}

} // namespace ploxen
