#include "netlist/name_table.h"

namespace ploxen {

int NameTable::find(std::string_view) const { return -1; }  // placeholder until the reader lands

}  // namespace ploxen
