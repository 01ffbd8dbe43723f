#include "netlist/echo.h"

namespace ploxen {

void echo_input(const Netlist&, const std::string&, int, const std::string&, Console&) {}

}  // namespace ploxen
