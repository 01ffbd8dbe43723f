#include "activity/activity_reader.h"

namespace ploxen {

void read_activity(Netlist&, const NameTable&, const std::string&, Console&) {}

}  // namespace ploxen
