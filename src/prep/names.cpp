/*
 * Finds the names that the output cannot carry, gives those nets fresh ones and turns the
 * resulting pairs into the map text.
 */
#include "prep/names.h"

namespace ploxen::prep {

bool name_is_writable(std::string_view name) {
  return name.size() <= MAX_NAME_LENGTH && name != "open" && name.back() != '\\';
}

std::vector<std::pair<std::string, std::string>> legalise_names(BlifModel& n, NameArena& arena) {
  // Nets that no port or live cell uses are not written, so they keep their names and get no map
  // line.
  std::vector<uint8_t> written(n.nets.size(), 0);
  for (NetId net : n.inputs)
    written[net] = 1;
  for (NetId net : n.outputs)
    written[net] = 1;
  for (const Lut& l : n.luts)
    if (!l.removed) {
      written[l.output] = 1;
      for (uint32_t i = 0; i < l.num_inputs; ++i)
        written[n.inputs_of(l)[i]] = 1;
    }
  for (const Latch& l : n.latches)
    if (!l.removed) {
      written[l.input] = written[l.output] = 1;
      if (l.control != NO_NET)
        written[l.control] = 1;
    }
  std::vector<std::pair<std::string, std::string>> renamed;
  size_t counter = 0;
  for (size_t net = 0; net < written.size(); ++net) {
    if (!written[net] || name_is_writable(n.nets.name(static_cast<NetId>(net))))
      continue;
    std::string fresh;
    // find() goes by interned names, so a design with its own prep_n0 makes the loop go on to
    // prep_n1.
    do
      fresh = "prep_n" + std::to_string(counter++);
    while (n.nets.find(fresh) != NO_NET);
    // The old name is copied before rename() replaces it.
    renamed.emplace_back(fresh, std::string(n.nets.name(static_cast<NetId>(net))));
    n.nets.rename(static_cast<NetId>(net), arena.store(fresh));
  }
  return renamed;
}

std::string name_map_text(const std::vector<std::pair<std::string, std::string>>& renamed) {
  std::string text;
  for (const auto& [fresh, old] : renamed)
    text += fresh + " " + old + "\n";
  return text;
}

} // namespace ploxen::prep
