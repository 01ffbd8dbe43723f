#include "activity/activity_writer.h"

namespace ploxen {

void output_activities(const Netlist&, int, bool, const std::vector<int>&, const std::string&, Console&) {}
void output_functions(const Netlist&, int, const std::string&, Console&) {}

}  // namespace ploxen
