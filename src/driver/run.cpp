#include "driver/run.h"

namespace ploxen {

int run_ploxen(const std::vector<std::string>&, Console&) { return 0; }

}  // namespace ploxen
