// Helpers of the ploxen-prep tests: running it in-process, running ABC and yosys, and the ploxen
// runs every prepared netlist must pass.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace ploxen::test {

// ploxen-prep in-process with these arguments (the program name is added in front).
RunResult run_prep(const std::vector<std::string>& args);

// Runs a shell command in the working directory; its output goes to the returned text.
int run_command(const std::string& command, std::string* output = nullptr);

// ABC's verdict on two netlists: true when `cec` proves them equivalent (the log in *log).
bool abc_equivalent(const std::string& first, const std::string& second, std::string* log);

// The netlist with every latch cut into a primary input (its output) and a primary output
// NAME__next (its data input), so that ABC's combinational cec matches latches by name.
std::string cut_latches(const std::string& blif);

// Packs prepared.blif with ploxen under `options` (writing packed.fun) and has ploxen-check,
// with `check_options`, prove packed.net and rebuild it as rebuilt.blif; both must succeed.
void pack_and_rebuild(const std::vector<std::string>& options,
                      const std::vector<std::string>& check_options);

// ploxen on the netlist without clustering and with small clusters; both must succeed.
void expect_ploxen_accepts(const std::string& blif_path, int lut_size);

} // namespace ploxen::test
