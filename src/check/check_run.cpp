#include "check/check_run.h"

#include "check/architecture_checks.h"
#include "check/check_options.h"
#include "check/connectivity_checks.h"
#include "check/flat_blif_writer.h"
#include "check/form_checks.h"
#include "check/function_checks.h"
#include "check/function_file.h"
#include "check/summary.h"

namespace ploxen::check {

namespace {

void count_records(const PackedDesign& design, const NetFile& file, CheckStats& stats) {
  stats.clusters = static_cast<int>(file.clusters.size());
  stats.logic_blocks = static_cast<int>(file.subblocks.size());
  stats.pads = static_cast<int>(file.pads.size());
  stats.nets = design.num_nets();
}

} // namespace

CheckOutcome check_design(const CheckParams& params, const PackedDesign& design,
                          const NetFile& file, const FunctionFile* functions, Console& console) {
  CheckOutcome outcome;
  try {
    const DesignIndex index(design);
    Violations violations(console.out);
    const CheckContext context{params, design, file, index, violations};
    FileBinding binding = bind_records(context);
    const Connections connections = check_clusters(context, binding, outcome.stats);
    check_connectivity(context, binding, connections);
    std::vector<std::string_view> tables(design.blocks.size());
    if (functions != nullptr)
      tables = check_functions(context, *functions, outcome.stats);
    violations.print_hidden_count();

    count_records(design, file, outcome.stats);
    print_summary(params, outcome.stats, console.out);
    outcome.violations = violations.count();
    if (outcome.violations > 0) {
      print(console.out, "%d violation%s found.\n", outcome.violations,
            outcome.violations == 1 ? "" : "s");
      if (!params.blif_out.empty())
        print(console.out, "%s is not written.\n", params.blif_out.c_str());
      outcome.status = EXIT_ERROR;
      return outcome;
    }
    if (!params.blif_out.empty())
      write_flat_blif(context, binding, connections, tables, params.blif_out, console);
    console.out << "OK\n";
  } catch (const RunError& error) {
    outcome.status = error.status();
  }
  return outcome;
}

CheckOutcome run_check(const CheckParams& params, Console& console) {
  try {
    const PackedDesign design =
        read_packed_design(params.blif_file, params.lut_size, params.global_clocks, console);
    const NetFile file = read_net_file(params.net_file, console);
    FunctionFile functions;
    if (!params.function_in.empty())
      functions = read_function_file(params.function_in, console);
    return check_design(params, design, file, params.function_in.empty() ? nullptr : &functions,
                        console);
  } catch (const RunError& error) {
    CheckOutcome outcome;
    outcome.status = error.status();
    return outcome;
  }
}

int run_ploxen_check(const std::vector<std::string>& args, Console& console) {
  CheckParams params;
  try {
    params = parse_check_command_line(args, console);
  } catch (const RunError& error) {
    return error.status();
  }
  return run_check(params, console).status;
}

} // namespace ploxen::check
