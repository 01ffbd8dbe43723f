// Names that ploxen's ".net" writer cannot write, or that its reader takes differently: longer
// than 77 characters, the reserved "open", or ending in a backslash (read as a continuation).
// They are replaced by short unique names prep_nI; every other net keeps its name.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "prep/design.h"

namespace ploxen::prep {

constexpr size_t MAX_NAME_LENGTH = 77;

bool name_is_writable(std::string_view name);

// Renames the nets the output will name; returns the (new, old) pairs in net order.
std::vector<std::pair<std::string, std::string>> legalise_names(BlifModel& n, NameArena& arena);

// The map file's text: "new old" per line.
std::string name_map_text(const std::vector<std::pair<std::string, std::string>>& renamed);

} // namespace ploxen::prep
