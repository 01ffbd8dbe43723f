/*
 * Finds the one driver of each net, then gives undriven nets with a constant name a LUT without
 * inputs. add_implicit_constants works on the table that find_drivers returned and keeps it up to
 * date, so the table must still match the model's nets when it runs.
 */
#include "prep/drivers.h"

#include "prep/messages.h"

namespace ploxen::prep {

std::vector<DriverRef> find_drivers(const BlifModel& n, const std::string& file, Console& console) {
  std::vector<DriverRef> drivers(n.nets.size());
  std::vector<std::string> doubles;
  auto drive = [&](NetId net, DriverKind kind, uint32_t index, int line) {
    // The first driver found keeps the entry, and primary inputs go first, so for an input that a
    // LUT also drives the finding carries the LUT's line.
    if (drivers[net].kind != DriverKind::none) {
      std::string finding = quote(n.nets.name(net));
      if (line > 0)
        finding += " (again on line " + std::to_string(line) + ")";
      doubles.push_back(finding);
      return;
    }
    drivers[net] = {kind, index};
  };
  for (NetId net : n.inputs)
    drive(net, DriverKind::input, 0, 0);
  for (uint32_t i = 0; i < n.luts.size(); ++i)
    if (!n.luts[i].removed)
      drive(n.luts[i].output, DriverKind::lut, i, n.luts[i].line);
  for (uint32_t i = 0; i < n.latches.size(); ++i)
    if (!n.latches[i].removed)
      drive(n.latches[i].output, DriverKind::latch, i, n.latches[i].line);
  if (!doubles.empty())
    prep_error(console, file, 0,
               std::to_string(doubles.size()) +
                   " net(s) have more than one driver:" + list_findings(doubles),
               "Each net is driven by one input, LUT or latch output; rename one of the "
               "drivers.");
  return drivers;
}

int implicit_constant(std::string_view name) {
  // Only the part after the last dot counts: u1.$true gives 1, u1.$true.x gives -1.
  const size_t dot = name.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? name : name.substr(dot + 1);
  if (last == "$false" || last == "$undef")
    return 0;
  return last == "$true" ? 1 : -1;
}

void add_implicit_constants(BlifModel& n, std::vector<DriverRef>& drivers, PrepStats& stats) {
  for (size_t net = 0; net < drivers.size(); ++net) {
    if (drivers[net].kind != DriverKind::none)
      continue;
    const int value = implicit_constant(n.nets.name(static_cast<NetId>(net)));
    if (value < 0)
      continue;
    const uint32_t index = add_lut(n, nullptr, 0, static_cast<NetId>(net), 0);
    // Without inputs the table has a single row, bit 0, which is the constant itself.
    n.table_of(n.luts[index])[0] = static_cast<uint64_t>(value);
    drivers[net] = {DriverKind::lut, index};
    ++stats.implicit_constants;
  }
}

} // namespace ploxen::prep
