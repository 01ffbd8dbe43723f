/*
 * Puts "outp/" before the BLIF name as given: "in.blif" becomes "outp/in.blif".
 */
#include "activity/net_metrics.h"

namespace ploxen {

std::string metric_file_base(const std::string& blif_file) { return "outp/" + blif_file; }
void pre_calc_met(const Netlist&, int, OutputFile&, OutputFile&) {}

}  // namespace ploxen
